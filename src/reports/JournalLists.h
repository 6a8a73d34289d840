#pragma once

#include <QString>

class QComboBox;

namespace reports {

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
