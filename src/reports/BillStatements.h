#pragma once

#include "store/Statement.h"
#include "ui/DatePickers.h"

#include <QString>
#include <optional>

namespace reports {

// What the bill query filters by; an empty optional means "all".
struct BillFilter {
    std::optional<QString> branch;
    std::optional<QString> merchant;
    std::optional<ui::DateRange> dates;
};

enum class BillTable { Receivables, Payables };

// The statement listing the open entries of `table` that pass `filter`, ordered by date.
store::Statement billStatement(BillTable table, const BillFilter& filter);

} // namespace reports
