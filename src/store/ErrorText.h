#pragma once

#include "store/DbError.h"

#include <QString>

struct sqlite3;

namespace store {

// The causes of a database failure a shopkeeper can do something about.
enum class FailureCause {
    Other,
    DiskFull,
    Locked,
    ReadOnly,
    Damaged,
    CannotOpen,
    DiskError,
    ConnectionLost,
    Conflict,
    NoPermission,
};

// The cause of an embedded ledger's failure, from SQLite's result code (primary or extended; -1 when unknown)
// and, failing that, from its message.
FailureCause causeOf(int sqliteCode, const QString& text);
// The cause of a server ledger's failure, from its five-character SQLSTATE code. A lost connection often comes
// without one (libpq over TLS says "SSL SYSCALL error"): it is told by the connection's state, never by words.
FailureCause serverCauseOf(const QString& sqlState, bool connectionBroken);

// What happened and what to do, in Chinese; empty for FailureCause::Other.
QString explanationOf(FailureCause cause);

// The message shown for a database failure: the explanation of a common cause with the database's own text
// below it, or that text alone.
QString explainedText(FailureCause cause, const QString& text);
QString explainedText(int sqliteCode, const QString& text);

// A DbError for a failed statement or call, its message explained as above.
DbError databaseError(sqlite3* db);
DbError databaseError(int sqliteCode, const QString& text);
DbError serverDatabaseError(const QString& sqlState, const QString& text, bool connectionBroken);

} // namespace store
