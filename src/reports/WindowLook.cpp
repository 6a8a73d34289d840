/*
 * Small helpers the query windows share: palette tweaks for red or bold text, a date picker with
 * its two-row layout, and reading the chosen period back. Each palette helper edits a copy of the
 * widget's own palette, so it changes only the text colour roles it names and keeps every other
 * role. The caller builds the pickers and the check box, lays them out with dateRange and reads
 * them back with chosenDates.
 */
#include "reports/WindowLook.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace reports {

void redCaption(QGroupBox& group) {
    // The caption is drawn with the group's own palette; the palette's text roles otherwise flow on to
    // the labels and lists inside, so those get the usual colours back explicitly.
    const QPalette usual = group.palette();
    QPalette red = usual;
    red.setColor(QPalette::WindowText, Qt::red);
    group.setPalette(red);
    // Only children present at this call get the usual colour back; a widget added to the group
    // later inherits the red text.
    for (QWidget* child : group.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QPalette own = child->palette();
        own.setColor(QPalette::WindowText, usual.color(QPalette::WindowText));
        child->setPalette(own);
    }
}

void redText(QWidget& widget) {
    QPalette red = widget.palette();
    red.setColor(QPalette::WindowText, Qt::red);
    widget.setPalette(red);
}

void redBold(QWidget& widget) {
    QPalette red = widget.palette();
    red.setColor(QPalette::WindowText, Qt::red);
    // ButtonText is set as well, so widgets that draw their label in that role, such as buttons
    // and check boxes, turn red too.
    red.setColor(QPalette::ButtonText, Qt::red);
    widget.setPalette(red);
    QFont bold = widget.font();
    bold.setBold(true);
    widget.setFont(bold);
}

QDateEdit* datePicker(const char* name) {
    auto* picker = new QDateEdit;
    picker->setObjectName(QString::fromLatin1(name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The width is that of a full date in the picker's own font, plus a fixed margin, so the date
    // is not clipped.
    picker->setMinimumWidth(picker->fontMetrics().horizontalAdvance(QStringLiteral("2026-03-04")) + 48);
    return picker;
}

// The layout has no parent; the caller must add it to a window, which then takes ownership of the
// two labels.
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
    // A ticked box wins whatever the pickers show; a start after the end is passed on as it is.
    if (allDates.isChecked())
        return std::nullopt;
    return DateRange{from.date(), to.date()};
}

} // namespace reports
