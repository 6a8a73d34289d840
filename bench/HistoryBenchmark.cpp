// The settlement history and the cash-book report over a ten-year ledger: opening each window (lists, grids,
// footers, first page painted), sorting on a title click, reversing a settlement and deleting a booking.
// Run by hand on a release build:
//   history_bench [--benchmark_...]   (the ledger is written once to $QANDREL_BENCH_LEDGER or /tmp/qandrel-bench)
// Beside each figure: the time the SQLite C API alone needs for the same statements in the same run, and our
// time divided by it. The reversal and the deletion run on a copy of the ledger, so the cached one stays whole.
#include "BenchSupport.h"
#include "reports/CashBookStatements.h"
#include "reports/HistoryStatements.h"
#include "reports/JournalLists.h"
#include "reports/Tlishijilu.h"
#include "reports/Tshouzhibaobiao.h"
#include "store/TDM1.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using store::DM1;

// Set in main from startAsAdministrator; measure() calls skipOnErrors on it after every benchmark.
// history and cashBook point at windows that live in main's inner block, so they are only valid
// while runRegistered runs there.
bench::ConfirmingDialogs* dialogs = nullptr;
reports::Tlishijilu* history = nullptr;
reports::Tshouzhibaobiao* cashBook = nullptr;

// Raw handle of the shared connection. After openCopy it is the copy's handle, so the engine
// timings for reversal and deletion act on the copy too.
sqlite3* db() {
    return DM1.ADOConnection1.handle();
}

