/*
 * Runs ad-hoc queries and sets up the data module on one connection. Query::open empties the last
 * result, runs the statement through runKept and copies every row into memory, telling the cursor
 * for each column whether it is an amount. eof, next and the typed getters then walk that copy by
 * field name. TDM1's constructor gives most grid queries their row table and closes both ad-hoc
 * queries when the connection closes.
 */
#include "store/TDM1.h"

namespace store {

TDM1 DM1;

// Only the suffix counts: 金额合计 ends in 合计, so it is read as a plain value.
bool isMoneyColumn(const QString& fieldName) {
    // 金额, 支出金额 and computed amounts such as 未结金额.
    return fieldName.endsWith(QStringLiteral("金额"));
}

void Query::close() {
    fields_.clear();
    rows_.clear();
    // rowsAffected_ is left alone, so it still holds the count of the last execSql.
    current_ = 0;
    open_ = false;
}

void Query::setSql(const Statement& statement) {
    statement_ = statement;
}

void Query::open() {
    close();
    // Read to its end here, so the statement is kept for the next time.
    Cursor* const cursor = &connection_.runKept(statement_);
    std::vector<bool> money;
    for (int i = 0; i < cursor->columnCount(); ++i) {
        fields_ << cursor->columnName(i);
        money.push_back(isMoneyColumn(fields_.last()));
    }
    // If reading a row throws part-way, open_ stays false, so eof() is true and field() throws.
    while (cursor->next()) {
        QVariantList row;
        row.reserve(fields_.size());
        for (int i = 0; i < fields_.size(); ++i)
            row << cursor->value(i, money[std::size_t(i)]);
        rows_.push_back(std::move(row));
    }
    open_ = true;
}

void Query::execSql() {
    // Clears any select rows first, so after an insert eof() is true.
    close();
    rowsAffected_ = connection_.runKept(statement_).rowsAffected();
}

QStringList Query::values(const Statement& statement, const QString& field) {
    setSql(statement);
    open();
    QStringList result;
    // With no rows the field name is never checked, and the list comes back empty.
    for (; !eof(); next())
        result << text(field);
    close();
    return result;
}

bool Query::eof() const {
    return !open_ || current_ >= rows_.size();
}

void Query::next() {
    if (!eof())
        ++current_;
}

QVariant Query::field(const QString& name) const {
    if (eof())
        throw DbError(QStringLiteral("没有当前记录，无法读取字段 %1").arg(name));
    // With two columns of one name, indexOf finds the first.
    const qsizetype index = fields_.indexOf(name);
    if (index < 0)
        throw DbError(QStringLiteral("查询结果中没有字段 %1").arg(name));
    return rows_[current_][index];
}

QString Query::text(const QString& name) const {
    const QVariant value = field(name);
    if (value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toString();
    return value.toString();
}

Money Query::money(const QString& name) const {
    const QVariant value = field(name);
    // NULL, or a column not read as an amount, gives zero instead of throwing.
    return value.metaType() == QMetaType::fromType<Money>() ? value.value<Money>() : Money::fromUnits(0);
}

qint64 Query::integer(const QString& name) const {
    return field(name).toLongLong();
}

bool Query::flag(const QString& name) const {
    return field(name).toLongLong() != 0;
}

TDM1::TDM1() {
    // What each grid query shows, row by row, where its rows can be deleted or sorted by their key.
    const std::pair<QueryModel*, const char*> rowTables[] = {
        {&ADOQuery2, "应付款"},         {&ADOQuery3, "商家"},      {&ADOQuery4, "应收款还款记录"},
        {&ADOQuery5, "应收款还款记录"}, {&ADOQuery6, "应收款"},    {&ADOQuery7, "应付款"},
        {&ADOQuery8, "应收款"},         {&ADOQuery9, "应付款"},    {&ADOQuery10, "应收款"},
        {&ADOQuery11, "分店名称"},      {&ADOQuery12, "银行账户"}, {&ADOQuery14, "应收款还款记录"},
        {&ADOQuery15, "日常支出记录"},
    };
    for (const auto& [query, table] : rowTables)
        query->setRowTable(QString::fromUtf8(table));
    // The shared ad-hoc queries let go of the file with everyone else; grid queries listen themselves.
    QObject::connect(&ADOConnection1, &Connection::closing, &ADOConnection1, [this] {
        ADOall.close();
        ADO123.close();
    });
}

} // namespace store
