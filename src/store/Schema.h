#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace store::Schema {

// Marks a file as a Qandrel ledger ('QNDL'), so a backup can be recognised.
constexpr int applicationId = 0x514E444C;
constexpr int userVersion = 3;

// The nine tables every ledger holds.
QStringList tableNames();
// Creates tables, indexes and the three seed rows in a new, empty database.
void create(QSqlDatabase& db);
// True when the open database carries the ledger mark and all nine tables.
bool isLedger(QSqlDatabase& db);
// Brings a ledger of an older user_version up to this one (the indexes added since) in one transaction;
// a ledger that is up to date is left untouched.
void upgrade(QSqlDatabase& db);

} // namespace store::Schema
