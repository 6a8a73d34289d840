#pragma once

#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QString>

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

// Deletes every row dated before `day` from the entry, cash-book and journal tables, in one transaction: a
// statement that fails leaves the ledger as it was. Rows of `day` itself are kept; nothing is carried forward.
// Paid-off entries kept for the aging go the same way, and the aging's history of them starts at `day`.
void deleteHistoryBefore(QDate day);

} // namespace maintenance
