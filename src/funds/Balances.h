#pragma once

#include <QString>

namespace store {
class QueryModel;
}

namespace funds {

// One row per account found in the journal (a missing account counted as the empty one), with the sum of its
// amounts, ordered by account.
QString balanceStatement();

// Closes `list` and opens it on the current balances. The grouping over the whole journal runs once: its few
// rows are kept in a temporary table that the list, its footer, its sorting and its export read, instead of
// each of them grouping the journal again.
void openBalanceList(store::QueryModel& list);

} // namespace funds
