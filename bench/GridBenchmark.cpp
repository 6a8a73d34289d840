// The grid over the whole journal of a ten-year ledger, ordered by account and date as the account movement
// report shows it. Run by hand on a release build:
//   grid_bench [--benchmark_...]   (the ledger is written once to $QANDREL_BENCH_LEDGER or /tmp/qandrel-bench)
// Beside each figure: the time the SQLite C API alone needs to step through every row of the same statement
// in the same run, and our time divided by it. read_rows_for_export is the floor under the exports: the rows
// read through the grid's query and packed for the writer's thread, as an export does, and nothing written.
#include "BenchSupport.h"
#include "LedgerGenerator.h"
#include "output/GridExporter.h"
#include "store/SortKeys.h"
#include "store/TDM1.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

using store::DM1;

const QString journalStatement = QStringLiteral("select * from 应收款还款记录 order by 银行账户,日期");

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// The account movement report's grid.
struct JournalGrid {
    JournalGrid() {
        grid.setColumns({{"日期", {}, 80, ui::Footer::fixed("合计行数")},
                         {"银行账户", {}, 80, ui::Footer::rowCount()},
                         {"分店", {}, 80, ui::Footer::none()},
                         {"商家", {}, 200, ui::Footer::fixed("合计金额")},
                         {"金额", "金额(元)", 90, ui::Footer::sum()},
                         {"说明", {}, 200, ui::Footer::none()},
                         {"经手人", {}, 70, ui::Footer::none()},
                         {"类别", {}, 100, ui::Footer::none()}});
        grid.setModel(&DM1.ADOQuery14);
        grid.resize(1200, 700);
        grid.show();
    }
    // Paints the grid as the screen would: the visible rows and the footer.
    void show() { benchmark::DoNotOptimize(grid.grab()); }
    void open() {
        DM1.ADOQuery14.close();
        DM1.ADOQuery14.setSql(store::Statement(journalStatement));
        DM1.ADOQuery14.open();
        show();
    }
    ui::DataGrid grid;
};

JournalGrid* journal = nullptr;

// Runs `work` as one timed iteration and reports our time next to the engine's for `sqliteSql`.
void measure(benchmark::State& state, const QString& sqliteSql, const std::function<void()>& prepare,
             const std::function<void()>& work) {
    bench::measureAgainst(state, bench::sqliteMilliseconds(sqliteSql), prepare, work);
    state.counters["peak_MB"] = peakMegabytes();
}

const QString sortedBy(const char* field) {
    return QStringLiteral("select * from (%1) order by %2").arg(journalStatement, QString::fromUtf8(field));
}

void firstRowsWithFooters(benchmark::State& state) {
    measure(
        state, journalStatement, [] { DM1.ADOQuery14.close(); }, [] { journal->open(); });
    if (journal->grid.footerText(1) != QString::number(1'000'000))
        state.SkipWithError("wrong row count in the footer");
}

void lastRow(benchmark::State& state) {
    measure(
        state, journalStatement,
        [] {
            journal->open();
            journal->grid.setCurrentRow(0);
        },
        [] {
            journal->grid.setCurrentRow(DM1.ADOQuery14.rowCount() - 1);
            journal->show();
        });
}

void sortBy(benchmark::State& state, const char* field) {
    measure(
        state, sortedBy(field), [] { journal->open(); },
        [field] {
            DM1.ADOQuery14.sortBy({{QString::fromUtf8(field), Qt::AscendingOrder}});
            journal->show();
        });
}

// Text sorts in Chinese order by the ledger's sort keys of its values; with `keysForgotten` the click also makes
// every key first, as the first sort of a column after an upgrade does.
void sortByText(benchmark::State& state, const char* field, Qt::SortOrder order, bool keysForgotten) {
    measure(
        state, sortedBy(field) + (order == Qt::DescendingOrder ? QStringLiteral(" desc") : QString()),
        [keysForgotten] {
            journal->open();
            if (keysForgotten)
                store::SortKeys::clear(DM1.ADOConnection1);
        },
        [field, order] {
            DM1.ADOQuery14.sortBy({{QString::fromUtf8(field), order}});
            journal->show();
        });
}

void exportAll(benchmark::State& state, output::ExportFormat format) {
    const QString fileName = bench::ledgerFolder() + "/export." + output::extensionOf(format);
    measure(
        state, journalStatement, [] { journal->open(); },
        [&] { output::writeTable(output::gridTable(journal->grid, "journal"), format, fileName); });
    state.counters["file_MB"] = double(QFileInfo(fileName).size()) / (1024 * 1024);
}

// Only reading and packing the rows the exports write, for the floor under their times.
void readRows(benchmark::State& state) {
    measure(
        state, journalStatement, [] { journal->open(); },
        [] {
            qint64 rows = 0;
            output::gridTable(journal->grid, "journal").forEachBatch([&](const output::RowBatch& batch) {
                rows += batch.rows;
            });
            benchmark::DoNotOptimize(rows);
        });
}

} // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessSet();
    QApplication application(argc, argv);
    bench::openSyntheticLedger(bench::ledgerFolder() + "/zhangwu.mdb");
    JournalGrid grid;
    journal = &grid;

    bench::timed(benchmark::RegisterBenchmark("first_rows_and_footers", firstRowsWithFooters), 5);
    bench::timed(benchmark::RegisterBenchmark("scroll_to_last_row", lastRow), 5);
    bench::timed(benchmark::RegisterBenchmark("sort_by_amount", sortBy, "金额"), 3);
    bench::timed(benchmark::RegisterBenchmark("sort_by_date", sortBy, "日期"), 3);
    bench::timed(
        benchmark::RegisterBenchmark("sort_by_merchant_first_click", sortByText, "商家", Qt::AscendingOrder, true), 1);
    bench::timed(benchmark::RegisterBenchmark("sort_by_merchant", sortByText, "商家", Qt::AscendingOrder, false), 3);
    bench::timed(
        benchmark::RegisterBenchmark("sort_by_merchant_descending", sortByText, "商家", Qt::DescendingOrder, false), 3);
    bench::timed(benchmark::RegisterBenchmark("sort_by_description", sortByText, "说明", Qt::AscendingOrder, false), 3);
    bench::timed(benchmark::RegisterBenchmark("read_rows_for_export", readRows), 1);
    bench::timed(benchmark::RegisterBenchmark("export_csv", exportAll, output::ExportFormat::Csv), 1);
    bench::timed(benchmark::RegisterBenchmark("export_xlsx", exportAll, output::ExportFormat::Xlsx), 1);

    bench::runRegistered(argc, argv);
    DM1.ADOQuery14.close();
    DM1.ADOConnection1.close();
    std::printf("peak memory: %.0f MB\n", peakMegabytes());
    return 0;
}
