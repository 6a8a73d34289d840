#pragma once

#include "store/Statement.h"
#include "ui/Dialogs.h"

#include <QStringList>
#include <QVariantList>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <functional>

namespace bench {

// The folder of the synthetic ledger: $QANDREL_BENCH_LEDGER, or `fallbackName` in the temporary folder;
// created when missing.
QString ledgerFolder(const QString& fallbackName = QStringLiteral("qandrel-bench"));
// A fresh copy of the ledger file `from` at `to`, on disk before it returns: a write of hundreds of megabytes left
// to the system would be flushed while the next figure is timed, and slow its commits by chance.
void freshCopy(const QString& from, const QString& to);

// A statement through SQLite's C API on the ledger open in DM1: prepare, bind the values (numbers as integers,
// the rest as text), step through every row reading every column, finalise. Returns the rows.
std::int64_t stepThroughEveryRow(const QString& sql, const QVariantList& bindings = {});
// The time stepThroughEveryRow takes: SQLite's own time for the statement.
double sqliteMilliseconds(const QString& sql, const QVariantList& bindings = {});
double sqliteMilliseconds(const store::Statement& statement);

// Times `work` (not `prepare`) once per iteration as the benchmark's manual time; the mean in milliseconds.
double meanMilliseconds(benchmark::State& state, const std::function<void()>& prepare,
                        const std::function<void()>& work);
// Times `work` once per iteration after an untimed `prepare`, and reports our mean beside `engineMs`, SQLite's
// own time for the same statements in the same run (counters sqlite_ms and ratio).
void measureAgainst(benchmark::State& state, double engineMs, const std::function<void()>& prepare,
                    const std::function<void()>& work);
// A benchmark timed by hand, in milliseconds, run `iterations` times.
void timed(benchmark::internal::Benchmark* benchmark, int iterations);
// Headless unless the caller chose a platform; call before the application object is made.
void useOffscreenUnlessSet();
// Runs the registered benchmarks with the options of the command line.
void runRegistered(int argc, char** argv);

// Answers every question with OK, as an operator who confirms would, opens no dialog and keeps the texts of
// error messages, so a benchmark can stop on the first one. Some windows report their errors in the plain
// message box: `plainMessagesAreErrors` counts those too.
class ConfirmingDialogs final : public ui::Dialogs {
public:
    explicit ConfirmingDialogs(bool plainMessagesAreErrors = false)
        : plainMessagesAreErrors_(plainMessagesAreErrors) {}

    bool ask(const QString&, const QString&) override { return true; }
    void tell(const QString& text, const QString&, ui::Icon icon) override;
    void showMessage(const QString& text) override;
    void showError(const QString& text) override { errors << text; }
    std::optional<ui::FileDialogResult> saveFileName(const ui::FileDialogRequest&) override { return {}; }
    std::optional<ui::FileDialogResult> openFileName(const ui::FileDialogRequest&) override { return {}; }
    std::optional<QColor> chooseColor(const QColor&) override { return {}; }
    // Nothing here asks for a password; a question for one is answered with Cancel.
    std::optional<QString> askPassword(const QString&, const QString&) override { return {}; }
    void showModal(QDialog&) override {}

    // Marks the benchmark as failed with the error messages shown so far, if any.
    void skipOnErrors(benchmark::State& state) const;

    QStringList errors;

private:
    bool plainMessagesAreErrors_;
};

// The start of a benchmark that works through windows: these dialogs installed (and returned), the
// administrator logged in and the synthetic ledger open.
ConfirmingDialogs* startAsAdministrator(bool plainMessagesAreErrors = false);

} // namespace bench
