// The exit backup, the restore check and history deletion on a ten-year ledger. Run by hand on a release
// build:
//   maintenance_bench [--benchmark_...]   (the ledger is written once to $QANDREL_BENCH_LEDGER or
//                                           /tmp/qandrel-maintenance-bench)
// Beside each figure: the sqlite3 shell doing the same work on the same file in the same run, and our time
// divided by it. The shell runs with the pragmas our connection uses, so both write the same way.
#include "BenchSupport.h"
#include "LedgerGenerator.h"
#include "maintenance/Backup.h"
#include "maintenance/HistoryDeletion.h"
#include "store/TDM1.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using store::DM1;

// Called before every path is built, so the backup subfolder exists even on a fresh ledger folder;
// mkpath succeeds when the folders are already there.
QString workFolder() {
    const QString folder = bench::ledgerFolder(QStringLiteral("qandrel-maintenance-bench"));
    QDir().mkpath(folder + "/backup");
    return folder;
}

QString ledger() {
    return workFolder() + "/zhangwu.mdb";
}

// The cut-off for history deletion: rows are compared as ISO text with 日期<'2021-01-01', so a row
// of 2020-12-31 goes and one of 2021-01-01 stays, leaving 2021–2025 of the ledger's ten years.
const QDate fiveYearsIn(2021, 1, 1);

// Nanoseconds to milliseconds as a fraction, e.g. 2,500,000 ns gives 2.5 ms.
double elapsedMs(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs the sqlite3 shell on `file` with `script` on its standard input; returns its wall time.
double shellMs(const QString& file, const QString& script) {
    QProcess shell;
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file});
    shell.waitForStarted();
    shell.write(script.toUtf8());
    // Ends the shell's input so it quits after the script; without it the shell would wait for
    // more input and waitForFinished(-1) would wait with it.
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    const double ms = elapsedMs(timer);
    if (shell.exitCode() != 0 || !shell.readAllStandardError().isEmpty())
        std::fprintf(stderr, "sqlite3 shell failed on %s\n", qPrintable(script));
    return ms;
}

// Our backup's time includes its check, so the shell's quick_check of the same copy is subtracted
// to estimate the copy alone. For example, ours 900 ms, check 300 ms and shell backup 400 ms give
// copy_ms 600 and copy_ratio 1.5.
void exitBackup(benchmark::State& state) {
    const QString target = workFolder() + "/backup/2026-03-04.bak";
    const QString shellTarget = workFolder() + "/shell.bak";
    double ours = 0;
    double check = 0;
    double shell = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        maintenance::backupLedger(target);
        const double ms = elapsedMs(timer);
        state.SetIterationTime(ms / 1000);
        ours += ms;

        // The check alone, on the copy just made, to tell the copy's share.
        state.PauseTiming();
        check += shellMs(target, QStringLiteral("pragma quick_check;\n"));
        // Each shell backup then writes a new file rather than into the one from the previous
        // iteration.
        QFile::remove(shellTarget);
        shell += shellMs(ledger(), QStringLiteral(".backup '%1'\n").arg(shellTarget));
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["copy_and_check_ms"] = ours / n;
    state.counters["shell_quick_check_ms"] = check / n;
    state.counters["copy_ms"] = (ours - check) / n;
    state.counters["shell_backup_ms"] = shell / n;
    // A ratio of totals; the iteration count cancels out.
    state.counters["copy_ratio"] = (ours - check) / shell;
    state.counters["ledger_MB"] = double(QFileInfo(ledger()).size()) / (1024 * 1024);
}

void restoreCheck(benchmark::State& state) {
    // Reuses the backup that exit_backup leaves behind, and writes one only when it is missing,
    // e.g. when that benchmark was filtered out.
    const QString file = workFolder() + "/backup/2026-03-04.bak";
    if (!QFile::exists(file))
        maintenance::backupLedger(file);
    double ours = 0;
    double shell = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto check = maintenance::checkLedgerFile(file, [] { return true; });
        const double ms = elapsedMs(timer);
        if (check.outcome != maintenance::FileCheck::Outcome::Sound)
            state.SkipWithError(qPrintable(check.reason));
        state.SetIterationTime(ms / 1000);
        ours += ms;
        shell += shellMs(file, QStringLiteral("pragma integrity_check;\n"));
    }
    state.counters["shell_integrity_check_ms"] = shell / double(state.iterations());
    state.counters["ratio"] = ours / shell;
}

