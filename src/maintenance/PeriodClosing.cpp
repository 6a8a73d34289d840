/*
 * Decides whether a lock-date move reopens closed days and applies the move in one ledger
 * transaction, asking for the administrator's stored password only for such a move.
 */
#include "maintenance/PeriodClosing.h"

#include "access/CurrentOperator.h"
#include "access/Operators.h"
#include "access/Password.h"
#include "store/PeriodLock.h"
#include "store/TDM1.h"

namespace maintenance {

bool reopensClosedDays(std::optional<QDate> current, std::optional<QDate> wanted) {
    // With no current lock nothing is closed, so no move reopens anything; with one, removing it
    // or choosing an earlier day does.
    return current && (!wanted || *wanted < *current);
}

void moveLockDate(std::optional<QDate> wanted, const QString& retypedPassword) {
    store::Connection& ledger = store::DM1.ADOConnection1;
    ledger.transaction([&] {
        // This check uses the stored lock date, read inside the transaction, not the window's
        // copy.
        if (reopensClosedDays(store::lockDate(ledger), wanted)) {
            const std::optional<QString> stored = operators::storedPasswordOf(operators::administratorName);
            if (!stored || !operators::passwordMatches(*stored, retypedPassword))
                throw store::UserError(QStringLiteral("系统管理员密码不对，关账日期没有改动！"));
        }
        store::setLockDate(ledger, wanted);
    });
}

} // namespace maintenance
