#pragma once

#include "store/Statement.h"
#include "ui/DatePickers.h"

#include <QString>
#include <optional>

namespace reports {

// The kind chosen in the cash-book report, in the order of its radio items.
enum class CashKind { All = 0, Income = 1, Expenditure = 2 };

// The filters of the cash-book report; an empty optional is "查询全部".
struct CashBookFilter {
    CashKind kind = CashKind::All;
    std::optional<QString> account;
    std::optional<QString> branch;
    std::optional<QString> person;
    std::optional<QString> description;
    std::optional<ui::DateRange> dates; // set unless "查询全部日期" is ticked
};

// The cash-book rows that pass the filter, ordered by person and date. A booking of 0 counts as income and
// as expenditure.
store::Statement cashBookStatement(const CashBookFilter& filter);

// The whole cash book, as "显示全部" and the opening of the report show it.
inline const QString cashBookShowAll = QStringLiteral("SELECT  *  FROM   日常支出记录  order by 提款人,日期");

// The four filter lists, in the order they are filled.
inline const QString cashBookDescriptionList = QStringLiteral("select distinct 支出说明 from 日常支出记录");
inline const QString cashBookPersonList = QStringLiteral("select distinct 提款人 from 日常支出记录");
inline const QString cashBookBranchList = QStringLiteral("select distinct 分店 from 日常支出记录");
inline const QString cashBookAccountList = QStringLiteral("select distinct 银行账户 from 日常支出记录");

} // namespace reports
