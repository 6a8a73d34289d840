#pragma once

#include "ledger/RegisterKinds.h"

#include <QDate>
#include <QString>

namespace ledger {

// An open entry as the entry and change forms take it; the amount as typed.
struct EntryInput {
    QString branch;
    QDate date;
    QString merchant;
    QString amount;
    QString remark;
};

// What a change finds when its entry was deleted meanwhile (by another window or another program).
inline const QString entryGoneMessage = QStringLiteral("要修改的记录已不存在！");

// Adds an open receivable or payable, in one transaction. An amount that is not a plain decimal number
// throws DbError before anything is written.
void addEntry(const RegisterKind& kind, const EntryInput& input);

// What a change finds when another seat changed its entry after the window showed it.
inline const QString entryChangedElsewhereMessage = QStringLiteral("该记录已被其他电脑修改，请刷新后再试");

// Changes the entry with this 编号, shown as `shown`, in one transaction; throws DbError(entryGoneMessage) when
// it is gone and DbError(entryChangedElsewhereMessage) when it no longer holds what was shown.
void changeEntry(const RegisterKind& kind, const QString& number, const EntryInput& shown, const EntryInput& input);

} // namespace ledger
