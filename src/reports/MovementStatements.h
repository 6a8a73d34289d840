#pragma once

#include "reports/DateRange.h"
#include "store/Statement.h"

#include <QString>
#include <optional>

namespace reports {

// What the account movement report filters by; an empty optional means "all".
struct MovementFilter {
    std::optional<QString> account;
    std::optional<QString> branch;
    std::optional<QString> merchant;
    std::optional<QString> category;
    std::optional<DateRange> dates;
};

// The journal rows that pass `filter`, ordered by account and date. An empty account, branch or merchant
// finds the rows that carry none: transfers and opening balances leave those columns unset.
store::Statement movementStatement(const MovementFilter& filter);

} // namespace reports
