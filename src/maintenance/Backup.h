#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

struct sqlite3;

namespace maintenance {

// Where backups go, all in the data folder's backup/ folder (store/ProgramFolder.h).
QString backupFolder();
// backup/yyyy-MM-dd.bak: one per day, the last exit of a day replacing the earlier ones.
QString exitBackupPath(QDate day);
// backup/yyyy-MM-dd-HHmmss-<operation>.bak, made before an operation that deletes in bulk.
QString safetyBackupPath(const QDateTime& when, const QString& operation);
// backup/恢复前-yyyy-MM-dd-HHmmss.bak: the ledger a restore replaced.
QString replacedLedgerPath(const QDateTime& when);

// Copies the open ledger to `target` with SQLite's online backup API while it stays open. The copy is written
// beside the target as "<target>.part", checked with quick_check, flushed to disk and only then renamed over
// the target, so the file under `target` is always a complete, sound ledger: the earlier one until the new one
// has taken its place. A ledger with a damaged page fails the check. Throws store::DbError with the reason in
// words for the user; the earlier file is then untouched.
void backupLedger(const QString& target);
// The same from any SQLite handle.
void backupDatabase(sqlite3* source, const QString& target);

// Called now and then during a long check; returning false stops it.
using KeepGoing = std::function<bool()>;

struct FileCheck {
    enum class Outcome { Sound, Refused, Cancelled };
    Outcome outcome = Outcome::Sound;
    QString reason; // why it was refused
};

// Proves that `file` is a sound ledger of this program: an SQLite database that passes integrity_check, carries
// our application_id, a user_version not above ours, and holds the nine tables with their columns.
FileCheck checkLedgerFile(const QString& file, const KeepGoing& keepGoing = {});

struct RestoreResult {
    FileCheck check;
    QString replacedKeptAs; // where the replaced ledger was kept; empty when there was none
};

// Makes `chosen` the ledger file `ledger`. The chosen file is copied beside the ledger and the copy is checked
// before anything else happens: a copy that fails leaves the ledger byte for byte as it was, still open. A sound
// copy is put in place by rename after the ledger was closed (when the data module had it open) and, when
// `keepReplacedAs` is not empty and a ledger exists, after that ledger was copied there. The ledger stays closed
// after a restore. Throws store::DbError when the copy could not be made or put in place; the ledger is then as
// before and open again.
RestoreResult restoreLedger(const QString& chosen, const QString& ledger, const QString& keepReplacedAs,
                            const KeepGoing& keepGoing = {});

} // namespace maintenance
