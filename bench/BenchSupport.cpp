/*
 * Runs statements through SQLite's C API to give the engine's own time for a benchmark, and times
 * a benchmark's work by hand so that `prepare` stays out of the figure. `measureAgainst` joins the
 * two: it records SQLite's milliseconds and our mean divided by them. `ConfirmingDialogs`,
 * installed by `startAsAdministrator`, collects error texts that `skipOnErrors` turns into a
 * failed benchmark.
 */
#include "BenchSupport.h"

#include "LedgerGenerator.h"
#include "access/CurrentOperator.h"
#include "store/TDM1.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <sqlite3.h>
#include <stdexcept>
#include <unistd.h>

namespace bench {

QString ledgerFolder(const QString& fallbackName) {
    const QString folder = qEnvironmentVariable("QANDREL_BENCH_LEDGER", QDir::tempPath() + u'/' + fallbackName);
    QDir().mkpath(folder);
    return folder;
}

// Remove first: QFile::copy does not overwrite an existing file.
void freshCopy(const QString& from, const QString& to) {
    QFile::remove(to);
    QFile::copy(from, to);
    QFile copy(to);
    // The fsync forces the copy onto disk before the next timing starts.
    if (!copy.open(QIODevice::ReadWrite) || ::fsync(copy.handle()) != 0)
        throw std::runtime_error("cannot write a copy of the ledger to " + to.toStdString());
}

std::int64_t stepThroughEveryRow(const QString& sql, const QVariantList& bindings) {
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_prepare_v2(store::DM1.ADOConnection1.handle(), utf8.constData(), -1, &stmt, nullptr);
    QList<QByteArray> texts;
    // SQLite numbers its parameters from 1, so binding i goes to i + 1.
    for (int i = 0; i < bindings.size(); ++i) {
        const QVariant& value = bindings[i];
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            sqlite3_bind_int64(stmt, i + 1, value.toLongLong());
        } else {
            // `texts` holds the UTF-8 bytes until finalise, since SQLITE_STATIC lets SQLite read
            // them without a copy.
            texts << value.toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, texts.last().constData(), int(texts.last().size()), SQLITE_STATIC);
        }
    }
    const int columns = sqlite3_column_count(stmt);
    std::int64_t rows = 0;
    std::int64_t checksum = 0;
    // Each column is read so SQLite must produce its value: text adds its byte length, everything
    // else its integer value.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c)
            checksum += sqlite3_column_type(stmt, c) == SQLITE_TEXT ? sqlite3_column_bytes(stmt, c)
                                                                    : sqlite3_column_int64(stmt, c);
    }
    sqlite3_finalize(stmt);
    benchmark::DoNotOptimize(checksum);
    return rows;
}

double sqliteMilliseconds(const QString& sql, const QVariantList& bindings) {
    QElapsedTimer timer;
    timer.start();
    stepThroughEveryRow(sql, bindings);
    return double(timer.nsecsElapsed()) / 1e6;
}

double sqliteMilliseconds(const store::Statement& statement) {
    return sqliteMilliseconds(statement.textFor(store::Dialect::Sqlite), statement.bindings());
}

double meanMilliseconds(benchmark::State& state, const std::function<void()>& prepare,
                        const std::function<void()>& work) {
    double total = 0;
    for (auto _ : state) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        // With manual time set in `timed`, only this figure counts, so `prepare` is left out of
        // the benchmark's time.
        state.SetIterationTime(seconds);
        total += seconds * 1000;
    }
    // The mean over iterations, e.g. 5 iterations totalling 150 ms give 30 ms.
    return total / double(state.iterations());
}

void measureAgainst(benchmark::State& state, double engineMs, const std::function<void()>& prepare,
                    const std::function<void()>& work) {
    state.counters["sqlite_ms"] = engineMs;
    // With 30 ms for us and 10 ms for SQLite, the ratio is 3.
    state.counters["ratio"] = meanMilliseconds(state, prepare, work) / engineMs;
}

void timed(benchmark::internal::Benchmark* benchmark, int iterations) {
    benchmark->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(iterations);
}

void useOffscreenUnlessSet() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void runRegistered(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

void ConfirmingDialogs::tell(const QString& text, const QString&, ui::Icon icon) {
    // Information and warning icons are ignored; only errors stop a benchmark.
    if (icon == ui::Icon::Error)
        errors << text;
}

void ConfirmingDialogs::showMessage(const QString& text) {
    if (plainMessagesAreErrors_)
        errors << text;
}

void ConfirmingDialogs::skipOnErrors(benchmark::State& state) const {
    // All collected texts in one message, separated by '|'.
    if (!errors.isEmpty())
        state.SkipWithError(errors.join(u'|').toStdString().c_str());
}

ConfirmingDialogs* startAsAdministrator(bool plainMessagesAreErrors) {
    auto dialogs = std::make_unique<ConfirmingDialogs>(plainMessagesAreErrors);
    // The pointer is taken before ownership moves to installDialogs, so the caller can still read
    // `errors`.
    ConfirmingDialogs* installed = dialogs.get();
    ui::installDialogs(std::move(dialogs));
    operators::setCurrentOperator({QStringLiteral("系统管理员"), QString()});
    openSyntheticLedger(ledgerFolder() + "/zhangwu.mdb");
    return installed;
}

} // namespace bench
