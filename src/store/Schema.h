#pragma once

#include "store/Dialect.h"

#include <QStringList>
#include <functional>

namespace store {
class FileConnection;
}

namespace store::Schema {

// Marks a database as a Qandrel ledger ('QNDL'), so a backup or a server database can be recognised.
constexpr int applicationId = 0x514E444C;
// The schema version both kinds of ledger carry: the number of the last migration.
constexpr int userVersion = 8;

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
void create(FileConnection& db);
// True when the open embedded database carries the ledger mark and the first version's nine tables.
bool isLedger(FileConnection& db);
// Brings an embedded ledger of an older user_version up to this one in one transaction; a ledger that is up
// to date is left untouched.
void upgrade(FileConnection& db);

// Each account's row count and amount sum per day of the journal, and per account, kept exact by triggers on the
// journal. Rows with an empty or missing account or date are counted under ''.
constexpr const char* keptDailyTotalsTable = "qandrel_账户日结";
constexpr const char* keptBalancesTable = "qandrel_账户结存";
QStringList keptTotalsTables();
// The version that brought the kept totals.
constexpr int keptTotalsSince = 5;
// For a bulk load of the journal: the statements that take the triggers off, and those that put them back and
// make the totals afresh from the journal. Both belong in the load's transaction. Statements of the ledger's
// dialect, to be rendered for the engine.
QStringList keptTotalsSuspended(Dialect dialect);
QStringList keptTotalsRemade(Dialect dialect);

// The rows where the kept totals and the journal disagree: 合计 (the kept table), 来源 (日记账 or 保存的合计),
// 银行账户, 日期, 行数, 金额 of a figure found on that side only. None in a sound ledger.
QString keptTotalsDisagreement();

// The server's own mark: a table naming the application and the schema version.
constexpr const char* serverMarkTable = "qandrel_ledger";

} // namespace store::Schema
