// Importing a merchant workbook of 10,000 rows, .xls and .xlsx, into a fresh ledger: reading the sheet, and
// inserting every row in one transaction. Run by hand on a release build:
//   import_bench [--benchmark_...]
#include "BenchSupport.h"
#include "masterdata/MerchantImport.h"
#include "masterdata/WorkbookProcess.h"
#include "output/TableExport.h"
#include "store/TDM1.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using store::DM1;

constexpr int merchantRows = 10000;

// A workbook of merchants as users fill them in: every column set, telephone numbers as numbers.
QString writeWorkbook(const QTemporaryDir& folder, output::ExportFormat format) {
    const QString file = folder.filePath(format == output::ExportFormat::Xls ? "商家.xls" : "商家.xlsx");
    const QStringList categories{"供应商", "客户", "供应商+客户"};
    output::ExportTable table;
    table.name = QStringLiteral("sheet1");
    table.titles = masterdata::merchantColumns;
    table.rowCount = merchantRows;
    table.forEachBatch = output::inBatches([&](const output::RowVisitor& visit) {
        for (int i = 0; i < merchantRows; ++i)
            visit({QStringLiteral("商家%1号五金建材批发部").arg(i), categories[i % 3],
                   QStringLiteral("联系人%1").arg(i), 13800000000.0 + i,
                   QStringLiteral("建材市场 %1 区 %2 号").arg(i % 26).arg(i), QStringLiteral("月结")});
    });
    output::writeTable(table, format, file);
    return file;
}

void importWorkbook(benchmark::State& state, output::ExportFormat format) {
    QTemporaryDir folder;
    const QString file = writeWorkbook(folder, format);
    DM1.ADOConnection1.open(folder.filePath("zhangwu.mdb"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(masterdata::importMerchants(file, QString()));
        state.PauseTiming();
        DM1.ADOConnection1.run(store::Statement(QStringLiteral("delete from 商家")));
        state.ResumeTiming();
    }
    DM1.ADOConnection1.close();
    state.counters["rows/s"] = benchmark::Counter(double(merchantRows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImportXls(benchmark::State& state) {
    importWorkbook(state, output::ExportFormat::Xls);
}
void BM_ImportXlsx(benchmark::State& state) {
    importWorkbook(state, output::ExportFormat::Xlsx);
}
BENCHMARK(BM_ImportXls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    masterdata::setWorkbookReaderProgram(QString::fromUtf8(WORKBOOK_READER));
    bench::runRegistered(argc, argv);
    return 0;
}
