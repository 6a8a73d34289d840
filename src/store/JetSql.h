#pragma once

#include "store/Dialect.h"

#include <QString>

namespace store {

// The one place where the ledger's SQL dialect is translated for an engine. It only ever sees template text
// (values are bound separately): the "delete T from T where" form, the literals true/false and #date#
// literals written in a template; for the server also bracketed names, the cash book's ID column, temporary
// tables, the row key and the few functions SQLite names differently.
namespace JetSql {
QString toSqlite(const QString& statement);
QString toPostgres(const QString& statement);
QString toDialect(const QString& statement, Dialect dialect);
} // namespace JetSql

} // namespace store
