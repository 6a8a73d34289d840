#pragma once

#include "store/Money.h"
#include "store/PackedRows.h"
#include "store/Statement.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace store {

class Connection;

struct SortKey {
    QString field;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool operator==(const SortKey&) const = default;
};

// A grid query: the result of one statement, shown by a grid. It stays fast at any size: the row count and
// the sums of the amount columns come from the database over the whole result, rows are read in pages
// only when a view asks for them, and a sort re-runs the statement in the chosen order. A query told its
// table keeps each row's key hidden, so "the current row" can be deleted.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The exact value of a cell: Money for the amount columns, otherwise the stored value.
    static constexpr int ValueRole = Qt::UserRole;
    static constexpr int rowsPerPage = 256;

    explicit QueryModel(Connection& connection, QObject* parent = nullptr);
    ~QueryModel() override;

    // The table every row of this query's statements comes from, one table row per result row: rows then
    // carry the table row's key, so they can be deleted and sorted by key. Set once by the query's owner.
    void setRowTable(const QString& table) { rowTable_ = table; }
    // A new statement also drops the sort order chosen for the last one.
    void setSql(const Statement& statement);
    const Statement& sql() const { return statement_; }
    // Runs the statement it holds, in the sort order chosen for it; a failure leaves the query closed.
    void open();
    void close();
    // Runs this statement instead, in its own order.
    void open(const Statement& statement);
    // Runs this statement, its footer figures read from `figures`: a cheaper statement giving one row, the
    // row count first and then, for each amount column of the result, its sum under the column's name.
    void open(const Statement& statement, const Statement& figures);
    // Re-runs the last statement with its values.
    void requery() { open(); }
    bool isOpen() const { return open_; }
    // Runs the statement again where the user is, after another seat changed the ledger: same order, and
    // views keep their row and place (aboutToRefresh() lets them note it; isRefreshing() holds meanwhile).
    // A failure to read leaves the query closed and is passed on.
    void refresh();
    bool isRefreshing() const { return refreshing_; }
    // For a statement reading a table its owner fills (a temporary one): fills it again before a refresh.
    void setRefill(std::function<void()> refill) { refill_ = std::move(refill); }

    const QStringList& fieldNames() const { return fields_; }
    int fieldIndex(const QString& field) const { return int(fields_.indexOf(field)); }

    // A cell by row and field name; throws DbError for a row or field that does not exist.
    QVariant value(int row, const QString& field) const;
    // As the grid shows it: amounts in their plain decimal form, NULL as "".
    QString text(int row, const QString& field) const;

    // Sum of an amount column over the whole result (zero for an empty or closed query).
    Money sum(const QString& field) const;

    // Re-runs the statement ordered by these fields; an empty list restores the statement's own order.
    void sortBy(const QList<SortKey>& keys);
    const QList<SortKey>& sortKeys() const { return sortKeys_; }

    bool rowsCanBeDeleted() const { return shape_.table.has_value(); }
    // The table row behind a result row, for a query told its table; none for a row no longer there.
    std::optional<qint64> rowKey(int row) const;
    // Where the table row `key` stands now, looked for in the rows around `near`; -1 when not found there.
    int rowOfKey(qint64 key, int near) const;

    // Deletes the row from its table, in the running transaction if there is one, logged and under the period lock;
    // once that commits the row leaves the result and the sums follow. Throws RecordGone when the row had already
    // left its table, PeriodLocked when it is dated in the closed period.
    void deleteRow(int row);

    // Every row in the current order, read straight from the database without being kept, in batches of up to
    // PackedRows::rowsPerBatch rows with the cells of `fields` (field indexes; one out of range gives empty cells); for
    // exports, which turn the batches into values on another thread.
    void forEachBatch(const QList<int>& fields, const std::function<void(PackedRows&& rows)>& visit) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void aboutToRefresh();

private:
    // What the statement allows, worked out once per statement.
    struct Shape {
        QString sql;          // the statement as the engine runs it
        QString unorderedSql; // without its own trailing ORDER BY, for the footer figures
        QVariantList bindings;
        std::optional<QString> table; // set when rows carry their row key
        QString rowidSql;             // the statement selecting the row key first
        QString unorderedRowidSql;
        QString reversedRowidSql; // the same rows last to first; empty when the order cannot be reversed
        bool hasLimit = false;
    };
    struct Page {
        std::vector<QVariant> cells;
        std::vector<qint64> rowids;
        int rows = 0;
        quint64 lastUse = 0;
    };

    Shape shapeOf(const Statement& statement) const;
    QString orderedSql() const;
    // Whether a title click orders this field in Chinese order: a column of text other than dates and times.
    bool ordersInChinese(const QString& field) const;
    void addMissingSortKeys() const;
    // The result of `sql` as qandrel_rows, with the sort keys of the fields ordered in Chinese joined to it.
    QString sortedRows(const QString& sql) const;
    QString orderClause(bool withRowid) const;
    const Page& page(int pageIndex) const;
    Page loadPage(int pageIndex) const;
    std::vector<bool> moneyColumns() const;
    QVariant cell(int row, int column) const;
    // The row's rowid, or none when the row is gone from its reloaded page.
    std::optional<qint64> rowidAt(int row) const;
    void computeFooterFigures();
    void dropRow(int row, qint64 rowid, const std::map<QString, Money>& removed);

    Connection& connection_;
    QString rowTable_;
    Statement statement_;
    std::optional<Statement> footerStatement_;
    Shape shape_;
    bool open_ = false;
    bool runAgainWhenOpened_ = false;
    bool refreshing_ = false;
    std::function<void()> refill_;
    QStringList fields_;
    QList<SortKey> sortKeys_;
    // Per sort key: ordered by the Chinese sort keys of its values.
    std::vector<bool> chinese_;
    int rowCount_ = 0;
    std::map<QString, Money> sums_;
    // Rowids in the chosen sort order; empty while the statement's own order applies.
    std::vector<qint64> sortedRowids_;
    mutable std::map<int, Page> pages_;
    mutable quint64 useCounter_ = 0;
};

} // namespace store
