#pragma once

#include "store/Cursor.h"

#include <QSqlDatabase>
#include <memory>

struct sqlite3;

namespace store {

// The two engines' cursors; only the connection makes them.
std::unique_ptr<Cursor> embeddedCursor(sqlite3* db, const QString& sql);
std::unique_ptr<Cursor> serverCursor(const QSqlDatabase& db, const QString& sql);
// Whether the server's connection is known to be gone (a statement on it failed for that).
bool serverConnectionBroken(const QSqlDatabase& db);

} // namespace store
