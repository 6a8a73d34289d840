#pragma once

#include "reports/RecordGone.h"

namespace store {
class QueryModel;
}

namespace reports {

// Deletes the booking in row `row` of a cash-book query in one transaction: its journal row (category
// "日常收支" with the booking's number) and the cash-book row itself, through the query, so the grid drops it
// once the transaction commits. Throws RecordGone, with nothing changed, when the booking is no longer in
// the ledger.
void deleteBooking(store::QueryModel& cashBook, int row);

} // namespace reports
