/*
 * Reads, enforces and moves the closed-period date kept in the 关账 table. lockDate takes the latest
 * valid date among the table's rows and remembers it per connection for the rest of the current
 * transaction. The memory is keyed by the transaction's serial, so a later transaction reads
 * again. requireOpenPeriod compares a day with that date and throws PeriodLocked. setLockDate
 * writes the new date through the operation log and drops the remembered one.
 */
#include "store/PeriodLock.h"

#include "store/OperationLog.h"
#include "store/TDM1.h"

#include <map>

namespace store {

namespace {

QString shown(QDate day) {
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// The lock date as the transaction it was read in knows it.
struct KnownLockDate {
    quint64 transaction = 0;
    std::optional<QDate> day;
};
// Keyed by the connection's address; an entry goes stale when its transaction ends, and the serial
// check in lockDate notices that.
std::map<const Connection*, KnownLockDate>& knownLockDates() {
    static std::map<const Connection*, KnownLockDate> known;
    return known;
}

} // namespace

PeriodLocked::PeriodLocked(QDate lockDate, QDate day)
    : UserError(QStringLiteral("账目已关账至 %1，%1 及以前的账目不能再增加、修改或删除（本次涉及的日期：%2）。\n"
                               "如确需更改，请系统管理员先在“关账日期设置”中把关账日期提前。")
                    .arg(shown(lockDate), shown(day))) {}

std::optional<QDate> lockDate(Connection& connection) {
    // Within one transaction the date cannot move, so it is read once.
    const auto known = knownLockDates().find(&connection);
    if (connection.inTransaction() && known != knownLockDates().end() &&
        known->second.transaction == connection.transactionSerial())
        return known->second.day;
    const auto read = connection.run(Statement(QStringLiteral("select 关账日期 from 关账 for share")));
    std::optional<QDate> day;
    // Every row is read and the latest valid date wins; text that is not an ISO date is skipped,
    // and with no valid date the period stays open.
    while (read->next()) {
        const QDate found = QDate::fromString(read->value(0, false).toString(), Qt::ISODate);
        if (found.isValid() && (!day || found > *day))
            day = found;
    }
    if (connection.inTransaction())
        knownLockDates()[&connection] = {connection.transactionSerial(), day};
    return day;
}

void requireOpenPeriod(Connection& connection, QDate day) {
    // An invalid day is never refused.
    if (!day.isValid())
        return;
    if (const auto lock = lockDate(connection); lock && day <= *lock)
        throw PeriodLocked(*lock, day);
}

void setLockDate(Connection& connection, std::optional<QDate> day) {
    const LoggedOperation operation(QStringLiteral("关账"));
    connection.transaction([&] {
        // Under CallerChecked the write is not refused by the row-date check, so the lock may be
        // moved back into the closed period. An update that finds no row is followed by an insert
        // of the same value.
        const Statement update =
            (day ? Statement(QStringLiteral("update 关账 set 关账日期='{day}'")).date(QStringLiteral("day"), *day)
                 : Statement(QStringLiteral("update 关账 set 关账日期=null")))
                .updates(QStringLiteral("关账"));
        // A ledger whose row was removed by hand gets it back.
        if (writeLogged(connection, update, LockRule::CallerChecked) == 0)
            writeLogged(connection,
                        update
                            .rephrased(day ? QStringLiteral("insert into 关账([关账日期]) values('{day}')")
                                           : QStringLiteral("insert into 关账([关账日期]) values(null)"))
                            .inserts(QStringLiteral("关账")),
                        LockRule::CallerChecked);
        // Moved by this very transaction.
        knownLockDates().erase(&connection);
    });
}

} // namespace store
