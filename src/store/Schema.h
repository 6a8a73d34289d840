#pragma once

#include "store/Dialect.h"

#include <QSqlDatabase>
#include <QStringList>
#include <functional>

namespace store::Schema {

// Marks a database as a Qandrel ledger ('QNDL'), so a backup or a server database can be recognised.
constexpr int applicationId = 0x514E444C;
// The schema version both kinds of ledger carry: the number of the last migration.
constexpr int userVersion = 6;

// The tables a ledger of this schema version holds (the first nine are in every one), in their order.
QStringList tableNames(int version = userVersion);
// The tables the program keeps for itself beside the ledger's in both kinds (named qandrel_*): what they hold
// is made again from the ledger's rows, so they are never copied with it.
QStringList ownTables();
// The ledger's own columns of a table in their order (no key the server adds); empty for any other name.
QStringList columnsOf(const QString& table);

// Runs, through `execute`, every migration after `fromVersion` (0 for an empty database) for the engine:
// tables, seed rows and indexes, in their order. The caller holds the transaction and records the version.
void migrate(Dialect dialect, int fromVersion, const std::function<void(const QString& sql)>& execute);

// Creates the tables, indexes and seed rows in a new, empty embedded database and marks it.
void create(QSqlDatabase& db);
// True when the open embedded database carries the ledger mark and the first version's nine tables.
bool isLedger(QSqlDatabase& db);
// Brings an embedded ledger of an older user_version up to this one in one transaction; a ledger that is up
// to date is left untouched.
void upgrade(QSqlDatabase& db);

// The server's own mark: a table naming the application and the schema version.
constexpr const char* serverMarkTable = "qandrel_ledger";

} // namespace store::Schema
