#pragma once

#include "ledger/Settlement.h"
#include "store/Statement.h"
#include "ui/DatePickers.h"

#include <QString>
#include <optional>

namespace reports {

// The filters of the settlement history; an empty optional is "all", an empty text the lists' empty item,
// which finds the rows that carry no value (NULL or '').
struct HistoryFilter {
    std::optional<QString> account;
    std::optional<QString> branch;
    std::optional<QString> merchant;
    std::optional<ui::DateRange> dates; // set unless "查询全部日期" is ticked
};

// The settlements of one side (receivables or payables) that pass the filter, ordered by date.
store::Statement settlementHistoryStatement(const ledger::SettlementSide& side, const HistoryFilter& filter);

} // namespace reports
