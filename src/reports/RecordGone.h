#pragma once

#include "store/DbError.h"

namespace reports {

// The settlement or booking an undo was about to remove is no longer in the ledger.
using store::RecordGone;

} // namespace reports
