#pragma once

#include "store/Money.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace store {
class QueryModel;
}

namespace ledger {

// The open entries of a grid query shown as a list with a check box in front of each row and the
// columns in the order the settlement list shows them. It keeps the total of the ticked amounts as rows
// are ticked, so even a list of every open entry stays quick to tick. A database error while painting or
// ticking is shown like any other, never let into Qt's event loop.
class TickableEntries : public QAbstractTableModel {
    Q_OBJECT
public:
    TickableEntries(store::QueryModel& source, QStringList fields, QObject* parent = nullptr);

    store::QueryModel& source() const { return source_; }
    const QStringList& fields() const { return fields_; }

    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);
    void tickAll(bool ticked);
    std::vector<int> tickedRows() const;
    store::Money tickedTotal() const { return total_; }
    // The cell as the list shows it: the field's display text without surrounding blanks, an amount with two
    // decimals at least (Money::parse reads it back exactly).
    QString text(int row, const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void tickedTotalChanged();

private:
    void resetTicks();
    // Ticks again, after the list was read afresh for another seat's change, the rows that were ticked and are
    // still there; all of them when all were ticked.
    void tickAgain();

    struct TickedRow {
        qint64 key = 0;
        int row = 0;
    };
    store::Money amountOf(int row) const;
    void reportLater(const QString& message) const;

    store::QueryModel& source_;
    QStringList fields_;
    std::vector<char> ticked_;
    int tickedCount_ = 0;
    store::Money total_;
    bool allTicked_ = false;
    std::vector<TickedRow> keptTicks_;
    mutable bool errorReported_ = false;
};

} // namespace ledger
