// The receivables settlement window over the 200,000 open entries of a ten-year ledger. Run by hand on a
// release build:
//   settlement_bench   (the ledger is written once to $QANDREL_BENCH_LEDGER or /tmp/qandrel-bench)
// The batch settlement runs on a copy of the ledger, so the cached one keeps its entries.
#include "BenchSupport.h"
#include "ledger/TickableEntries.h"
#include "ledger/Tshoujiezhang.h"
#include "store/TDM1.h"
#include "ui/RefillingComboBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
#include <benchmark/benchmark.h>

namespace {

using store::DM1;

ledger::Tshoujiezhang* window = nullptr;
bench::ConfirmingDialogs* dialogs = nullptr;

void timedOnce(benchmark::State& state, const std::function<void()>& prepare, const std::function<void()>& work) {
    for (auto _ : state) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}

// Showing the window runs "显示全部" and paints the first rows of the list.
void openList(benchmark::State& state) {
    timedOnce(
        state, [] { window->hide(); },
        [] {
            window->show();
            benchmark::DoNotOptimize(window->grab());
        });
    state.counters["rows"] = window->entries().rowCount();
}

void tickAllWithTotal(benchmark::State& state) {
    timedOnce(
        state,
        [] {
            if (window->CheckBox1->isChecked())
                window->CheckBox1->click();
        },
        [] {
            window->CheckBox1->click();
            benchmark::DoNotOptimize(window->grab());
        });
    if (window->entries().tickedRows().size() != std::size_t(window->entries().rowCount()))
        state.SkipWithError("not every row ticked");
}

void batchOfThousand(benchmark::State& state) {
    const QString copy = bench::ledgerFolder() + "/settlement-copy.mdb";
    timedOnce(
        state,
        [&] {
            DM1.close();
            bench::freshCopy(bench::ledgerFolder() + "/zhangwu.mdb", copy);
            DM1.ADOConnection1.open(copy);
            window->hide();
            window->show();
            for (int row = 0; row < 1000; ++row)
                window->entries().setTicked(row, true);
            window->ComboBox2->setEditText(QStringLiteral("现金账户"));
        },
        [] { window->BitBtn6->click(); });
    dialogs->skipOnErrors(state);
    if (window->entries().rowCount() != 199'000)
        state.SkipWithError("the batch did not settle 1000 entries");
}

} // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessSet();
    QApplication application(argc, argv);
    dialogs = bench::startAsAdministrator();
    {
        ledger::Tshoujiezhang settlement;
        settlement.resize(1024, 672);
        window = &settlement;

        bench::timed(benchmark::RegisterBenchmark("open_list_of_open_entries", openList), 5);
        bench::timed(benchmark::RegisterBenchmark("tick_all_with_total", tickAllWithTotal), 5);
        bench::timed(benchmark::RegisterBenchmark("batch_settle_1000", batchOfThousand), 1);

        bench::runRegistered(argc, argv);
    }
    DM1.close();
    return 0;
}
