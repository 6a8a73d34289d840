// What the operation log costs on a ten-year ledger, and how fast its window opens on a long log. Run by hand on a
// release build:
//   operationlog_bench   (the ledger is written once to $QANDREL_BENCH_LEDGER or /tmp/qandrel-bench)
// A cash-book booking and a batch settlement of 1000 entries are timed with the log (and the period lock) and
// without, on copies of the ledger; the "ratio" counter of a "with" figure is its time over the "without" one's,
// which must stay at or below 1.2. The log window then opens on a copy whose log holds one million rows; beside it
// stands SQLite's own time for the same statements (first page and row count) in the same run.
#include "BenchSupport.h"
#include "funds/CashBook.h"
#include "ledger/Settlement.h"
#include "reports/Tcaozuorizhi.h"
#include "store/OperationLog.h"
#include "store/TDM1.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace {

using store::DM1;

bench::ConfirmingDialogs* dialogs = nullptr;
std::map<std::string, double> withoutLogMs;

QString copyPath(const char* name) {
    return bench::ledgerFolder() + QStringLiteral("/%1.mdb").arg(QString::fromLatin1(name));
}

// Opens a fresh copy of the generated ledger.
void openCopy(const char* name) {
    DM1.close();
    bench::freshCopy(bench::ledgerFolder() + "/zhangwu.mdb", copyPath(name));
    DM1.ADOConnection1.open(copyPath(name));
}

// Times `work` per iteration with the log on or off. The figure without the log is kept, so the one with it
// reports its ratio to it.
void withAndWithout(benchmark::State& state, const std::string& name, bool logged, const std::function<void()>& prepare,
                    const std::function<void()>& work) {
    store::setLoggingForMeasurement(logged);
    const double mean = bench::meanMilliseconds(state, prepare, work);
    store::setLoggingForMeasurement(true);
    if (!logged)
        withoutLogMs[name] = mean;
    else if (withoutLogMs.count(name))
        state.counters["ratio"] = mean / withoutLogMs[name];
    dialogs->skipOnErrors(state);
}

void cashBooking(benchmark::State& state, bool logged) {
    withAndWithout(
        state, "booking", logged, [] {},
        [] {
            funds::CashBooking booking;
            booking.amount = *store::Money::parse(QStringLiteral("25.5"));
            booking.person = QStringLiteral("张三");
            booking.account = QStringLiteral("现金账户");
            booking.handler = QStringLiteral("李四");
            booking.branch = QStringLiteral("总店");
            booking.description = QStringLiteral("水电费");
            booking.at = QDateTime(QDate(2026, 3, 4), QTime(9, 30));
            funds::bookCashEntry(booking);
        });
}

QList<ledger::ChosenEntry> firstOpenEntries(int count) {
    store::Query query(DM1.ADOConnection1);
    query.setSql(store::Statement(
        QStringLiteral("select 编号, 分店, 商家, 金额, 说明 from 应收款 order by 编号 limit %1").arg(count)));
    QList<ledger::ChosenEntry> entries;
    for (query.open(); !query.eof(); query.next())
        entries.append({query.text(QStringLiteral("编号")), query.text(QStringLiteral("分店")),
                        query.text(QStringLiteral("商家")), query.money(QStringLiteral("金额")),
                        query.text(QStringLiteral("说明"))});
    return entries;
}

void batchSettlement(benchmark::State& state, bool logged) {
    QList<ledger::ChosenEntry> entries;
    withAndWithout(
        state, "batch", logged,
        [&] {
            openCopy("oplog-batch");
            entries = firstOpenEntries(1000);
        },
        [&] {
            ledger::settleEntries(ledger::receivables(), entries, QStringLiteral("现金账户"), QDate(2026, 3, 4),
                                  QStringLiteral("系统管理员"));
        });
    if (entries.size() != 1000)
        state.SkipWithError("fewer than 1000 open entries");
}

// A million log rows of the size a journal row's change leaves, written straight into the copy.
void fillLog() {
    const char* sql =
        "with recursive n(i) as (select 1 union all select i+1 from n where i<1000000) "
        "insert into 操作日志(序号,时间,本地时间,操作员,电脑,操作,数据表,行键,商家,改前,改后,哈希) "
        "select i, strftime('%Y-%m-%dT%H:%M:%fZ', '2016-01-01', '+' || (i*5) || ' minutes'), "
        "datetime('2016-01-01', '+' || (i*5) || ' minutes'), '张三', '柜台', '日常收支', '应收款还款记录', i, "
        "'商家' || (i%500), '', '{\"编号\":\"' || i || '\",\"分店\":\"总店\",\"商家\":null,\"类别\":\"日常收支\","
        "\"银行账户\":\"现金账户\",\"日期\":\"2020-01-01\",\"金额\":-25.5,\"说明\":null,\"经手人\":\"张三\"}', "
        "lower(hex(randomblob(32))) from n";
    for (const char* statement : {"begin", "delete from 操作日志", sql,
                                  "update 操作日志链头 set 序号=1000000, 哈希=(select 哈希 from 操作日志 where "
                                  "序号=1000000)",
                                  "commit", "analyze"})
        if (sqlite3_exec(DM1.ADOConnection1.handle(), statement, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(DM1.ADOConnection1.handle()));
}

std::unique_ptr<reports::Tcaozuorizhi> logWindow;

// Made on its first run, after the bookings and settlements: a copy of its own with a million log rows.
void openLogWindow(benchmark::State& state) {
    if (!logWindow) {
        openCopy("oplog-window");
        fillLog();
        logWindow = std::make_unique<reports::Tcaozuorizhi>();
        logWindow->resize(1180, 680);
    }
    reports::Tcaozuorizhi& window = *logWindow;
    const QString firstPage = QStringLiteral(
        "select 序号, 本地时间 as 时间, 操作员, 电脑, 操作, 数据表, 行键, 商家, 改前, 改后 from 操作日志 where 1=1 "
        "order by 序号 desc limit 256");
    const double engine = bench::sqliteMilliseconds(firstPage) +
                          bench::sqliteMilliseconds(QStringLiteral("select count(*) from 操作日志"));
    bench::measureAgainst(
        state, engine, [&] { window.hide(); },
        [&] {
            window.show();
            benchmark::DoNotOptimize(window.grab());
        });
    state.counters["rows"] = window.rows().rowCount();
    if (window.rows().rowCount() != 1'000'000 || window.DBGridEh1->footerText(1) != QStringLiteral("1000000"))
        state.SkipWithError("the footer does not count a million rows");
    dialogs->skipOnErrors(state);
}

} // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessSet();
    QApplication application(argc, argv);
    dialogs = bench::startAsAdministrator(true);
    openCopy("oplog-booking");
    for (const bool logged : {false, true}) {
        bench::timed(benchmark::RegisterBenchmark(logged ? "cash_booking_with_log" : "cash_booking_without_log",
                                                  [logged](benchmark::State& state) { cashBooking(state, logged); }),
                     20);
        bench::timed(
            benchmark::RegisterBenchmark(logged ? "batch_settle_1000_with_log" : "batch_settle_1000_without_log",
                                         [logged](benchmark::State& state) { batchSettlement(state, logged); }),
            3);
    }
    bench::timed(benchmark::RegisterBenchmark("log_window_first_page_of_1m", openLogWindow), 5);
    bench::runRegistered(argc, argv);
    logWindow.reset();
    DM1.close();
    for (const char* name : {"oplog-booking", "oplog-batch", "oplog-window"})
        QFile::remove(copyPath(name));
    return 0;
}
