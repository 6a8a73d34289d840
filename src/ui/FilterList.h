#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <optional>

namespace ui {

class PinyinSearchBox;

// A filter list: its first item stands for "all", every other item or typed text is a value. The lists hold
// their values in Chinese order, after the "all" item.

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

// A pinyin search box used as a filter list searches its own items, the "all" item left out.
void searchOwnItems(PinyinSearchBox& box);

// Refills the list with `allItem` followed by `values` and stands it on the first item.
void resetFilterList(QComboBox& list, const QString& allItem, const QStringList& values);
// Refills the list with `allItem` and `values` but keeps what the user chose or typed.
void refillFilterList(QComboBox& list, const QString& allItem, const QStringList& values);
// The item the list stands on: the item whose text is exactly the shown text, -1 for
// typed text that is no item. Qt keeps the last chosen index while the user types over it.
int chosenIndex(const QComboBox& list);
// Empty for "all" (the first item), otherwise the shown text without blanks around it.
std::optional<QString> filterValue(const QComboBox& list);
// Stands the list on `value` as if the user had chosen it: its item where it has one, otherwise the text typed
// into it; none stands it on "all".
void chooseFilterValue(QComboBox& list, const std::optional<QString>& value);

} // namespace ui
