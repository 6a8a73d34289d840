/*
 * Builds the date-range controls that query windows share and reads the chosen range back from
 * them. The two pickers and the all-dates box are laid out in a three-row grid, and chosenDates
 * reads the range from their state.
 */
#include "ui/DatePickers.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>

namespace ui {

QDateEdit* datePicker(const char* name) {
    auto* picker = new QDateEdit;
    picker->setObjectName(QString::fromLatin1(name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The width is measured with the picker's own font on a sample date in the display format,
    // plus 48 pixels, so the whole date stays visible.
    picker->setMinimumWidth(picker->fontMetrics().horizontalAdvance(QStringLiteral("2026-03-04")) + 48);
    return picker;
}

QGridLayout* dateRange(QDateEdit* from, QDateEdit* to, QCheckBox* allDates) {
    auto* dates = new QGridLayout;
    dates->addWidget(new QLabel(QStringLiteral("开始日期")), 0, 0);
    dates->addWidget(from, 0, 1);
    dates->addWidget(new QLabel(QStringLiteral("结束日期")), 1, 0);
    dates->addWidget(to, 1, 1);
    dates->addWidget(allDates, 2, 0, 1, 2);
    return dates;
}

std::optional<DateRange> chosenDates(const QDateEdit& from, const QDateEdit& to, const QCheckBox& allDates) {
    if (allDates.isChecked())
        return std::nullopt;
    // The dates are returned as shown, even when from is later than to.
    return DateRange{from.date(), to.date()};
}

} // namespace ui
