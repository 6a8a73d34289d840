#pragma once

#include <QString>
#include <QVariantList>

namespace store {

class Connection;

// The Chinese sort keys (ChineseOrder.h) of the values grids are sorted by, kept in the ledger so that either
// engine sorts a whole result in Chinese order by joining them. The program makes each key once per distinct
// value; the ledger records the rule they were made by, and keys of another rule are thrown away.
namespace SortKeys {

// Forgets every key when the ledger records a rule other than this program's, and records this one.
void keepToRule(Connection& connection);
// Makes the keys the values of `column` lack in the result of `sql` (the engine's own SQL, with `bindings`).
void addMissing(Connection& connection, const QString& sql, const QVariantList& bindings, const QString& column);
// A join giving `alias`.sort_key, the key of `value` (an expression of the engine's SQL), NULL where it has none.
QString joined(const QString& alias, const QString& value);
// Forgets every key: the names they were made for may be gone, and they should leave no trace.
void clear(Connection& connection);

} // namespace SortKeys

} // namespace store
