#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QComboBox;

namespace ui {
class MerchantBox;
}

namespace reports {

// A filter list: its first item stands for "all", every other item or typed text is a value.

// A merchant filter box that finds, by characters or pinyin, among its own items (the "all" item left out).
void findItemsByPinyin(ui::MerchantBox& box);

// The lists hold their values in Chinese order, after the "all" item.
// Refills the list with `allItem` followed by `values` and stands it on the first item.
void resetFilterList(QComboBox& list, const QString& allItem, const QStringList& values);
// Refills the list with `allItem` and `values` but keeps what the user chose or typed.
void refillFilterList(QComboBox& list, const QString& allItem, const QStringList& values);
// The item the list stands on: the item whose text is exactly the shown text, -1 for
// typed text that is no item. Qt keeps the last chosen index while the user types over it.
int chosenIndex(const QComboBox& list);
// Empty for "all" (the first item), otherwise the shown text without blanks around it.
std::optional<QString> filterValue(const QComboBox& list);

} // namespace reports
