#pragma once

#include <QString>

namespace store {
class QueryModel;
}

namespace funds {

// One row per account found in the journal (a missing account counted as the empty one), with the sum of its
// amounts, ordered by account.
QString balanceStatement();

// Closes `list` and opens it on the current balances, read from the totals the ledger keeps per account, in
// Chinese order: the few rows go into a temporary table with a sort key beside each account, which the list, its
// footer, its sorting and its export read.
void openBalanceList(store::QueryModel& list);

} // namespace funds
