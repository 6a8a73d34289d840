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

// A filter list drawn from the journal: its "all" item, the statement of its values and their column. The
// settlement history and the account movement report offer the same three.
struct JournalList {
    QString allItem;
    QString statement;
    QString field;
};
inline const JournalList journalMerchants{QStringLiteral("全部商家"),
                                          QStringLiteral("select  distinct 商家  from 应收款还款记录 order by 商家 "),
                                          QStringLiteral("商家")};
inline const JournalList journalBranches{QStringLiteral("全部分店"),
                                         QStringLiteral("select  distinct 分店 from 应收款还款记录 order by 分店 "),
                                         QStringLiteral("分店")};
inline const JournalList journalAccounts{
    QStringLiteral("全部银行账户"), QStringLiteral("select distinct 银行账户 from 应收款还款记录 order by 银行账户 "),
    QStringLiteral("银行账户")};
// Fills `list` from the journal: `reset` stands it on "all", otherwise what the user chose or typed stays.
void fillJournalList(QComboBox& list, const JournalList& source, bool reset);

} // namespace reports
