#pragma once

#include "store/Statement.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace store {

class Connection;

// The operation log (操作日志): one row per ledger row an operation changed, with its values before and after as
// JSON, or one summary row for a bulk operation. Rows are appended only, inside the operation's own transaction,
// and chained: each row's hash covers its own fields and the hash of the row before it, so a row changed, removed
// or slipped in outside the program breaks the chain. Positions and hashes are given just before the commit,
// under a lock held only that long, so seats of one server ledger never wait on each other's whole operation.

// Who the rows of this program name as 操作员; set at login.
void setLoggedOperator(const QString& name);

// Names the operation the rows written during its lifetime belong to. The outermost name wins, so an operation
// built from smaller ones is logged as what the user did.
class LoggedOperation {
public:
    explicit LoggedOperation(const QString& name);
    ~LoggedOperation();
    LoggedOperation(const LoggedOperation&) = delete;
    LoggedOperation& operator=(const LoggedOperation&) = delete;
};

// How a write meets the period lock.
enum class LockRule {
    RowDates,      // every dated row it adds, changes or deletes must lie after the lock date
    CallerChecked, // the date that decides is not the row's own (a settlement's), and the caller checked it
};

// Runs an insert, update or delete written in the ledger's dialect on one of the ledger's tables, logs every
// row it changed, and returns how many. Under LockRule::RowDates a row dated on or before the lock date, before or
// after the change, throws PeriodLocked, and the transaction it belongs to undoes the write.
qint64 writeLogged(Connection& connection, const Statement& statement, LockRule rule = LockRule::RowDates);

// A bulk operation's one row: what it was asked to do and what it did (counts, balances).
void logSummary(Connection& connection, const QString& table, const QJsonObject& details);

// The chain walked from its first row: how many rows it holds and, when it is broken, the position of the first
// row where it breaks and why.
struct ChainCheck {
    qint64 rows = 0;
    std::optional<qint64> brokenAt;
    QString problem;
};
ChainCheck checkChain(Connection& connection);

// The chain's last position and hash, as its head row keeps them.
struct ChainHead {
    qint64 position = 0;
    QString hash;
};
ChainHead chainHead(Connection& connection);

// Only for measuring what the log and the lock cost: the program itself never turns them off.
void setLoggingForMeasurement(bool on);

} // namespace store
