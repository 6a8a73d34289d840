#pragma once

#include "store/QueryModel.h"
#include "store/Statement.h"
#include "ui/DatePickers.h"

#include <QDate>
#include <QString>
#include <optional>

namespace store {
class Connection;
}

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

// Each account's balance at the end of `asOf` (银行账户, 金额): the sum of its journal rows dated on or before
// it, read from the same kept totals as the report's footer. Rows without an account count under the empty one.
store::Statement balancesAsOfStatement(QDate asOf);
// The first day the account's journal holds a row on; invalid when it has no dated row. The empty account stands
// for the rows that carry none.
QDate firstMovementDate(store::Connection& connection, const QString& account);

// Money in and out of all accounts per calendar month of `dates`, from the journal: 月份 (yyyy-MM), 收入金额 (the
// positive rows) and 支出金额 (the negative ones, negative). Transfers between accounts are left out: they move
// money between the shop's own accounts, nobody paid it in or out.
store::Statement monthlyFlowStatement(const ui::DateRange& dates);
// The journal category of a transfer between accounts.
inline const QString transferCategory = QStringLiteral("账户间资金转移");

} // namespace reports
