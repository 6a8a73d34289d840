#pragma once

#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace maintenance {

// What deleting the history before a day takes away, for the user to see before he agrees.
struct HistoryDeletionPreview {
    struct Table {
        QString name;
        qint64 rows = 0;
        store::Money amount; // the sum of the deleted rows' amounts
    };
    struct Account {
        QString name;
        store::Money balance; // now
        store::Money change;  // by how much the balance moves: minus the deleted journal rows
        qint64 deletedRows = 0;
    };
    QList<Table> tables;     // in the order of deletion
    QList<Account> accounts; // the accounts that lose journal rows, by name
    qint64 totalRows() const;
};

// The five dated tables history deletion works on, in its order.
QStringList historyTables();

HistoryDeletionPreview previewHistoryDeletion(QDate day);

// The earliest date among the rows a deletion of everything dated before `day` takes away, paid-off entries kept
// for the aging included; every dated row's without a day. Invalid when there is none.
QDate earliestDeletedDate(std::optional<QDate> day = std::nullopt);

// Deletes every row dated before `day` from the entry, cash-book and journal tables, in one transaction: a
// statement that fails leaves the ledger as it was. Rows of `day` itself are kept; nothing is carried forward.
// Paid-off entries kept for the aging go the same way, and the aging's history of them starts at `day`. A row of
// the closed period is not deleted: the whole deletion is then refused (PeriodLocked). The operation log keeps
// every row and gets one of its own with the day, the rows and amounts deleted per table and each account's
// balance before and its change.
void deleteHistoryBefore(QDate day);

} // namespace maintenance
