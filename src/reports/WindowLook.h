#pragma once

#include "reports/DateRange.h"

#include <QComboBox>
#include <optional>

class QCheckBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QWidget;

namespace reports {

// A group whose caption is red while what it holds keeps the usual colours.
void redCaption(QGroupBox& group);
// Red text.
void redText(QWidget& widget);
// Red text, and bold.
void redBold(QWidget& widget);
// A date picker with its calendar, wide enough for the whole date.
QDateEdit* datePicker(const char* name);
// A date range laid out as the query windows show it: "开始日期" over "结束日期", with the "all dates" box below.
QGridLayout* dateRange(QDateEdit* from, QDateEdit* to, QCheckBox* allDates);
// The period the pickers show, or none while "all dates" is ticked.
std::optional<DateRange> chosenDates(const QDateEdit& from, const QDateEdit& to, const QCheckBox& allDates);
// An editable filter list that keeps typed text out of its items, wide enough for `length` characters.
template <typename Box = QComboBox> Box* filterList(const char* name, int length = 12) {
    auto* list = new Box;
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setMinimumContentsLength(length);
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return list;
}

} // namespace reports
