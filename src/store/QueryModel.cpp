#include "store/QueryModel.h"

#include "store/DbError.h"
#include "store/ErrorText.h"
#include "store/OperationLog.h"
#include "store/SortKeys.h"
#include "store/SqlTokens.h"
#include "store/TDM1.h"

#include <QScopeGuard>
#include <algorithm>
#include <unordered_map>
#include <utility>

namespace store {

namespace {

const QString rowidColumn = QStringLiteral("qandrel_rowid");
constexpr std::size_t pagesKept = 64;

QString quoted(const QString& identifier) {
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

QueryModel::QueryModel(Connection& connection, QObject* parent)
    : QAbstractTableModel(parent)
    , connection_(connection) {
    // When the ledger file is closed the grid empties; when it is open again, what was shown runs again (or
    // stays empty when it can no longer run, say on a ledger restored without those rows).
    connect(&connection_, &Connection::closing, this, [this] {
        runAgainWhenOpened_ = open_;
        close();
    });
    connect(&connection_, &Connection::opened, this, [this] {
        if (!std::exchange(runAgainWhenOpened_, false))
            return;
        try {
            open();
        } catch (const DbError&) {
        }
    });
    connect(&connection_, &Connection::changedElsewhere, this, [this] {
        if (!open_)
            return;
        try {
            refresh();
        } catch (const DbError&) {
            // The list stays empty; the seat's next command meets the same cause and reports it.
        }
    });
}

void QueryModel::refresh() {
    if (!open_)
        return;
    emit aboutToRefresh();
    refreshing_ = true;
    const auto done = qScopeGuard([this] { refreshing_ = false; });
    if (refill_)
        refill_();
    open();
}

QueryModel::~QueryModel() = default;

QueryModel::Shape QueryModel::shapeOf(const Statement& statement) const {
    Shape shape;
    shape.sql = statement.textFor(connection_.dialect()).trimmed();
    if (shape.sql.endsWith(u';'))
        shape.sql.chop(1);
    shape.bindings = statement.bindings();
    const QList<sql::Token> tokens = sql::tokenize(shape.sql);

    // The footer figures do not need the statement's order, and sorting a large result only to count it
    // would cost the most of all.
    qsizetype order = -1;
    bool limitAfterOrder = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].depth != 0)
            continue;
        if (tokens[i].is(u"order")) {
            const qsizetype by = sql::nextSignificant(tokens, i + 1);
            if (by >= 0 && tokens[by].is(u"by")) {
                order = i;
                limitAfterOrder = false;
            }
        } else if (tokens[i].is(u"limit")) {
            shape.hasLimit = true;
            limitAfterOrder = order >= 0;
        }
    }
    const bool hasOrder = order >= 0;
    const bool orderHoldsValues =
        hasOrder && std::any_of(tokens.cbegin() + order, tokens.cend(),
                                [](const sql::Token& token) { return token.kind == sql::TokenKind::Placeholder; });
    const bool plainOrder = hasOrder && !orderHoldsValues && !limitAfterOrder;
    shape.unorderedSql = plainOrder ? shape.sql.left(tokens[order].at).trimmed() : shape.sql;

    // Rows carry their table row's key only where the owner said which table they come from.
    const qsizetype select = sql::nextSignificant(tokens, 0);
    if (rowTable_.isEmpty() || select != 0 || !tokens[select].is(u"select"))
        return shape;
    shape.table = rowTable_;
    const QString key = connection_.rowKey();
    const QString keyColumn = QStringLiteral("select %1 as %2,").arg(key, quoted(rowidColumn));
    const qsizetype selected = tokens[select].text.size();
    shape.rowidSql = keyColumn + shape.sql.mid(selected);
    shape.unorderedRowidSql = keyColumn + shape.unorderedSql.mid(selected);

