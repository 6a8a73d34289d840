// The aging overview and one merchant's statement of account on a ten-year ledger (200,000 open receivables
// over 5,000 merchants). Run by hand on a release build:
//   aging_bench [--benchmark_...]   (the ledger is written once to $QANDREL_BENCH_LEDGER or /tmp/qandrel-bench)
// Beside each figure: the time the SQLite C API alone needs to step through every row of the same statement
// in the same run, and our time divided by it.
#include "BenchSupport.h"
#include "LedgerGenerator.h"
#include "output/TableDocument.h"
#include "reports/AccountStatement.h"
#include "reports/Aging.h"
#include "store/TDM1.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

using store::DM1;

const QDate asOf(2026, 3, 4);

// The receivables tab of the window: the grid with its footer, painted as the screen would.
struct OverviewGrid {
    OverviewGrid() {
        QList<ui::GridColumn> columns{{"商家", {}, 180, ui::Footer::fixed("合计")},
                                      {"联系人", {}, 80, ui::Footer::fixed("商家数")},
                                      {"联系电话", {}, 110, ui::Footer::rowCount()},
                                      {"未结金额", {}, 100, ui::Footer::sum()}};
        for (const reports::AgeBucket& bucket : reports::ageBuckets)
            columns << ui::GridColumn{bucket.field, bucket.caption, 90, ui::Footer::sum()};
        grid.setColumns(columns);
        grid.setModel(&model);
        grid.resize(1100, 600);
        grid.show();
    }
    void open() {
        model.close();
        model.setSql(reports::prepareOverview(DM1.ADOConnection1, filter, "aging_receivables"));
        model.open();
        benchmark::DoNotOptimize(grid.grab());
    }
    reports::AgingFilter filter{reports::Side::Receivable, asOf, {}, {}};
    store::QueryModel model{DM1.ADOConnection1};
    ui::DataGrid grid;
};

OverviewGrid* overview = nullptr;

void overviewWithFooter(benchmark::State& state) {
    bench::measureAgainst(
        state, bench::sqliteMilliseconds(reports::overviewStatement(overview->filter)), [] { overview->model.close(); },
        [] { overview->open(); });
    if (overview->grid.footerText(2) != QString::number(5'000))
        state.SkipWithError("wrong merchant count in the footer");
}

void sortOverview(benchmark::State& state) {
    bench::measureAgainst(
        state, bench::sqliteMilliseconds(reports::overviewStatement(overview->filter)), [] { overview->open(); },
        [] {
            overview->model.sortBy({{QString::fromUtf8(reports::ageBuckets[4].field), Qt::DescendingOrder}});
            benchmark::DoNotOptimize(overview->grid.grab());
        });
}

// One merchant's statement as the window reads it: details, open entries, the period's settlements,
// buckets and the entries left out; the engine's time is that of the open entries' statement.
void oneStatement(benchmark::State& state) {
    const reports::AgingFilter filter{reports::Side::Receivable, asOf, {}, QStringLiteral("商家123")};
    store::QueryModel entries(DM1.ADOConnection1);
    store::QueryModel settlements(DM1.ADOConnection1);
    reports::AccountStatement statement;
    bench::measureAgainst(
        state, bench::sqliteMilliseconds(reports::openEntriesStatement(filter)), [] {},
        [&] {
            statement = reports::loadStatement(DM1.ADOConnection1, filter, QDate(2016, 1, 1), asOf, "金源商行");
            entries.setSql(reports::openEntriesStatement(filter));
            entries.open();
            settlements.setSql(reports::settlementsStatement(filter, QDate(2016, 1, 1), asOf));
            settlements.open();
        });
    state.counters["entries"] = double(statement.entries.size());
    state.counters["settlements"] = double(statement.settlements.size());
}

// A statement of ten pages or more: the merchant gets extra entries for the run (rolled back afterwards).
void tenPagePdf(benchmark::State& state) {
    const reports::AgingFilter filter{reports::Side::Receivable, asOf, {}, QStringLiteral("商家7")};
    DM1.ADOConnection1.beginTrans();
    const auto insert = DM1.ADOConnection1.prepare(
        QStringLiteral("insert into 应收款 (分店,日期,商家,金额,说明) values ('分店1',?,'商家7',1234500,'大批货款')"));
    for (int i = 0; i < 420; ++i)
        insert->run({asOf.addDays(-i * 7).toString(Qt::ISODate)});
    const QString fileName = bench::ledgerFolder() + "/statement.pdf";
    int pages = 0;
    bench::measureAgainst(
        state, bench::sqliteMilliseconds(reports::openEntriesStatement(filter)), [] {},
        [&] {
            const output::TableDocumentRenderer renderer(reports::statementDocument(
                reports::loadStatement(DM1.ADOConnection1, filter, QDate(2016, 1, 1), asOf, "金源商行")));
            renderer.writePdf(fileName);
            pages = renderer.pageCount();
        });
    DM1.ADOConnection1.rollbackTrans();
    state.counters["pages"] = pages;
    state.counters["file_KB"] = double(QFileInfo(fileName).size()) / 1024;
    if (pages < 10)
        state.SkipWithError("fewer than ten pages");
}

} // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessSet();
    QApplication application(argc, argv);
    bench::openSyntheticLedger(bench::ledgerFolder() + "/zhangwu.mdb");
    OverviewGrid grid;
    overview = &grid;

    bench::timed(benchmark::RegisterBenchmark("overview_with_footer", overviewWithFooter), 5);
    bench::timed(benchmark::RegisterBenchmark("overview_sort_by_oldest_bucket", sortOverview), 3);
    bench::timed(benchmark::RegisterBenchmark("one_statement", oneStatement), 10);
    bench::timed(benchmark::RegisterBenchmark("ten_page_statement_pdf", tenPagePdf), 3);

    bench::runRegistered(argc, argv);
    grid.model.close();
    DM1.ADOConnection1.close();
    return 0;
}
