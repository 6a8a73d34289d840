/*
 * Puts a check box in front of each row of a QueryModel and keeps, beside the query's rows, one
 * tick flag per row, the count of ticked rows and the running total of their 金额. Ticks change only
 * through setTicked, tickAll and setData, and each of these signals tickedTotalChanged. When the
 * source resets, changes its layout or loses rows, every tick is dropped and the model resets.
 * During a refresh, the ticks noted by key in aboutToRefresh are put back by tickAgain. Cells are
 * read through text(), and a failed read while painting is reported once, after the paint.
 */
#include "ledger/TickableEntries.h"

#include "store/DbError.h"
#include "store/QueryModel.h"
#include "ui/Dialogs.h"
#include "ui/Handler.h"

#include <algorithm>
#include <utility>

namespace ledger {

TickableEntries::TickableEntries(store::QueryModel& source, QStringList fields, QObject* parent)
    : QAbstractTableModel(parent)
    , source_(source)
    , fields_(std::move(fields)) {
    // Whatever the query does, the list follows it with every row unticked.
    auto reset = [this] {
        beginResetModel();
        resetTicks();
        // Ticks come back only when the source reports a refresh and is open; otherwise every row
        // stays unticked.
        if (source_.isRefreshing() && source_.isOpen())
            tickAgain();
        endResetModel();
        emit tickedTotalChanged();
    };
    connect(&source_, &store::QueryModel::aboutToRefresh, this, [this] {
        // All rows count as ticked only when at least one is ticked and none is not, so an empty
        // list never is. In that case no keys are kept, because tickAgain ticks every row of the
        // new result and sums it in one call.
        allTicked_ = tickedCount_ > 0 && std::size_t(tickedCount_) == ticked_.size();
        keptTicks_.clear();
        if (allTicked_)
            return;
        for (const int row : tickedRows())
            if (const auto key = source_.rowKey(row))
                keptTicks_.push_back({*key, row});
    });
    connect(&source_, &QAbstractItemModel::modelReset, this, reset);
    connect(&source_, &QAbstractItemModel::layoutChanged, this, reset);
    connect(&source_, &QAbstractItemModel::rowsRemoved, this, reset);
    resetTicks();
}

void TickableEntries::resetTicks() {
    errorReported_ = false;
    // The flag vector is sized from the source only here, and rowCount follows it.
    ticked_.assign(std::size_t(source_.rowCount()), 0);
    tickedCount_ = 0;
    total_ = {};
}

void TickableEntries::tickAgain() {
    if (allTicked_) {
        std::fill(ticked_.begin(), ticked_.end(), char(1));
        tickedCount_ = int(ticked_.size());
        total_ = source_.sum(QStringLiteral("金额"));
        return;
    }
    for (const TickedRow& kept : keptTicks_) {
        const int row = source_.rowOfKey(kept.key, kept.row);
        // A kept row that is no longer in the result is skipped, as is one already ticked, so a
        // key kept twice is not counted twice.
        if (row < 0 || ticked_[std::size_t(row)])
            continue;
        ticked_[std::size_t(row)] = 1;
        ++tickedCount_;
        total_ += amountOf(row);
    }
}

store::Money TickableEntries::amountOf(int row) const {
    return source_.value(row, QStringLiteral("金额")).value<store::Money>();
}

bool TickableEntries::isTicked(int row) const {
    return row >= 0 && std::size_t(row) < ticked_.size() && ticked_[std::size_t(row)];
}

void TickableEntries::setTicked(int row, bool ticked) {
    // Out of range or unchanged does nothing, which keeps the count and total from counting a row
    // twice.
    if (row < 0 || std::size_t(row) >= ticked_.size() || isTicked(row) == ticked)
        return;
    const store::Money amount = amountOf(row); // first, so a failed read leaves the tick as it was
    ticked_[std::size_t(row)] = ticked;
    tickedCount_ += ticked ? 1 : -1;
    // Example: with a total of 150.00, unticking a row of 50.00 leaves 100.00.
    total_ += ticked ? amount : -amount;
    emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
    emit tickedTotalChanged();
}

void TickableEntries::tickAll(bool ticked) {
    std::fill(ticked_.begin(), ticked_.end(), char(ticked));
    tickedCount_ = ticked ? int(ticked_.size()) : 0;
    // The database sums the whole result at once.
    total_ = ticked ? source_.sum(QStringLiteral("金额")) : store::Money();
    if (!ticked_.empty())
        emit dataChanged(index(0, 0), index(int(ticked_.size()) - 1, 0), {Qt::CheckStateRole});
    emit tickedTotalChanged();
}

std::vector<int> TickableEntries::tickedRows() const {
    std::vector<int> rows;
    rows.reserve(std::size_t(tickedCount_));
    for (std::size_t row = 0; row < ticked_.size(); ++row)
        if (ticked_[row])
            rows.push_back(int(row));
    return rows;
}

QString TickableEntries::text(int row, const QString& field) const {
    const QVariant value = source_.value(row, field);
    if (value.metaType() == QMetaType::fromType<store::Money>())
        return value.value<store::Money>().toDisplayString();
    return source_.text(row, field).trimmed();
}

int TickableEntries::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(ticked_.size());
}

int TickableEntries::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(fields_.size());
}

void TickableEntries::reportLater(const QString& message) const {
    // Painting asks for every visible cell: one message for the failure, shown once the painting is over.
    if (std::exchange(errorReported_, true))
        return;
    QMetaObject::invokeMethod(
        const_cast<TickableEntries*>(this), [message] { ui::showError(message); }, Qt::QueuedConnection);
}

QVariant TickableEntries::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        try {
            // The column picks its field by name from fields_.
            return text(index.row(), fields_[index.column()]);
        } catch (const store::UserError& error) {
            reportLater(error.message());
            return {};
        }
    }
    if (role == Qt::CheckStateRole && index.column() == 0)
        return isTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool TickableEntries::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    bool ticked = false;
    ui::guarded([&] {
        setTicked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
        // Set only once setTicked has returned, so a failed amount read makes setData report
        // false.
        ticked = true;
    });
    return ticked;
}

Qt::ItemFlags TickableEntries::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the first column carries the check box.
    if (index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant TickableEntries::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < fields_.size())
        return fields_[section];
    return {};
}

} // namespace ledger
