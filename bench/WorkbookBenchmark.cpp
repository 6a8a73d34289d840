// Damaged and crafted workbooks through the import's reading, as the program does it: in the reader program under
// its time and memory limits. Each must be refused (or, for the wide sheet, read) quickly and in little memory.
// Run by hand on a release build, one case per run so that the peak memory belongs to that case:
//   workbook_bench --benchmark_filter=BM_ForgedRowCount
// "reader MB" is the largest resident size of a reader program, "program MB" that of this process.
#include "BenchSupport.h"
#include "DamagedWorkbooks.h"

#include "masterdata/WorkbookProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

void read(benchmark::State& state, const QString& file) {
    bool refused = false;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(masterdata::readWorksheetSafely(file, QString()));
        } catch (const masterdata::WorkbookError&) {
            refused = true;
        }
    }
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    state.counters["reader MB"] = double(children.ru_maxrss) / 1024;
    state.counters["program MB"] = double(self.ru_maxrss) / 1024;
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["file KB"] = double(QFile(file).size()) / 1024;
}

void writeBytes(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
}

void BM_ForgedRowCount117Million(benchmark::State& state) {
    QTemporaryDir folder;
    const QString file = folder.filePath("forged.xls");
    writeBytes(file, damaged_workbooks::xlsWithForgedRowCount(damaged_workbooks::ForgedByte::Highest));
    read(state, file);
}

void BM_ForgedRowCount458Thousand(benchmark::State& state) {
    QTemporaryDir folder;
    const QString file = folder.filePath("forged.xls");
    writeBytes(file, damaged_workbooks::xlsWithForgedRowCount(damaged_workbooks::ForgedByte::Third));
    read(state, file);
}

void BM_WideXlsx(benchmark::State& state) {
    QTemporaryDir folder;
    const QString file = folder.filePath("wide.xlsx");
    damaged_workbooks::writeWideXlsx(file, 2000);
    read(state, file);
}

void BM_BlankSpaceArchive(benchmark::State& state) {
    QTemporaryDir folder;
    const QString file = folder.filePath("blank.xlsx");
    damaged_workbooks::writeBlankSpaceXlsx(file, 400ll * 1024 * 1024);
    read(state, file);
}

BENCHMARK(BM_ForgedRowCount117Million)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForgedRowCount458Thousand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlankSpaceArchive)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    masterdata::setWorkbookReaderProgram(QString::fromUtf8(WORKBOOK_READER));
    bench::runRegistered(argc, argv);
    return 0;
}