// The shell runs once, after the loop, with a script of the same kind of reads: count and sum
// before the cut-off in each history table, then the journal's per-account sums before the cut-off
// and over all dates. The ratio is our mean over that single run.
void historyPreview(benchmark::State& state) {
    double ours = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto preview = maintenance::previewHistoryDeletion(fiveYearsIn);
        benchmark::DoNotOptimize(preview.totalRows());
        const double ms = elapsedMs(timer);
        state.SetIterationTime(ms / 1000);
        ours += ms;
    }
    const QString d = fiveYearsIn.toString(Qt::ISODate);
    QString script;
    // Pairs rather than one column name, because the cash book's amount column is named
    // differently.
    for (const auto& [table, amount] :
         {std::pair{"应付款", "金额"}, std::pair{"应收款", "金额"}, std::pair{"日常支出记录", "支出金额"},
          std::pair{"应付款还款记录", "金额"}, std::pair{"应收款还款记录", "金额"}})
        script += QStringLiteral("select count(*), sum(%1) from %2 where 日期<'%3';\n")
                      .arg(QString::fromUtf8(amount), QString::fromUtf8(table), d);
    script +=
        QStringLiteral("select 银行账户, count(*), sum(金额) from 应收款还款记录 where 日期<'%1' group by 银行账户;\n"
                       "select 银行账户, sum(金额) from 应收款还款记录 group by 银行账户;\n")
            .arg(d);
    const double shell = shellMs(ledger(), script);
    state.counters["shell_ms"] = shell;
    state.counters["ratio"] = ours / double(state.iterations()) / shell;
}

// Both files are copied afresh from the generated ledger on every iteration, so each deletion
// starts from the full ten years. The shell deletes every history table in one transaction.
void historyDeletion(benchmark::State& state) {
    const QString ours = workFolder() + "/deleting.mdb";
    const QString theirs = workFolder() + "/deleting-shell.mdb";
    const QString d = fiveYearsIn.toString(Qt::ISODate);
    QString script = QStringLiteral("pragma journal_mode=DELETE;\npragma synchronous=EXTRA;\npragma secure_delete=ON;\n"
                                    "begin;\n");
    for (const QString& table : maintenance::historyTables())
        script += QStringLiteral("delete from %1 where 日期<'%2';\n").arg(table, d);
    script += QStringLiteral("commit;\n");

    double shell = 0;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // DM1 lets go of the previous copy before it is overwritten, then opens the new one.
        DM1.ADOConnection1.close();
        bench::freshCopy(ledger(), ours);
        DM1.ADOConnection1.open(ours);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        maintenance::deleteHistoryBefore(fiveYearsIn);
        const double ms = elapsedMs(timer);
        state.SetIterationTime(ms / 1000);
        total += ms;
        state.PauseTiming();
        bench::freshCopy(ledger(), theirs);
        shell += shellMs(theirs, script);
        state.ResumeTiming();
    }
    // Points DM1 back at the generated ledger for the close in main.
    DM1.ADOConnection1.close();
    DM1.ADOConnection1.open(ledger());
    QFile::remove(ours);
    QFile::remove(theirs);
    state.counters["shell_ms"] = shell / double(state.iterations());
    state.counters["ratio"] = total / shell;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // Writes the ledger on the first run and opens it in DM1, which the registered benchmarks use.
    bench::openSyntheticLedger(ledger());

    bench::timed(benchmark::RegisterBenchmark("exit_backup_copy_and_check", exitBackup), 3);
    bench::timed(benchmark::RegisterBenchmark("restore_integrity_check", restoreCheck), 1);
    bench::timed(benchmark::RegisterBenchmark("history_deletion_preview_five_years", historyPreview), 3);
    bench::timed(benchmark::RegisterBenchmark("history_deletion_first_five_years", historyDeletion), 2);

    bench::runRegistered(argc, argv);
    DM1.ADOConnection1.close();
    return 0;
}