// Wall time of one call in milliseconds, from nanoseconds: 2,500,000 ns gives 2.5.
double milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Times `work` once per iteration after an untimed `prepare`, and reports the engine's time for `engine`
// (measured in the same run, after the timed iterations) beside it.
void measure(benchmark::State& state, const std::function<void()>& prepare, const std::function<void()>& work,
             const std::function<double()>& engineMilliseconds) {
    // Only `work` is timed; `prepare` runs outside the stopwatch. SetIterationTime takes seconds,
    // so an iteration of 12 ms is reported as 0.012.
    double total = 0;
    for (auto _ : state) {
        prepare();
        const double ms = milliseconds(work);
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    // Mean of our iterations: 60 ms over 5 iterations gives 12. The engine side then runs three
    // times, each adding a third, so 3, 4 and 5 ms give 4 and a ratio of 3. It runs after the
    // loop, on data the iterations may already have changed.
    const double ours = total / double(state.iterations());
    double sqlite = 0;
    for (int i = 0; i < 3; ++i)
        sqlite += engineMilliseconds() / 3;
    state.counters["sqlite_ms"] = sqlite;
    state.counters["ratio"] = ours / sqlite;
    dialogs->skipOnErrors(state);
}

// As measure(), with the engine's time taken around `statements`.
void measureStatements(benchmark::State& state, const std::function<void()>& prepare, const std::function<void()>& work,
                       const std::function<void()>& statements) {
    // The lambda captures `statements` by reference, which holds because measure() calls it before
    // returning.
    measure(state, prepare, work, [&] { return milliseconds(statements); });
}

// Both history statements are built once, with an empty second argument, as SQLite text. The
// engine timings step through them, and the amount sort wraps the receivable one.
const QString receivableSql = reports::settlementHistoryStatement(ledger::receivables(), {}).textFor(store::Dialect::Sqlite);
const QString payableSql = reports::settlementHistoryStatement(ledger::payables(), {}).textFor(store::Dialect::Sqlite);

// Showing the history window: three lists from the journal, both grids with their footers, first page painted.
void openHistory(benchmark::State& state) {
    // Hiding in the untimed prepare makes each timed show open the window again. The engine side
    // steps through the same five statements: three journal lists and both history statements.
    measureStatements(
        state, [] { history->hide(); },
        [] {
            history->show();
            benchmark::DoNotOptimize(history->grab());
        },
        [] {
            for (const reports::JournalList* list :
                 {&reports::journalMerchants, &reports::journalBranches, &reports::journalAccounts})
                bench::stepThroughEveryRow(list->statement);
            bench::stepThroughEveryRow(receivableSql);
            bench::stepThroughEveryRow(payableSql);
        });
    // Rows in the two history queries after the last iteration.
    state.counters["rows"] = DM1.ADOQuery4.rowCount() + DM1.ADOQuery5.rowCount();
}

// The query button alone: both grids with footers and the first page, without the lists.
void queryHistory(benchmark::State& state) {
    measureStatements(
        state, [] {},
        [] {
            // The query button's handler called directly, so no list is reopened.
            history->BitBtn1Click();
            benchmark::DoNotOptimize(history->grab());
        },
        [] {
            bench::stepThroughEveryRow(receivableSql);
            bench::stepThroughEveryRow(payableSql);
        });
}

void sortHistoryByAmount(benchmark::State& state) {
    // Prepare reruns the query so that each click starts from the query's own order. Title 3 is
    // matched on the engine side by ordering the receivable statement by 金额.
    measureStatements(
        state, [] { history->BitBtn1Click(); },
        [] {
            history->DBGridEh1->clickTitle(3);
            benchmark::DoNotOptimize(history->grab());
        },
        [] { bench::stepThroughEveryRow(QStringLiteral("select * from (%1) order by 金额").arg(receivableSql)); });
}

void openCashBook(benchmark::State& state) {
    // The engine side steps through the four cash-book lists and then the show-all statement.
    measureStatements(
        state, [] { cashBook->hide(); },
        [] {
            cashBook->show();
            benchmark::DoNotOptimize(cashBook->grab());
        },
        [] {
            for (const QString& list : {reports::cashBookDescriptionList, reports::cashBookPersonList,
                                        reports::cashBookBranchList, reports::cashBookAccountList})
                bench::stepThroughEveryRow(list);
            bench::stepThroughEveryRow(reports::cashBookShowAll);
        });
    state.counters["rows"] = DM1.ADOQuery15.rowCount();
}

void showAllCashBook(benchmark::State& state) {
    measureStatements(
        state, [] {},
        [] {
            cashBook->BitBtn3Click();
            benchmark::DoNotOptimize(cashBook->grab());
        },
        [] { bench::stepThroughEveryRow(reports::cashBookShowAll); });
}

void sortCashBookByAmount(benchmark::State& state) {
    // Title 2 of the cash-book grid is matched on the engine side by an order by 支出金额 over the
    // show-all statement.
    measureStatements(
        state, [] { cashBook->BitBtn3Click(); },
        [] {
            cashBook->DBGridEh2->clickTitle(2);
            benchmark::DoNotOptimize(cashBook->grab());
        },
        [] {
            bench::stepThroughEveryRow(
                QStringLiteral("select * from (%1) order by 支出金额").arg(reports::cashBookShowAll));
        });
}

// The same statements a reversal runs, straight through the C API, in one transaction, on the last row of
// the grid's statement.
double engineReversal() {
    // The newest 应收款结帐 row by date is read before the timer starts, so only the transaction is
    // timed.
    sqlite3_stmt* stmt = nullptr;
    const QByteArray last =
        QStringLiteral("select rowid,编号,分店,商家,银行账户,日期,金额 from 应收款还款记录 where 类别='应收款结帐' "
                       "order by 日期 desc limit 1")
            .toUtf8();
    sqlite3_prepare_v2(db(), last.constData(), -1, &stmt, nullptr);
    sqlite3_step(stmt);
    const qint64 rowid = sqlite3_column_int64(stmt, 0);
    auto text = [&](int c) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))); };
    // Columns 0 to 5 of `row` hold 编号, 分店, 商家, 银行账户 and 日期 as text, and 金额 as an integer.
    const QVariantList row{text(1), text(2), text(3), text(4), text(5), sqlite3_column_int64(stmt, 6)};
    sqlite3_finalize(stmt);
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db(), "begin", nullptr, nullptr, nullptr);
    // Binds in placeholder order: account, date, amount, number, branch, merchant. ifnull lets a
    // null column compare equal to empty text.
    bench::stepThroughEveryRow(
        QStringLiteral("select count(*) from 应收款还款记录 where 银行账户=? and 日期=? and 金额=? and "
                       "类别='应收款结帐' and ifnull(编号,'')=? and ifnull(分店,'')=? and ifnull(商家,'')=?"),
        {row[3], row[4], row[5], row[0], row[1], row[2]});
    // 编号 is read as text and converted to an integer to look up and credit the 应收款 entry.
    bench::stepThroughEveryRow(QStringLiteral("select * from 应收款 where 编号=?"), {row[0].toLongLong()});
    bench::stepThroughEveryRow(QStringLiteral("update 应收款 set 金额=金额+? where 编号=?"),
                               {row[5], row[0].toLongLong()});
    bench::stepThroughEveryRow(QStringLiteral("delete from 应收款还款记录 where rowid=?"), {rowid});
    sqlite3_exec(db(), "commit", nullptr, nullptr, nullptr);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Takes the highest ID before timing, then in one transaction checks that the booking still
