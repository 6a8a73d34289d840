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
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using store::DM1;

const QDate asOf(2026, 3, 4);

// The database engine's own time: prepare, bind, step through every row reading every column, finalise.
double sqliteMilliseconds(const store::Statement& statement) {
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = statement.sqliteText().toUtf8();
    sqlite3_prepare_v2(DM1.ADOConnection1.handle(), utf8.constData(), -1, &stmt, nullptr);
    const QVariantList values = statement.bindings();
    QList<QByteArray> texts;
    for (int i = 0; i < values.size(); ++i) {
        texts << values[i].toString().toUtf8();
        sqlite3_bind_text(stmt, i + 1, texts.last().constData(), int(texts.last().size()), SQLITE_STATIC);
    }
    const int columns = sqlite3_column_count(stmt);
    std::int64_t checksum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c)
            checksum += sqlite3_column_type(stmt, c) == SQLITE_TEXT ? sqlite3_column_bytes(stmt, c)
                                                                    : sqlite3_column_int64(stmt, c);
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(checksum);
    return double(timer.nsecsElapsed()) / 1e6;
}

void measure(benchmark::State& state, double engine, const std::function<void()>& prepare,
             const std::function<void()>& work) {
    double total = 0;
    for (auto _ : state) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        total += seconds * 1000;
    }
    const double mean = total / double(state.iterations());
    state.counters["sqlite_ms"] = engine;
    state.counters["ratio"] = mean / engine;
}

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
    measure(
        state, sqliteMilliseconds(reports::overviewStatement(overview->filter)), [] { overview->model.close(); },
        [] { overview->open(); });
    if (overview->grid.footerText(2) != QString::number(5'000))
        state.SkipWithError("wrong merchant count in the footer");
}

void sortOverview(benchmark::State& state) {
    measure(
        state, sqliteMilliseconds(reports::overviewStatement(overview->filter)), [] { overview->open(); },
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
    measure(
        state, sqliteMilliseconds(reports::openEntriesStatement(filter)), [] {},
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
    QSqlQuery insert(DM1.ADOConnection1.database());
    insert.prepare("insert into 应收款 (分店,日期,商家,金额,说明) values ('分店1',?,'商家7',1234500,'大批货款')");
    for (int i = 0; i < 420; ++i) {
        insert.addBindValue(asOf.addDays(-i * 7).toString(Qt::ISODate));
        insert.exec();
    }
    const QString fileName = bench::ledgerFolder() + "/statement.pdf";
    int pages = 0;
    measure(
        state, sqliteMilliseconds(reports::openEntriesStatement(filter)), [] {},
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    bench::openSyntheticLedger(bench::ledgerFolder() + "/zhangwu.mdb");
    OverviewGrid grid;
    overview = &grid;

    auto timed = [](benchmark::internal::Benchmark* b, int iterations) {
        b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations);
    };
    timed(benchmark::RegisterBenchmark("overview_with_footer", overviewWithFooter), 5);
    timed(benchmark::RegisterBenchmark("overview_sort_by_oldest_bucket", sortOverview), 3);
    timed(benchmark::RegisterBenchmark("one_statement", oneStatement), 10);
    timed(benchmark::RegisterBenchmark("ten_page_statement_pdf", tenPagePdf), 3);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    grid.model.close();
    DM1.ADOConnection1.close();
    return 0;
}
