// The bill query and the account movement report on a ten-year ledger, through their real windows. Run by hand
// on a release build:
//   billquery_bench [--benchmark_...]   (the ledger is written once to $QANDREL_BENCH_LEDGER or /tmp/qandrel-bench)
// For every filter combination: the query command until the first rows and the footer are painted, beside the
// SQLite C API's time for the same work (the first page of the ordered statement plus the count and sum over
// it); and a sort on a title click, beside SQLite's time to step through the statement in that order. The
// settlement history's and the cash-book report's filters: their grid query opening on the statement and
// reading its first page, beside the same figure of SQLite.
// QANDREL_BENCH_TRY_INDEXES=1 adds candidate indexes for the run and drops them again at its end.
#include "BenchSupport.h"
#include "LedgerGenerator.h"
#include "ledger/Settlement.h"
#include "reports/BillStatements.h"
#include "reports/CashBookStatements.h"
#include "reports/HistoryStatements.h"
#include "reports/MovementStatements.h"
#include "reports/Tzhangdanchaxun.h"
#include "reports/Tzhichubaobiao.h"
#include "store/TDM1.h"
#include "ui/DataGrid.h"
#include "ui/PinyinSearchBox.h"
#include "ui/RefillingComboBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <sqlite3.h>

namespace {

using store::DM1;

// A prepared statement with its values bound, stepped by the C API alone.
class Raw {
public:
    Raw(const QString& sql, const QVariantList& bindings) {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(DM1.ADOConnection1.handle(), utf8.constData(), -1, &stmt_, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "%s\n%s\n", sqlite3_errmsg(DM1.ADOConnection1.handle()), utf8.constData());
        for (int i = 0; i < bindings.size(); ++i) {
            if (bindings[i].typeId() == QMetaType::LongLong || bindings[i].typeId() == QMetaType::Int) {
                sqlite3_bind_int64(stmt_, i + 1, bindings[i].toLongLong());
            } else {
                const QByteArray text = bindings[i].toString().toUtf8();
                sqlite3_bind_text(stmt_, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
    }
    ~Raw() { sqlite3_finalize(stmt_); }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
    // Steps through at most `limit` rows reading every column; returns the rows read.
    std::int64_t step(std::int64_t limit = -1) {
        std::int64_t rows = 0;
        const int columns = sqlite3_column_count(stmt_);
        std::int64_t checksum = 0;
        while ((limit < 0 || rows < limit) && sqlite3_step(stmt_) == SQLITE_ROW) {
            ++rows;
            for (int c = 0; c < columns; ++c)
                checksum += sqlite3_column_type(stmt_, c) == SQLITE_TEXT ? sqlite3_column_bytes(stmt_, c)
                                                                         : sqlite3_column_int64(stmt_, c);
        }
        benchmark::DoNotOptimize(checksum);
        return rows;
    }
    QStringList plan() {
        QStringList lines;
        while (sqlite3_step(stmt_) == SQLITE_ROW)
            lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, 3)));
        return lines;
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

double milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The engine's figure is the best of three runs, so a busy machine does not flatter our ratio.
double bestOfThree(const std::function<void()>& work) {
    return std::min({milliseconds(work), milliseconds(work), milliseconds(work)});
}

QString withoutOrder(const QString& sql) {
    return sql.left(sql.lastIndexOf(QStringLiteral(" order by ")));
}

// SQLite's own time for what the grid shows first: the first page of the ordered statement, then the row count
// and amount sum over the whole result.
double sqliteFirstPage(const store::Statement& statement, const QString& amountColumn = QStringLiteral("金额")) {
    return bestOfThree([&] {
        Raw page(statement.textFor(store::Dialect::Sqlite), statement.bindings());
        page.step(store::QueryModel::rowsPerPage);
        Raw footer(QStringLiteral("select count(*), sum(%1) from (%2)")
                       .arg(amountColumn, withoutOrder(statement.textFor(store::Dialect::Sqlite))),
                   statement.bindings());
        footer.step();
    });
}

// SQLite's own time for stepping through every row of the statement ordered by `field`.
double sqliteSorted(const store::Statement& statement, const QString& field) {
    return bestOfThree([&] {
        Raw sorted(
            QStringLiteral("select * from (%1) order by \"%2\"").arg(withoutOrder(statement.textFor(store::Dialect::Sqlite)), field),
            statement.bindings());
        sorted.step();
    });
}

void printPlan(const char* what, const store::Statement& statement) {
    std::printf("%s\n  %s\n", what, statement.jetText().toUtf8().constData());
    for (const QString& sql : {statement.textFor(store::Dialect::Sqlite),
                               QStringLiteral("select count(*) from (%1)").arg(withoutOrder(statement.textFor(store::Dialect::Sqlite)))}) {
        Raw plan(QStringLiteral("explain query plan ") + sql, statement.bindings());
        std::printf("  plan of: %s\n", sql.toUtf8().constData());
        for (const QString& line : plan.plan())
            std::printf("    %s\n", line.toUtf8().constData());
    }
}

// The values the filters choose: one of each kind, present in the ledger; one month of dates.
const QString account = QStringLiteral("账户7");
const QString branch = QStringLiteral("分店3");
const QString merchant = QStringLiteral("商家1234");
const int categoryItem = 2; // 应收款结帐
const QDate from(2020, 3, 1);
const QDate to(2020, 3, 31);

void choose(QComboBox& list, const QString& value, bool on) {
    list.setCurrentIndex(on ? list.findText(value) : 0);
    if (on && list.currentIndex() <= 0)
        std::fprintf(stderr, "%s is not in its list\n", value.toUtf8().constData());
}

reports::Tzhichubaobiao* movements = nullptr;
reports::Tzhangdanchaxun* bills = nullptr;

// A filter combination as a label: each filter's letter where its bit is set in `mask`, '-' where not. The
// letters go from the highest bit down.
std::string filterLabel(int mask, const char* letters) {
    std::string label;
    const int count = int(std::strlen(letters));
    for (int i = 0; i < count; ++i)
        label += (mask & (1 << (count - 1 - i))) ? letters[i] : '-';
    return label;
}

// Movement filters by bit: 16 account, 8 branch, 4 merchant, 2 category, 1 dates.
std::string movementLabel(int mask) {
    return filterLabel(mask, "ABMCD");
}

void setMovementFilters(int mask) {
    choose(*movements->ComboBox3, account, mask & 16);
    choose(*movements->ComboBox2, branch, mask & 8);
    choose(*movements->ComboBox1, merchant, mask & 4);
    movements->ComboBox4->setCurrentIndex(mask & 2 ? categoryItem : 0);
    movements->CheckBox1->setChecked(!(mask & 1));
    movements->DateTimePicker1->setDate(from);
    movements->DateTimePicker2->setDate(to);
}

// Bill filters: 0 none, 1 branch, 2 merchant, 3 dates.
const char* const billLabels[] = {"all", "branch", "merchant", "dates"};

void setBillFilters(int which) {
    choose(*bills->ComboBox2, branch, which == 1);
    choose(*bills->ComboBox1, merchant, which == 2);
    bills->CheckBox1->setChecked(which != 3);
    bills->DateTimePicker1->setDate(from);
    bills->DateTimePicker2->setDate(to);
}

struct Figure {
    double ours = 0;
    double sqlite = 0;
    store::Statement statement;
};
std::map<std::string, Figure> firstPages;

void report(benchmark::State& state, double total, double engine) {
    const double mean = total / double(state.iterations());
    state.counters["sqlite_ms"] = engine;
    state.counters["ratio"] = mean / engine;
    state.counters["rows"] = double(DM1.ADOQuery14.rowCount() + DM1.ADOQuery6.rowCount());
}

void movementFirstPage(benchmark::State& state, int mask) {
    setMovementFilters(mask);
    const store::Statement statement = reports::movementStatement(movements->filter());
    const double engine = sqliteFirstPage(statement);
    double total = 0;
    for (auto _ : state) {
        DM1.ADOQuery14.close();
        const double ms = milliseconds([] {
            movements->BitBtn1->click();
            benchmark::DoNotOptimize(movements->DBGridEh1->grab());
        });
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    report(state, total, engine);
    state.counters["rows"] = DM1.ADOQuery14.rowCount();
    firstPages["movement " + movementLabel(mask)] = {total / double(state.iterations()), engine, statement};
}

void movementSort(benchmark::State& state, int mask) {
    setMovementFilters(mask);
    const store::Statement statement = reports::movementStatement(movements->filter());
    const double engine = sqliteSorted(statement, QStringLiteral("金额"));
    double total = 0;
    for (auto _ : state) {
        movements->BitBtn1->click();
        const double ms = milliseconds([] {
            movements->DBGridEh1->clickTitle(4);
            benchmark::DoNotOptimize(movements->DBGridEh1->grab());
        });
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    report(state, total, engine);
    state.counters["rows"] = DM1.ADOQuery14.rowCount();
}

// Both lists of the bill query: two statements, two grids.
void billFirstPage(benchmark::State& state, int which) {
    setBillFilters(which);
    const reports::BillFilter filter = bills->filter();
    const double engine = sqliteFirstPage(reports::billStatement(reports::BillTable::Receivables, filter)) +
                          sqliteFirstPage(reports::billStatement(reports::BillTable::Payables, filter));
    double total = 0;
    for (auto _ : state) {
        DM1.ADOQuery6.close();
        DM1.ADOQuery7.close();
        const double ms = milliseconds([] {
            bills->BitBtn1->click();
            benchmark::DoNotOptimize(bills->DBGridEh1->grab());
            benchmark::DoNotOptimize(bills->DBGridEh2->grab());
        });
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    report(state, total, engine);
    state.counters["rows"] = DM1.ADOQuery6.rowCount() + DM1.ADOQuery7.rowCount();
    firstPages["bills " + std::string(billLabels[which])] = {
        total / double(state.iterations()), engine, reports::billStatement(reports::BillTable::Receivables, filter)};
}

void billSort(benchmark::State& state, int which) {
    setBillFilters(which);
    const double engine =
        sqliteSorted(reports::billStatement(reports::BillTable::Receivables, bills->filter()), QStringLiteral("金额"));
    double total = 0;
    for (auto _ : state) {
        bills->BitBtn1->click();
        const double ms = milliseconds([] {
            bills->DBGridEh1->clickTitle(3);
            benchmark::DoNotOptimize(bills->DBGridEh1->grab());
        });
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    report(state, total, engine);
    state.counters["rows"] = DM1.ADOQuery6.rowCount();
}

// A grid query opened on `statement` and its first page read, as a grid shows it.
void gridFirstPage(benchmark::State& state, const std::string& label, const store::Statement& statement,
                   const char* amountColumn) {
    store::QueryModel model(DM1.ADOConnection1);
    const double engine = sqliteFirstPage(statement, QString::fromUtf8(amountColumn));
    double total = 0;
    for (auto _ : state) {
        model.close();
        const double ms = milliseconds([&] {
            model.open(statement);
            for (int row = 0; row < std::min(model.rowCount(), store::QueryModel::rowsPerPage); ++row)
                for (int column = 0; column < model.columnCount(); ++column)
                    benchmark::DoNotOptimize(model.data(model.index(row, column)));
        });
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    state.counters["sqlite_ms"] = engine;
    state.counters["ratio"] = total / double(state.iterations()) / engine;
    state.counters["rows"] = model.rowCount();
    firstPages[label] = {total / double(state.iterations()), engine, statement};
}

// History filters by bit: 8 account, 4 branch, 2 merchant, 1 dates.
std::string historyLabel(int mask) {
    return filterLabel(mask, "ABMD");
}

void historyFirstPage(benchmark::State& state, int mask) {
    reports::HistoryFilter filter;
    if (mask & 8)
        filter.account = account;
    if (mask & 4)
        filter.branch = branch;
    if (mask & 2)
        filter.merchant = merchant;
    if (mask & 1)
        filter.dates = ui::DateRange{from, to};
    gridFirstPage(state, "history " + historyLabel(mask),
                  reports::settlementHistoryStatement(ledger::receivables(), filter), "金额");
}

// Cash-book filters by bit: 16 account, 8 branch, 4 person, 2 description, 1 dates.
std::string cashBookLabel(int mask) {
    return filterLabel(mask, "ABPSD");
}

void cashBookFirstPage(benchmark::State& state, int mask) {
    reports::CashBookFilter filter;
    if (mask & 16)
        filter.account = account;
    if (mask & 8)
        filter.branch = branch;
    if (mask & 4)
        filter.person = QStringLiteral("提款人7");
    if (mask & 2)
        filter.description = QStringLiteral("支出17");
    if (mask & 1)
        filter.dates = ui::DateRange{from, to};
    gridFirstPage(state, "cash book " + cashBookLabel(mask), reports::cashBookStatement(filter), "支出金额");
}

void registerAll(const std::string& suffix) {
    for (int mask = 0; mask < 16; ++mask)
        bench::timed(benchmark::RegisterBenchmark(("history/" + historyLabel(mask) + "/first_page" + suffix).c_str(),
                                                  historyFirstPage, mask),
                     5);
    for (int mask = 0; mask < 32; ++mask)
        bench::timed(benchmark::RegisterBenchmark(("cashbook/" + cashBookLabel(mask) + "/first_page" + suffix).c_str(),
                                                  cashBookFirstPage, mask),
                     5);
    for (int mask = 0; mask < 32; ++mask)
        bench::timed(benchmark::RegisterBenchmark(("movement/" + movementLabel(mask) + "/first_page" + suffix).c_str(),
                                                  movementFirstPage, mask),
                     5);
    for (int which = 0; which < 4; ++which)
        bench::timed(
            benchmark::RegisterBenchmark(("bills/" + std::string(billLabels[which]) + "/first_page" + suffix).c_str(),
                                         billFirstPage, which),
            5);
    for (int mask = 0; mask < 32; ++mask)
        bench::timed(benchmark::RegisterBenchmark(
                         ("movement/" + movementLabel(mask) + "/sort_by_amount" + suffix).c_str(), movementSort, mask),
                     mask & 1 ? 3 : 2);
    for (int which = 0; which < 4; ++which)
        bench::timed(
            benchmark::RegisterBenchmark(
                ("bills/" + std::string(billLabels[which]) + "/sort_by_amount" + suffix).c_str(), billSort, which),
            3);
}

void printWorst() {
    const auto worst = std::max_element(firstPages.begin(), firstPages.end(),
                                        [](const auto& a, const auto& b) { return a.second.ours < b.second.ours; });
    if (worst == firstPages.end())
        return;
    std::printf("\nslowest first page: %s, %.1f ms (SQLite alone %.1f ms)\n", worst->first.c_str(), worst->second.ours,
                worst->second.sqlite);
    printPlan("statement and plans:", worst->second.statement);
    firstPages.clear();
}

// Each filter column first, then the report's order and the summed amount, so a filtered list comes in order
// and its footer reads the index alone.
const char* const candidateIndexes[] = {
    "create index if not exists 日记账_分店账户日期 on 应收款还款记录 (分店, 银行账户, 日期, 金额)",
    "create index if not exists 日记账_类别账户日期 on 应收款还款记录 (类别, 银行账户, 日期, 金额)",
    "create index if not exists 日记账_商家账户日期 on 应收款还款记录 (商家, 银行账户, 日期, 金额)",
    "create index if not exists 日记账_日期 on 应收款还款记录 (日期, 金额)",
};
const char* const candidateDrops[] = {"drop index if exists 日记账_分店账户日期",
                                      "drop index if exists 日记账_类别账户日期",
                                      "drop index if exists 日记账_商家账户日期", "drop index if exists 日记账_日期"};

} // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessSet();
    QApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::openSyntheticLedger(bench::ledgerFolder() + "/zhangwu.mdb");
    benchmark::Initialize(&argc, argv);
    // The candidate indexes live only for this run.
    const bool tryIndexes = qEnvironmentVariable("QANDREL_BENCH_TRY_INDEXES") == QStringLiteral("1");
    if (tryIndexes) {
        for (const char* sql : candidateIndexes) {
            const double ms =
                milliseconds([sql] { sqlite3_exec(DM1.ADOConnection1.handle(), sql, nullptr, nullptr, nullptr); });
            std::printf("%s: %.0f ms\n", sql, ms);
        }
    }
    for (const char* list : {"select  distinct 商家  from 应收款还款记录 order by 商家 ",
                             "select  distinct 分店 from 应收款还款记录 order by 分店 ",
                             "select distinct 银行账户 from 应收款还款记录 order by 银行账户 "})
        std::printf("list at showing, SQLite alone %.1f ms: %s\n",
                    bestOfThree([list] { Raw(QString::fromUtf8(list), {}).step(); }), list);
    {
        reports::Tzhichubaobiao movementWindow;
        reports::Tzhangdanchaxun billWindow;
        movements = &movementWindow;
        bills = &billWindow;
        std::printf("showing the movement report (lists from the journal, whole journal): %.1f ms\n",
                    milliseconds([] { movements->show(); }));
        std::printf("showing the bill query (lists, both whole lists): %.1f ms\n", milliseconds([] { bills->show(); }));

        registerAll(tryIndexes ? "+indexes" : "");
        benchmark::RunSpecifiedBenchmarks();
        printWorst();
        DM1.ADOQuery6.close();
        DM1.ADOQuery7.close();
        DM1.ADOQuery14.close();
    }
    if (tryIndexes)
        for (const char* sql : candidateDrops)
            sqlite3_exec(DM1.ADOConnection1.handle(), sql, nullptr, nullptr, nullptr);
    benchmark::Shutdown();
    DM1.ADOConnection1.close();
    return 0;
}
