#pragma once

#include <QDate>
#include <optional>

class QCheckBox;
class QDateEdit;
class QGridLayout;

namespace ui {

// A period the user picked; both ends are included.
struct DateRange {
    QDate from;
    QDate to;
};

// A date picker with its calendar, wide enough for the whole date.
QDateEdit* datePicker(const char* name);
// A date range laid out as the query windows show it: "开始日期" over "结束日期", with the "all dates" box below.
QGridLayout* dateRange(QDateEdit* from, QDateEdit* to, QCheckBox* allDates);
// The period the pickers show, or none while "all dates" is ticked.
std::optional<DateRange> chosenDates(const QDateEdit& from, const QDateEdit& to, const QCheckBox& allDates);

} // namespace ui
