#pragma once

#include "ledger/Settlement.h"
#include "reports/RecordGone.h"

#include <QDate>

namespace store {
class QueryModel;
}

namespace reports {

enum class ReversalOutcome {
    EntryRaised,    // the settled entry still existed and got the settled amount back
    EntryRecreated, // it had been paid off, so a new entry dated today carries the amount
};

// Reverses the settlement in row `row` of a settlement history query, in one transaction: the settled
// amount goes back onto its entry (or onto a new entry dated `today` with the remark "结账记录删除"), and
// the journal row is deleted through the query, so the grid drops it once the transaction commits. A paid-off
// entry's copy in 已结账款 goes with its last journalled settlement. Throws
// RecordGone, with nothing changed, when the journal row is no longer in the ledger.
ReversalOutcome reverseSettlement(const ledger::SettlementSide& side, store::QueryModel& journal, int row, QDate today);

} // namespace reports
