#include "ui/FilterList.h"

#include "store/ChineseOrder.h"
#include "ui/PinyinSearchBox.h"

namespace ui {

void searchOwnItems(PinyinSearchBox& box) {
    box.setNameSource([&box] {
        QStringList names;
        for (int i = 1; i < box.count(); ++i)
            names << box.itemText(i);
        return names;
    });
}

void resetFilterList(QComboBox& list, const QString& allItem, const QStringList& values) {
    list.clear();
    list.addItem(allItem);
    // A missing value and an empty one read alike and are found alike: one empty item stands for both.
    QStringList distinct = values;
    distinct.removeDuplicates();
    list.addItems(store::sortedChinese(distinct));
    list.setCurrentIndex(0);
}

void refillFilterList(QComboBox& list, const QString& allItem, const QStringList& values) {
    const QString shown = list.currentText();
    resetFilterList(list, allItem, values);
    const int item = list.findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item >= 0)
        list.setCurrentIndex(item);
    else if (list.isEditable())
        list.setEditText(shown);
}

int chosenIndex(const QComboBox& list) {
    // Exactly the item's text: " 全部商家" typed with a blank is a value, not the first item.
    const QString shown = list.currentText();
    const int current = list.currentIndex();
    if (current >= 0 && list.itemText(current) == shown)
        return current;
    return list.findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

std::optional<QString> filterValue(const QComboBox& list) {
    if (chosenIndex(list) == 0)
        return std::nullopt;
    return list.currentText().trimmed();
}

void chooseFilterValue(QComboBox& list, const std::optional<QString>& value) {
    if (!value) {
        list.setCurrentIndex(0);
        return;
    }
    // The first item stands for "all", so a value spelt like it is typed, never chosen.
    const int item = list.findText(*value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item > 0)
        list.setCurrentIndex(item);
    else
        list.setEditText(*value);
}

} // namespace ui