    // With the row key as the last key the order is total, so the rows near the end can be read backwards from
    // the end instead of skipping over all rows before them.
    if (shape.hasLimit || (hasOrder && !plainOrder))
        return shape;
    QStringList forward;
    QStringList reverse;
    if (hasOrder) {
        // The terms of the order, each as its significant tokens.
        QList<QList<sql::Token>> terms(1);
        for (qsizetype i = sql::nextSignificant(tokens, order + 1) + 1; i < tokens.size(); ++i) {
            const sql::Token& token = tokens[i];
            // A collation or a row lock is more than this reversal knows.
            if (token.is(u"collate") || (token.depth == 0 && (token.is(u"for") || token.is(u"offset"))))
                return shape;
            if (token.depth == 0 && token.isSymbol(u","))
                terms.append(QList<sql::Token>());
            else if (token.significant())
                terms.last().append(token);
        }
        for (QList<sql::Token>& term : terms) {
            QString nulls;
            if (term.size() >= 2 && term[term.size() - 2].is(u"nulls") &&
                (term.last().is(u"first") || term.last().is(u"last"))) {
                nulls = term.last().text.toLower();
                term.resize(term.size() - 2);
            }
            bool descending = false;
            if (!term.isEmpty() && (term.last().is(u"asc") || term.last().is(u"desc"))) {
                descending = term.last().is(u"desc");
                term.removeLast();
            }
            if (term.isEmpty())
                return shape;
            const QString expression =
                shape.sql.mid(term.first().at, term.last().at + term.last().text.size() - term.first().at);
            // Where NULL goes, when the statement says it, turns round with the order.
            const QString nullsForward = nulls.isEmpty() ? QString() : QStringLiteral(" nulls ") + nulls;
            const QString nullsReverse = nulls.isEmpty()
                                             ? QString()
                                             : (nulls == QLatin1String("first") ? QStringLiteral(" nulls last")
                                                                                : QStringLiteral(" nulls first"));
            forward << expression + (descending ? QStringLiteral(" desc") : QString()) + nullsForward;
            reverse << expression + (descending ? QString() : QStringLiteral(" desc")) + nullsReverse;
        }
    }
    forward << key;
    reverse << key + QStringLiteral(" desc");
    shape.rowidSql = shape.unorderedRowidSql + QStringLiteral(" order by ") + forward.join(u',');
    shape.reversedRowidSql = shape.unorderedRowidSql + QStringLiteral(" order by ") + reverse.join(u',');
    return shape;
}

void QueryModel::setSql(const Statement& statement) {
    statement_ = statement;
    footerStatement_.reset();
    sortKeys_.clear();
}

void QueryModel::open(const Statement& statement) {
    setSql(statement);
    open();
}

void QueryModel::open(const Statement& statement, const Statement& figures) {
    setSql(statement);
    footerStatement_ = figures;
    open();
}

void QueryModel::close() {
    beginResetModel();
    open_ = false;
    shape_ = {};
    fields_.clear();
    rowCount_ = 0;
    sums_.clear();
    sortedRowids_.clear();
    pages_.clear();
    endResetModel();
}

