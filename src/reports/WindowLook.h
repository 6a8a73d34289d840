#pragma once

#include <QComboBox>

class QDateEdit;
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
