// The overview window on a ten-year ledger (1,000,000 journal rows over 30 accounts, 200,000 open entries on
// each side over 5,000 merchants). Run by hand on a release build:
//   overview_bench [--benchmark_...]   (the ledger is written once to $QANDREL_BENCH_LEDGER or /tmp/qandrel-bench)
// Beside each figure: the time the SQLite C API alone needs to step through every row of the overview's
// statements in the same run, and our time divided by it.
#include "BenchSupport.h"
#include "LedgerGenerator.h"
#include "reports/MovementStatements.h"
#include "reports/Overview.h"
#include "reports/OverviewChart.h"
#include "reports/OverviewWindow.h"
#include "store/TDM1.h"

#include <QApplication>
#include <QDateEdit>
#include <benchmark/benchmark.h>
#include <map>

namespace {

using store::DM1;

const QDate asOf(2025, 12, 31); // the last day of the ledger: twelve full months

// SQLite's own time for each statement the overview reads its figures with, by chart.
std::map<std::string, double> engineMilliseconds() {
    std::map<std::string, double> times{{"balances", bench::sqliteMilliseconds(reports::balancesAsOfStatement(asOf))}};
    for (reports::Side side : {reports::Side::Receivable, reports::Side::Payable}) {
        const reports::AgingFilter filter{side, asOf, {}, {}};
        times["aging"] += bench::sqliteMilliseconds(reports::overviewStatement(filter)) +
                          bench::sqliteMilliseconds(reports::laterEntriesStatement(filter, false));
    }
    times["months"] = bench::sqliteMilliseconds(reports::monthlyFlowStatement(reports::flowPeriod(asOf)));
    return times;
}

// Their sum, with each part beside it.
double engineTotal(benchmark::State& state) {
    double total = 0;
    for (const auto& [chart, ms] : engineMilliseconds()) {
        state.counters["sqlite_" + chart + "_ms"] = ms;
        total += ms;
    }
    return total;
}

reports::OverviewWindow* window = nullptr;

// What the user waits for: every figure read and every chart drawn on the screen.
void overviewReady(benchmark::State& state) {
    bench::measureAgainst(
        state, engineTotal(state), [] {},
        [] {
            window->refresh();
            benchmark::DoNotOptimize(window->grab());
        });
    if (window->balancesChart->names().size() != 10 || window->owingUsChart->names().size() != 10)
        state.SkipWithError("the charts miss bars");
}

// The figures alone, without the charts.
void figuresOnly(benchmark::State& state) {
    reports::OverviewFigures figures;
    bench::measureAgainst(
        state, engineTotal(state), [] {}, [&figures] { figures = reports::loadOverview(DM1.ADOConnection1, asOf); });
    state.counters["months"] = double(figures.months.size());
}

} // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessSet();
    QApplication application(argc, argv);
    bench::openSyntheticLedger(bench::ledgerFolder() + "/zhangwu.mdb");
    {
        reports::OverviewWindow overview;
        // Opening shows today; the ledger ends with 2025.
        overview.show();
        overview.asOfDate->setDate(asOf);
        window = &overview;

        bench::timed(benchmark::RegisterBenchmark("overview_ready", overviewReady), 5);
        bench::timed(benchmark::RegisterBenchmark("overview_figures", figuresOnly), 5);
        bench::runRegistered(argc, argv);
    }
    DM1.ADOConnection1.close();
    return 0;
}
