#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QComboBox;

namespace reports {

// A filter list: its first item stands for "all", every other item or typed text is a value.

// Refills the list with `allItem` followed by `values` and stands it on the first item.
void resetFilterList(QComboBox& list, const QString& allItem, const QStringList& values);
// Refills the list with `allItem` and `values` but keeps what the user chose or typed.
void refillFilterList(QComboBox& list, const QString& allItem, const QStringList& values);
// The item the list stands on: the item whose text is the shown text (blanks around it ignored), -1 for
// typed text that is no item. Qt keeps the last chosen index while the user types over it.
int chosenIndex(const QComboBox& list);
// Empty for "all" (the first item), otherwise the shown text without blanks around it.
std::optional<QString> filterValue(const QComboBox& list);

} // namespace reports
