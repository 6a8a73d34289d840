#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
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
    QString reason;             // why it was refused
    QStringList foreignIndexes; // of a sound file: indexes the program does not make
};

// Proves that `file` is a sound ledger of this program and nothing else: an SQLite database in the ordinary
// (not WAL) journal mode that passes integrity_check, carries our application_id, a user_version not above
// ours, holds the nine tables as the program makes them and no other table, no trigger and no view, and has
// the operator 系统管理员. Indexes it does not know are listed, not refused. Throws store::DbError when the
// file cannot be checked for a cause outside it, such as a full disk or a failing one.
FileCheck checkLedgerFile(const QString& file, const KeepGoing& keepGoing = {});

struct RestoreResult {
    FileCheck check;
    QString replacedKeptAs; // where the replaced ledger was kept; empty when there was none
};

// Makes `chosen` the ledger file `ledger`. The chosen file is copied beside the ledger as "<ledger>.restore" and
// the copy is checked before anything else happens: a copy that fails leaves the ledger byte for byte as it
// was, still open. A copy in WAL mode first gets the transactions of the chosen file's "-wal" and becomes an
// ordinary file; a sound copy loses the indexes the program does not make (and, at this version, gets those it
// lacks). Nothing is left beside the ledger but the ledger itself. A chosen file that cannot be read is
// refused. A sound copy is put in place by rename after the ledger was closed (when the data module had it
// open) and, when `keepReplacedAs` is not empty and a ledger exists, after that ledger was copied there. The
// ledger stays closed after a restore. Throws store::DbError when the copy could not be made or put in place;
// the ledger is then as before and open again.
RestoreResult restoreLedger(const QString& chosen, const QString& ledger, const QString& keepReplacedAs,
                            const KeepGoing& keepGoing = {});

// What a killed backup or restore of this program leaves behind: the unfinished "*.bak.part" of its own backups
// in backup/, and beside `ledger` a restore copy ("<ledger>.restore", its ".part" and SQLite's side files). A
// restore copy is discarded, as the restore itself discards it whenever it stops before the copy has taken
// the ledger's name: the ledger is then as it was before the restore. Call it at start-up only, when no other
// copy of the program can be writing these files. Returns true when an unfinished restore copy was found.
bool removeLeftovers(const QString& ledger);

} // namespace maintenance
