// The funds windows on a ten-year ledger: the balances window over a million journal rows, one cash-book
// booking and one transfer. Run by hand on a release build:
//   funds_bench   (the ledger is written once to $QANDREL_BENCH_LEDGER or /tmp/qandrel-bench)
// The bookings and transfers are written to a copy of the ledger, so the cached one stays as generated.
// Beside each figure: the time the SQLite C API alone needs for the same statements in the same run.
#include "BenchSupport.h"
#include "funds/Balances.h"
#include "funds/Tjiecunbaobiao.h"
#include "funds/Transfers.h"
#include "funds/Tzhichu.h"
#include "funds/Tzhuanyi.h"
#include "store/TDM1.h"
#include "ui/AmountEdit.h"
#include "ui/DataGrid.h"
#include "ui/RefillingComboBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using store::DM1;

bench::ConfirmingDialogs* dialogs = nullptr;
funds::Tjiecunbaobiao* balances = nullptr;
funds::Tzhichu* cashBook = nullptr;
funds::Tzhuanyi* transfer = nullptr;

const QString grouping =
    QStringLiteral("select 银行账户,sum(金额) as 金额 from 应收款还款记录 group by 银行账户 order by 银行账户");

// The engine's own time for statements run one after another, averaged over `times` runs.
double sqliteExecMs(const QStringList& statements, int times) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < times; ++i)
        for (const QString& sql : statements)
            if (sqlite3_exec(DM1.ADOConnection1.handle(), sql.toUtf8().constData(), nullptr, nullptr, nullptr) !=
                SQLITE_OK)
                throw std::runtime_error(sqlite3_errmsg(DM1.ADOConnection1.handle()));
    return double(timer.nsecsElapsed()) / 1e6 / times;
}

void measure(benchmark::State& state, double engineMs, const std::function<void()>& prepare,
             const std::function<void()>& work) {
    bench::measureAgainst(state, engineMs, prepare, work);
    dialogs->skipOnErrors(state);
}

// Showing the window opens the list and paints its rows and footer.
void openBalances(benchmark::State& state) {
    measure(
        state, bench::sqliteMilliseconds(grouping), [] { balances->hide(); },
        [] {
            balances->show();
            benchmark::DoNotOptimize(balances->grab());
        });
    state.counters["rows"] = DM1.ADOQuery13.rowCount();
    if (balances->DBGridEh2->footerText(1).isEmpty())
        state.SkipWithError("no total in the footer");
}

// What the grid costs when it runs the grouping itself: once for its footer, once more for its rows.
void gridOnTheGroupingItself(benchmark::State& state) {
    measure(
        state, bench::sqliteMilliseconds(grouping), [] { DM1.ADOQuery13.close(); },
        [] {
            DM1.ADOQuery13.setSql(store::Statement(grouping));
            DM1.ADOQuery13.open();
            benchmark::DoNotOptimize(balances->grab());
        });
}

void saveCashBooking(benchmark::State& state) {
    const double engine = sqliteExecMs(
        {"begin", "select max(id) as 最大编号 from 日常支出记录",
         "insert into 日常支出记录([分店],[ID],[银行账户],[支出金额],[提款人],[经手人],[支出说明],[日期],[时间]) "
         "values ('总店',(select max(ID)+1 from 日常支出记录),'现金账户',-255000,'张三','李四','水电费',"
         "'2026-03-04','09:30:00')",
         "insert into 应收款还款记录([编号],[分店],[类别],[银行账户],[日期],[金额],[经手人]) values "
         "((select max(ID) from 日常支出记录),'总店','日常收支','现金账户','2026-03-04',-255000,'李四')",
         "commit"},
        5);
    measure(
        state, engine,
        [] {
            cashBook->Edit1->setText(QStringLiteral("25.5"));
            cashBook->ComboBox2->setEditText(QStringLiteral("张三"));
            cashBook->ComboBox3->setEditText(QStringLiteral("李四"));
            cashBook->ComboBox1->setEditText(QStringLiteral("水电费"));
        },
        [] { cashBook->BitBtn1->click(); });
}

void saveTransfer(benchmark::State& state) {
    const QString insert =
        QStringLiteral("insert into 应收款还款记录([类别],[银行账户],[日期],[金额],[说明],[经手人]) values "
                       "('账户间资金转移','%1','2026-03-04',%2,'备用金','系统管理员')");
    const double engine = sqliteExecMs({"begin", insert.arg(QStringLiteral("工商银行")).arg(1000000),
                                        insert.arg(QStringLiteral("现金账户")).arg(-1000000), "commit"},
                                       5);
    measure(
        state, engine, [] {},
        [] {
            funds::transferBetweenAccounts({QStringLiteral("现金账户"), QStringLiteral("工商银行"),
                                            *store::Money::parse(QStringLiteral("100")), QStringLiteral("备用金"),
                                            QDate(2026, 3, 4), QStringLiteral("系统管理员")});
        });
}

// The whole "保存" of the transfer dialog: the transfer, the balance list read again, the fields emptied.
void transferAndReopenList(benchmark::State& state) {
    measure(
        state, bench::sqliteMilliseconds(grouping),
        [] {
            transfer->ComboBox1->setEditText(QStringLiteral("现金账户"));
            transfer->ComboBox2->setEditText(QStringLiteral("工商银行"));
            transfer->Edit1->setText(QStringLiteral("100"));
        },
        [] {
            transfer->BitBtn1->click();
            benchmark::DoNotOptimize(balances->grab());
        });
}

void reopenListAfterTransfer(benchmark::State& state) {
    measure(
        state, bench::sqliteMilliseconds(grouping),
        [] {
            funds::transferBetweenAccounts({QStringLiteral("现金账户"), QStringLiteral("工商银行"),
                                            *store::Money::parse(QStringLiteral("1")), QString(), QDate(2026, 3, 4),
                                            QStringLiteral("系统管理员")});
        },
        [] {
            funds::openBalanceList(DM1.ADOQuery13);
            benchmark::DoNotOptimize(balances->grab());
        });
}

} // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessSet();
    QApplication application(argc, argv);
    dialogs = bench::startAsAdministrator(true);
    DM1.close();
    const QString copy = bench::ledgerFolder() + "/funds-copy.mdb";
    bench::freshCopy(bench::ledgerFolder() + "/zhangwu.mdb", copy);
    DM1.ADOConnection1.open(copy);
    {
        funds::Tjiecunbaobiao balancesWindow;
        funds::Tzhichu cashBookWindow;
        funds::Tzhuanyi transferWindow;
        balancesWindow.setTransferWindow(&transferWindow);
        balancesWindow.resize(420, 460);
        balances = &balancesWindow;
        cashBook = &cashBookWindow;
        transfer = &transferWindow;
        cashBookWindow.show();
        transferWindow.show();

        bench::timed(benchmark::RegisterBenchmark("open_balances_window", openBalances), 5);
        bench::timed(benchmark::RegisterBenchmark("grid_on_the_grouping_itself", gridOnTheGroupingItself), 5);
        bench::timed(benchmark::RegisterBenchmark("save_cash_booking", saveCashBooking), 10);
        bench::timed(benchmark::RegisterBenchmark("save_transfer", saveTransfer), 10);
        bench::timed(benchmark::RegisterBenchmark("reopen_list_after_transfer", reopenListAfterTransfer), 5);
        bench::timed(benchmark::RegisterBenchmark("transfer_dialog_save_with_list", transferAndReopenList), 5);

        bench::runRegistered(argc, argv);
    }
    DM1.close();
    QFile::remove(copy);
    return 0;
}
