#pragma once

#include "store/UserError.h"

#include <QDate>
#include <optional>

namespace store {

class Connection;

// A write refused because a date it touches lies in the closed period.
class PeriodLocked : public UserError {
public:
    PeriodLocked(QDate lockDate, QDate day);
};

// The last day of the closed period; none while no period is closed. On a server ledger, inside a transaction, it
// is read under a shared row lock: the date cannot move until the transaction has ended.
std::optional<QDate> lockDate(Connection& connection);

// Throws PeriodLocked, naming the lock date, when `day` is on or before it.
void requireOpenPeriod(Connection& connection, QDate day);

// Sets the lock date (none opens every period), logged, in one transaction. Who may move it and how far is the
// caller's to check.
void setLockDate(Connection& connection, std::optional<QDate> day);

} // namespace store
