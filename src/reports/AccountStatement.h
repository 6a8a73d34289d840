#pragma once

#include "output/TableDocument.h"
#include "reports/Aging.h"
#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>

namespace store {
class Connection;
}

namespace reports {

// One merchant's statement of account as read from the ledger.
struct AccountStatement {
    struct OpenEntry {
        QString date;
        QString branch;
        int ageDays = 0;
        store::Money amount;
        QString remark;
    };
    struct Settlement {
        QString date;
        QString account;
        store::Money amount; // settled, positive on both sides
        QString remark;
        QString handler;
    };

    AgingFilter filter;
    QDate from; // the settlements' period
    QDate to;
    QString storeName;
    MerchantDetails merchant;
    QList<OpenEntry> entries;
    QList<Settlement> settlements;
    store::Money openTotal;
    std::array<store::Money, ageBuckets.size()> buckets{};
    store::Money settledTotal;
    int laterCount = 0; // entries dated after the as-of date, left out
    store::Money laterTotal;
    QDate historyStart; // from when paid-off entries are kept; invalid: always
};

// The merchant's details: the first 商家 row of that name; only the name when there is none.
MerchantDetails merchantDetails(store::Connection& connection, const QString& name);
// Reads the statement of `filter.merchant`; the store name heads the printed title.
AccountStatement loadStatement(store::Connection& connection, const AgingFilter& filter, QDate from, QDate to,
                               const QString& storeName);
// The note under a table about the entries left out because they are dated after the as-of date; empty when
// there are none.
QString laterEntriesNote(int count, store::Money total);
// The notes under the statement: the entries left out, and an as-of date before the paid-off entries are kept.
QStringList statementNotes(const AccountStatement& statement);
// The printed statement: A4 portrait, the particulars, the open entries, the period's settlements, the age
// buckets and the open total in words and figures.
output::TableDocument statementDocument(const AccountStatement& statement);

} // namespace reports
