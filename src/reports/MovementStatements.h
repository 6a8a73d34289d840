#pragma once

#include "store/QueryModel.h"
#include "store/Statement.h"
#include "ui/DatePickers.h"

#include <QString>
#include <optional>

namespace reports {

// What the account movement report filters by; an empty optional means "all".
struct MovementFilter {
    std::optional<QString> account;
    std::optional<QString> branch;
    std::optional<QString> merchant;
    std::optional<QString> category;
    std::optional<ui::DateRange> dates;
};

// The condition a journal list's value puts on its column: `column='{name}'`, or for the lists' empty item,
// which stands for rows that carry no value, `column is null or column=''` (a user cannot tell a missing
// text from an empty one). The settlement history and the movement report use the same rule.
QString journalValueCondition(const QString& column, const QString& name, const QString& value);
// Binds the placeholder of that condition when the filter applies; the empty item's condition holds none.
void bindJournalValue(store::Statement& statement, const QString& name, const std::optional<QString>& value);

// The journal rows that pass `filter`, ordered by account and date. An empty account, branch or merchant
// finds the rows that carry none: transfers and opening balances leave those columns unset.
store::Statement movementStatement(const MovementFilter& filter);

// Opens `list` on the rows that pass `filter`. Filtered by no more than account and dates, its footer figures
// come from the totals the ledger keeps per account and day instead of adding up the journal's rows.
void openMovements(store::QueryModel& list, const MovementFilter& filter);

} // namespace reports
