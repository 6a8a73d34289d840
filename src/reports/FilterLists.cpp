/*
 * Fills filter combo boxes with an "all" item followed by values and reads back the user's choice.
 * Item 0 always stands for "all", and filterValue turns it into an empty optional.
 */
#include "reports/FilterLists.h"

#include <QComboBox>

namespace reports {

void resetFilterList(QComboBox& list, const QString& allItem, const QStringList& values) {
    list.clear();
    list.addItem(allItem);
    list.addItems(values);
    list.setCurrentIndex(0);
}

void refillFilterList(QComboBox& list, const QString& allItem, const QStringList& values) {
    const QString shown = list.currentText();
    list.clear();
    list.addItem(allItem);
    list.addItems(values);
    // The match must be exact and case-sensitive to restore the prior item; typed text that is no
    // item is put back only into an editable list.
    const int item = list.findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item >= 0)
        list.setCurrentIndex(item);
    else if (list.isEditable())
        list.setEditText(shown);
}

int chosenIndex(const QComboBox& list) {
    const QString shown = list.currentText().trimmed();
    const int current = list.currentIndex();
    // The current index counts only while its text equals the trimmed shown text, because Qt keeps
    // the index while the user types over it.
    if (current >= 0 && list.itemText(current) == shown)
        return current;
    return list.findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

std::optional<QString> filterValue(const QComboBox& list) {
    // Typed text equal to the "all" item, after trimming, is found at index 0 and also yields
    // "all".
    if (chosenIndex(list) == 0)
        return std::nullopt;
    return list.currentText().trimmed();
}

} // namespace reports
