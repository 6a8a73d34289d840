#pragma once

#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace ledger {

// What differs between settling receivables (money into an account) and payables (money out of it).
struct SettlementSide {
    QString entryTable;    // 应收款 / 应付款
    QString category;      // the journal category, spelled with 帐
    int journalSign;       // +1 receivables, -1 payables
    QString fullStatement; // deletes a settled entry
    QString partialStatement;
    QString batchDeleteStatement;
    QString keepStatement;         // copies an entry about to be deleted into 已结账款, for the aging as of a day
    QString journalStatement;      // single settlement, with its remark
    QString batchJournalStatement; // batch settlement, without a remark
};

const SettlementSide& receivables();
const SettlementSide& payables();

// The entry as the settlement window shows it. A settlement refuses an entry whose amount is no longer the one
// shown (another seat settled or changed it); both kinds journal its merchant and branch trimmed, as the list
// shows them.
struct ChosenEntry {
    QString number;
    QString branch;
    QString merchant;
    store::Money openAmount;
    QString remark;
};

struct Settlement {
    store::Money amount;
    QString account;
    QDate date;
    QString remark;
    QString operatorName;
};

// Settles one entry in one transaction: deleted (its copy kept in 已结账款) when the amount equals the open
// amount, lowered (and its remark extended) otherwise; then its journal row. Nothing is written when any
// statement fails.
void settleEntry(const SettlementSide& side, const ChosenEntry& entry, const Settlement& settlement);

// Settles every given entry at its full amount in one transaction, keeping their copies: all of them or none.
void settleEntries(const SettlementSide& side, const QList<ChosenEntry>& entries, const QString& account, QDate date,
                   const QString& operatorName);

} // namespace ledger