// matches. It deletes its 日常收支 journal rows, binding the number as text (ID 42 binds "42"), and
// then the booking itself.
double engineDeletion() {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db(), "select ID,日期,时间,支出金额 from 日常支出记录 order by ID desc limit 1", -1, &stmt,
                       nullptr);
    sqlite3_step(stmt);
    const qint64 id = sqlite3_column_int64(stmt, 0);
    const QVariantList row{id, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))),
                           QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2))),
                           sqlite3_column_int64(stmt, 3)};
    sqlite3_finalize(stmt);
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db(), "begin", nullptr, nullptr, nullptr);
    bench::stepThroughEveryRow(
        QStringLiteral("select count(*) from 日常支出记录 where ID=? and ifnull(日期,'')=? and ifnull(时间,'')=? "
                       "and ifnull(支出金额,0)=?"),
        row);
    bench::stepThroughEveryRow(QStringLiteral("delete from 应收款还款记录 where (类别='日常收支') and (编号=?)"),
                               {QString::number(id)});
    bench::stepThroughEveryRow(QStringLiteral("delete from 日常支出记录 where rowid=?"), {id});
    sqlite3_exec(db(), "commit", nullptr, nullptr, nullptr);
    return double(timer.nsecsElapsed()) / 1e6;
}

// The connection is closed before copying and reopened on the copy. Every later benchmark in the
// run then works on it, and each call starts again from the cached ledger.
void openCopy() {
    const QString copy = bench::ledgerFolder() + "/history-copy.mdb";
    DM1.close();
    bench::freshCopy(bench::ledgerFolder() + "/zhangwu.mdb", copy);
    DM1.ADOConnection1.open(copy);
}

void reverseSettlement(benchmark::State& state) {
    openCopy();
    measure(
        state,
        [] {
            // Static, so it keeps counting across iterations and repetitions: five iterations
            // select rows 100 to 104, and no row is reversed twice.
            static int row = 100;
            history->BitBtn1Click();
            history->DBGridEh1->setCurrentRow(row++);
        },
        [] {
            // The grid's reversal handler, acting on the row selected in prepare.
            history->N1Click();
            benchmark::DoNotOptimize(history->grab());
        },
        engineReversal);
}

void deleteBooking(benchmark::State& state) {
    openCopy();
    measure(
        state,
        [] {
            static int row = 100;
            // The show-all query is rerun before each selection, so that the deletion acts on a
            // current grid.
            cashBook->BitBtn3Click();
            cashBook->DBGridEh2->setCurrentRow(row++);
        },
        [] {
            cashBook->BitBtn6Click();
            benchmark::DoNotOptimize(cashBook->grab());
        },
        engineDeletion);
}

} // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessSet();
    QApplication application(argc, argv);
    // The windows are built in an inner block so that they are destroyed before the connection is
    // closed.
    dialogs = bench::startAsAdministrator();
    {
        reports::Tlishijilu historyWindow;
        reports::Tshouzhibaobiao cashBookWindow;
        history = &historyWindow;
        cashBook = &cashBookWindow;

        bench::timed(benchmark::RegisterBenchmark("history_open_window", openHistory), 5);
        bench::timed(benchmark::RegisterBenchmark("history_query_both_grids", queryHistory), 5);
        bench::timed(benchmark::RegisterBenchmark("history_sort_by_amount", sortHistoryByAmount), 3);
        bench::timed(benchmark::RegisterBenchmark("cash_book_open_window", openCashBook), 5);
        bench::timed(benchmark::RegisterBenchmark("cash_book_show_all", showAllCashBook), 5);
        bench::timed(benchmark::RegisterBenchmark("cash_book_sort_by_amount", sortCashBookByAmount), 3);
        bench::timed(benchmark::RegisterBenchmark("reverse_settlement", reverseSettlement), 5);
        bench::timed(benchmark::RegisterBenchmark("delete_booking", deleteBooking), 5);

        // Every registered benchmark runs here, while the window pointers are still valid.
        bench::runRegistered(argc, argv);
    }
    DM1.close();
    return 0;
}