void QueryModel::open() {
    close();
    beginResetModel();
    try {
        shape_ = shapeOf(statement_);
        fields_ = connection_.columnNames(shape_.sql, shape_.bindings);
        if (std::any_of(sortKeys_.cbegin(), sortKeys_.cend(),
                        [this](const SortKey& key) { return !fields_.contains(key.field); }))
            sortKeys_.clear();
        computeFooterFigures();
        chinese_.clear();
        for (const SortKey& key : std::as_const(sortKeys_))
            chinese_.push_back(ordersInChinese(key.field));
        addMissingSortKeys();
        if (!sortKeys_.isEmpty() && shape_.table) {
            const auto ordered =
                connection_.run(QStringLiteral("select qandrel_rows.%1 from %2 order by %3")
                                    .arg(quoted(rowidColumn), sortedRows(shape_.unorderedRowidSql), orderClause(true)),
                                shape_.bindings);
            sortedRowids_.reserve(std::size_t(rowCount_));
            while (ordered->next())
                sortedRowids_.push_back(ordered->integer(0));
            rowCount_ = int(sortedRowids_.size());
        }
        open_ = true;
    } catch (...) {
        shape_ = {};
        fields_.clear();
        rowCount_ = 0;
        sums_.clear();
        sortedRowids_.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

void QueryModel::computeFooterFigures() {
    QStringList figures{QStringLiteral("count(*)")};
    QStringList summed;
    for (const QString& field : std::as_const(fields_)) {
        if (isMoneyColumn(field) && !summed.contains(field)) {
            summed << field;
            figures << QStringLiteral("sum(%1)").arg(quoted(field));
        }
    }
    const auto footer =
        footerStatement_
            ? connection_.run(footerStatement_->textFor(connection_.dialect()), footerStatement_->bindings())
            : connection_.run(
                  QStringLiteral("select %1 from (%2) as qandrel_rows").arg(figures.join(u','), shape_.unorderedSql),
                  shape_.bindings);
    if (!footer->next())
        throw DbError(QStringLiteral("数据库没有给出合计"));
    rowCount_ = int(footer->integer(0));
    for (int i = 0; i < summed.size(); ++i) {
        int column = i + 1;
        if (footerStatement_) {
            column = 1;
            while (column < footer->columnCount() && footer->columnName(column) != summed[i])
                ++column;
            if (column == footer->columnCount())
                throw DbError(QStringLiteral("合计中没有字段 %1").arg(summed[i]));
        }
        const QVariant total = footer->value(column, true);
        sums_[summed[i]] = total.isNull() ? Money() : total.value<Money>();
    }
}

bool QueryModel::ordersInChinese(const QString& field) const {
    // Dates and times are ISO text, whose plain order is their Chinese one too, and an index may serve it.
    if (isMoneyColumn(field) || field.endsWith(QStringLiteral("日期")) || field.endsWith(QStringLiteral("时间")))
        return false;
    // Told by a value rather than by declarations, which SQLite lacks for computed columns: both engines agree.
    const auto probe =
        connection_.run(QStringLiteral("select %1 from (%2) as qandrel_rows where %1 is not null limit 1")
                            .arg(quoted(field), shape_.unorderedSql),
                        shape_.bindings);
    return probe->next() && probe->value(0, false).typeId() == QMetaType::QString;
}

void QueryModel::addMissingSortKeys() const {
    for (qsizetype i = 0; i < sortKeys_.size(); ++i)
        if (chinese_[std::size_t(i)])
            SortKeys::addMissing(connection_, shape_.unorderedSql, shape_.bindings, sortKeys_[i].field);
}

QString QueryModel::sortedRows(const QString& sql) const {
    QString rows = QStringLiteral("(%1) as qandrel_rows").arg(sql);
    for (qsizetype i = 0; i < sortKeys_.size(); ++i)
        if (chinese_[std::size_t(i)])
            rows += SortKeys::joined(QStringLiteral("qandrel_key%1").arg(i),
                                     QStringLiteral("qandrel_rows.") + quoted(sortKeys_[i].field));
    return rows;
}

QString QueryModel::orderClause(bool withRowid) const {
    QStringList terms;
    // NULL comes first in ascending order on both engines, as SQLite has it.
    const bool server = connection_.isServer();
    for (qsizetype i = 0; i < sortKeys_.size(); ++i) {
        const SortKey& key = sortKeys_[i];
        const QString term = chinese_[std::size_t(i)] ? QStringLiteral("qandrel_key%1.sort_key").arg(i)
                                                      : QStringLiteral("qandrel_rows.") + quoted(key.field);
        terms << term + (key.order == Qt::AscendingOrder
                             ? (server ? QStringLiteral(" asc nulls first") : QStringLiteral(" asc"))
                             : (server ? QStringLiteral(" desc nulls last") : QStringLiteral(" desc")));
    }
    // Rows of equal keys keep one fixed order, so every page and every export agree. The plus keeps SQLite from
    // reading the whole table through a non-covering index for the sake of this last term: three times slower.
    if (withRowid)
        terms << QStringLiteral("+qandrel_rows.") + quoted(rowidColumn);
    return terms.join(u',');
}

QString QueryModel::orderedSql() const {
    if (sortKeys_.isEmpty())
        return shape_.table ? shape_.rowidSql : shape_.sql;
    const QString sql = shape_.table ? shape_.unorderedRowidSql : shape_.sql;
    return QStringLiteral("select qandrel_rows.* from %1 order by %2")
        .arg(sortedRows(sql), orderClause(shape_.table.has_value()));
}

std::vector<bool> QueryModel::moneyColumns() const {
    std::vector<bool> money;
    for (const QString& field : fields_)
        money.push_back(isMoneyColumn(field));
    return money;
}

QueryModel::Page QueryModel::loadPage(int pageIndex) const {
    Page page;
    const int first = pageIndex * rowsPerPage;
    const int count = std::min(rowsPerPage, rowCount_ - first);
    const int fieldCount = int(fields_.size());
    const int offset = shape_.table ? 1 : 0;
    const std::vector<bool> money = moneyColumns();
    page.cells.reserve(std::size_t(count * fieldCount));
    auto readRow = [&](const Cursor& from) {
        page.rowids.push_back(shape_.table ? from.integer(0) : 0);
        for (int c = 0; c < fieldCount; ++c)
            page.cells.push_back(from.value(c + offset, money[std::size_t(c)]));
        ++page.rows;
    };

    if (!sortedRowids_.empty()) {
        // The page's rows by their keys in one statement (one trip to a server); always as many keys as a page holds,
        // the last page's repeated, so the statement is prepared once.
        static const QString places = QStringList(rowsPerPage, QStringLiteral("?")).join(u',');
        Cursor& lookup = connection_.prepareKept(QStringLiteral("select * from (%1) as qandrel_rows where %2 in (%3)")
                                                     .arg(shape_.unorderedRowidSql, quoted(rowidColumn), places));
        QVariantList bindings = shape_.bindings;
        for (int i = 0; i < rowsPerPage; ++i)
            bindings << qlonglong(sortedRowids_[std::size_t(first + std::min(i, count - 1))]);
        lookup.run(bindings);
        std::unordered_map<qint64, std::vector<QVariant>> found;
        while (lookup.next()) {
            std::vector<QVariant>& cells = found[lookup.integer(0)];
            for (int c = 0; c < fieldCount; ++c)
                cells.push_back(lookup.value(c + offset, money[std::size_t(c)]));
        }
        for (int row = first; row < first + count; ++row) {
            const qint64 key = sortedRowids_[std::size_t(row)];
            page.rowids.push_back(key);
            const auto cells = found.find(key);
            // A row deleted behind our back: an empty row keeps the positions right.
            if (cells == found.end())
                page.cells.insert(page.cells.end(), std::size_t(fieldCount), QVariant());
            else
                page.cells.insert(page.cells.end(), cells->second.begin(), cells->second.end());
            ++page.rows;
        }
        return page;
    }
    QVariantList bindings = shape_.bindings;
    if (sortKeys_.isEmpty() && !shape_.reversedRowidSql.isEmpty() && first > rowCount_ / 2) {
        bindings << count << rowCount_ - first - count;
        const auto backwards = connection_.run(shape_.reversedRowidSql + QStringLiteral(" limit ? offset ?"), bindings);
        Page reversed;
        while (backwards->next()) {
            reversed.rowids.push_back(backwards->integer(0));
            for (int c = 0; c < fieldCount; ++c)
                reversed.cells.push_back(backwards->value(c + offset, money[std::size_t(c)]));
            ++reversed.rows;
        }
        for (int r = reversed.rows - 1; r >= 0; --r) {
            page.rowids.push_back(reversed.rowids[std::size_t(r)]);
            const auto rowCells = reversed.cells.begin() + std::ptrdiff_t(r) * fieldCount;
            page.cells.insert(page.cells.end(), rowCells, rowCells + fieldCount);
        }
        page.rows = reversed.rows;
        return page;
    }
    bindings << count << first;
    // Appended directly, the limit lets SQLite skip rows along an index without reading them.
    const QString sql = shape_.hasLimit
                            ? QStringLiteral("select * from (%1) as qandrel_rows limit ? offset ?").arg(orderedSql())
                            : orderedSql() + QStringLiteral(" limit ? offset ?");
    const auto rows = connection_.run(sql, bindings);
    while (rows->next())
        readRow(*rows);
    return page;
}

const QueryModel::Page& QueryModel::page(int pageIndex) const {
    auto found = pages_.find(pageIndex);
    if (found == pages_.end()) {
        if (pages_.size() >= pagesKept) {
            auto oldest = pages_.begin();
            for (auto it = pages_.begin(); it != pages_.end(); ++it)
                if (it->second.lastUse < oldest->second.lastUse)
                    oldest = it;
            pages_.erase(oldest);
        }
        found = pages_.emplace(pageIndex, loadPage(pageIndex)).first;
    }
    found->second.lastUse = ++useCounter_;
    return found->second;
}

QVariant QueryModel::cell(int row, int column) const {
    const Page& p = page(row / rowsPerPage);
    const int inPage = row % rowsPerPage;
    if (inPage >= p.rows)
        return {};
    return p.cells[std::size_t(inPage * fields_.size() + column)];
}

QVariant QueryModel::value(int row, const QString& field) const {
    const int column = fieldIndex(field);
    if (!open_ || row < 0 || row >= rowCount_)
        throw DbError(QStringLiteral("没有当前记录，无法读取字段 %1").arg(field));
    if (column < 0)
        throw DbError(QStringLiteral("查询结果中没有字段 %1").arg(field));
    return cell(row, column);
}

QString QueryModel::text(int row, const QString& field) const {
    const QVariant v = value(row, field);
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString();
    return v.toString();
}

Money QueryModel::sum(const QString& field) const {
    const auto found = sums_.find(field);
    return found == sums_.end() ? Money() : found->second;
}

void QueryModel::sortBy(const QList<SortKey>& keys) {
    for (const SortKey& key : keys)
        if (!fields_.contains(key.field))
            throw DbError(QStringLiteral("查询结果中没有字段 %1").arg(key.field));
    const QList<SortKey> previous = sortKeys_;
    sortKeys_ = keys;
    try {
        open();
    } catch (...) {
        sortKeys_ = previous;
        throw;
    }
}

void QueryModel::deleteRow(int row) {
    if (!open_ || row < 0 || row >= rowCount_)
        throw DbError(QStringLiteral("没有当前记录，无法删除"));
    if (!shape_.table)
        throw DbError(QStringLiteral("这个查询结果中的记录不能直接删除"));
    const std::optional<qint64> rowid = rowidAt(row);
    if (!rowid)
        throw DbError(QStringLiteral("没有当前记录，无法删除"));
    const Page& p = page(row / rowsPerPage);
    const int inPage = row % rowsPerPage;
    std::map<QString, Money> removed;
    for (const auto& entry : sums_) {
        const QVariant amount = p.cells[std::size_t(inPage * fields_.size() + fieldIndex(entry.first))];
        if (!amount.isNull())
            removed[entry.first] = amount.value<Money>();
    }
    // The row leaves the grid only once the delete is committed, also when it is part of a larger operation.
    const auto remove = [&] {
        // Logged, and refused for a row of the closed period, as every write is.
        const qint64 deleted =
            writeLogged(connection_, Statement(QStringLiteral("delete from %1 where rowid={key}").arg(*shape_.table))
                                         .deletes(*shape_.table)
                                         .integer(QStringLiteral("key"), *rowid));
        // Deleted behind the grid's back: whatever the operation did before is rolled back with it.
        if (deleted == 0)
            throw RecordGone();
        connection_.afterCommit([this, row, rowid = *rowid, removed] { dropRow(row, rowid, removed); });
    };
    // Within a larger operation it needs no savepoint of its own: a failure undoes that whole operation.
    if (connection_.inTransaction())
        remove();
    else
        connection_.transaction(remove);
}

std::optional<qint64> QueryModel::rowKey(int row) const {
    if (!shape_.table || row < 0 || row >= rowCount_)
        return std::nullopt;
    return rowidAt(row);
}

int QueryModel::rowOfKey(qint64 key, int near) const {
    if (!shape_.table || rowCount_ == 0)
        return -1;
    if (!sortedRowids_.empty()) {
        const auto found = std::find(sortedRowids_.cbegin(), sortedRowids_.cend(), key);
        return found == sortedRowids_.cend() ? -1 : int(found - sortedRowids_.cbegin());
    }
    // Rows added or removed by another seat move a row by a few places, not by pages.
    const int pageCount = (rowCount_ + rowsPerPage - 1) / rowsPerPage;
    const int nearPage = std::clamp(near, 0, rowCount_ - 1) / rowsPerPage;
    for (int pageIndex : {nearPage, nearPage - 1, nearPage + 1}) {
        if (pageIndex < 0 || pageIndex >= pageCount)
            continue;
        const Page& p = page(pageIndex);
        const auto found = std::find(p.rowids.cbegin(), p.rowids.cbegin() + p.rows, key);
        if (found != p.rowids.cbegin() + p.rows)
            return pageIndex * rowsPerPage + int(found - p.rowids.cbegin());
    }
    return -1;
}

std::optional<qint64> QueryModel::rowidAt(int row) const {
    const Page& p = page(row / rowsPerPage);
    const int inPage = row % rowsPerPage;
    // Rows deleted behind the grid's back leave a reloaded page shorter than the count it was shown with.
    if (inPage >= p.rows)
        return std::nullopt;
    return p.rowids[std::size_t(inPage)];
}

void QueryModel::dropRow(int row, qint64 rowid, const std::map<QString, Money>& removed) {
    // Anything else that changed the grid meanwhile makes it read the result afresh instead.
    if (!open_ || row >= rowCount_ || rowidAt(row) != rowid) {
        if (open_)
            requery();
        return;
    }
    beginRemoveRows({}, row, row);
    --rowCount_;
    for (const auto& [field, amount] : removed)
        sums_[field] = sums_[field] - amount;
    if (!sortedRowids_.empty())
        sortedRowids_.erase(sortedRowids_.begin() + row);
    pages_.clear();
    endRemoveRows();
}

void QueryModel::forEachBatch(const QList<int>& fields, const std::function<void(PackedRows&& rows)>& visit) const {
    if (!open_)
        return;
    const int offset = shape_.table ? 1 : 0;
    const std::vector<bool> money = moneyColumns();
    // Values written since the sort need their keys too, or their rows would come first.
    addMissingSortKeys();
    const auto rows = connection_.stream(orderedSql(), shape_.bindings);
    auto emptyBatch = [&] { return PackedRows(int(fields.size())); };
    PackedRows batch = emptyBatch();
    while (rows->next()) {
        for (const int field : fields) {
            if (field < 0 || field >= fields_.size())
                batch.appendNull();
            else
                rows->appendTo(batch, field + offset, money[std::size_t(field)]);
        }
        batch.endRow();
        if (batch.rowCount() == PackedRows::rowsPerBatch)
            visit(std::exchange(batch, emptyBatch()));
    }
    if (batch.rowCount() > 0)
        visit(std::move(batch));
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rowCount_;
}

int QueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(fields_.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount_ || index.column() >= fields_.size())
        return {};
    if (role != Qt::DisplayRole && role != ValueRole)
        return {};
    QVariant v;
    try {
        v = cell(index.row(), index.column());
    } catch (const DbError&) {
        // A view asks while painting; a failing read shows an empty cell rather than crossing Qt's loop.
        return {};
    }
    if (role == Qt::DisplayRole && v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString();
    return v;
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < fields_.size() ? QVariant(fields_[section]) : QVariant();
    return section + 1;
}

} // namespace store
