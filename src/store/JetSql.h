#pragma once

#include <QString>

namespace store {

// The one place where the ledger's SQL dialect is translated for SQLite. It only ever sees template text
// (values are bound separately): the "delete T from T where" form, the literals true/false and #date#
// literals written in a template.
namespace JetSql {
QString toSqlite(const QString& statement);
}

} // namespace store
