#include "store/TDM1.h"

#include "store/Schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace store {

TDM1 DM1;

namespace {
const QString connectionName = QStringLiteral("ADOConnection1");

void exec(QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw DbError(query.lastError().text());
}
} // namespace

void Connection::open(const QString& path) {
    close();
    const bool existed = QFileInfo::exists(path);
    if (!existed)
        QDir().mkpath(QFileInfo(path).absolutePath());
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db_.setDatabaseName(path);
    try {
        if (!db_.open())
            throw DbError(db_.lastError().text());
        exec(db_, QStringLiteral("pragma journal_mode=DELETE"));
        exec(db_, QStringLiteral("pragma synchronous=EXTRA"));
        // Deleted rows (an old plain-text password, a deleted booking) leave no trace in the file.
        exec(db_, QStringLiteral("pragma secure_delete=ON"));
        if (!existed)
            Schema::create(db_);
        else if (!Schema::isLedger(db_))
            throw DbError(QStringLiteral("%1 不是账务数据库文件").arg(QDir::toNativeSeparators(path)));
    } catch (...) {
        close();
        throw;
    }
}

void Connection::close() {
    if (!db_.isValid())
        return;
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
}

bool Connection::isOpen() const {
    return db_.isValid() && db_.isOpen();
}

QString Connection::path() const {
    return db_.databaseName();
}

void Connection::beginTrans() {
    if (!db_.transaction())
        throw DbError(db_.lastError().text());
}

void Connection::commitTrans() {
    if (!db_.commit())
        throw DbError(db_.lastError().text());
}

void Connection::rollbackTrans() {
    db_.rollback();
}

sqlite3* Connection::handle() const {
    const QVariant handle = db_.driver()->handle();
    return handle.isValid() ? *static_cast<sqlite3* const*>(handle.data()) : nullptr;
}

QStringList Connection::columnsOf(const QString& table) {
    QStringList names;
    const QSqlRecord record = db_.record(table);
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

bool isMoneyColumn(const QString& fieldName) {
    return fieldName == QStringLiteral("金额") || fieldName == QStringLiteral("支出金额");
}

void Query::close() {
    query_.finish();
    query_ = QSqlQuery();
    open_ = false;
}

void Query::setSql(const Statement& statement) {
    statement_ = statement;
}

void Query::run() {
    close();
    query_ = QSqlQuery(connection_.database());
    query_.setForwardOnly(true);
    const QString sql = statement_.sqliteText();
    if (!query_.prepare(sql))
        throw DbError(query_.lastError().text());
    for (const QVariant& value : statement_.bindings())
        query_.addBindValue(value);
    if (!query_.exec())
        throw DbError(query_.lastError().text());
}

void Query::open() {
    run();
    open_ = true;
    query_.next();
}

void Query::execSql() {
    run();
}

QStringList Query::values(const Statement& statement, const QString& field) {
    close();
    setSql(statement);
    open();
    QStringList result;
    for (; !eof(); next())
        result << text(field);
    return result;
}

int Query::rowsAffected() const {
    return query_.numRowsAffected();
}

bool Query::eof() const {
    return !open_ || !query_.isValid();
}

void Query::next() {
    if (!eof())
        query_.next();
}

QVariant Query::field(const QString& name) const {
    if (eof())
        throw DbError(QStringLiteral("没有当前记录，无法读取字段 %1").arg(name));
    const int index = query_.record().indexOf(name);
    if (index < 0)
        throw DbError(QStringLiteral("查询结果中没有字段 %1").arg(name));
    const QVariant value = query_.value(index);
    if (isMoneyColumn(name) && !value.isNull())
        return QVariant::fromValue(Money::fromUnits(value.toLongLong()));
    return value;
}

QString Query::text(const QString& name) const {
    const QVariant value = field(name);
    if (value.isNull())
        return {};
    if (value.canConvert<Money>() && value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toString();
    return value.toString();
}

Money Query::money(const QString& name) const {
    const QVariant value = field(name);
    return value.metaType() == QMetaType::fromType<Money>() ? value.value<Money>() : Money::fromUnits(0);
}

qint64 Query::integer(const QString& name) const {
    return field(name).toLongLong();
}

bool Query::flag(const QString& name) const {
    return field(name).toLongLong() != 0;
}

void TDM1::close() {
    ADOall.close();
    ADO123.close();
    for (QueryModel* query :
         {&ADOQuery1, &ADOQuery2, &ADOQuery3, &ADOQuery4, &ADOQuery5, &ADOQuery6, &ADOQuery7, &ADOQuery8, &ADOQuery9,
          &ADOQuery10, &ADOQuery11, &ADOQuery12, &ADOQuery13, &ADOQuery14, &ADOQuery15})
        query->close();
    ADOConnection1.close();
}

void TDM1::transaction(const std::function<void()>& work) {
    ADOConnection1.beginTrans();
    try {
        work();
    } catch (...) {
        ADOConnection1.rollbackTrans();
        throw;
    }
    ADOConnection1.commitTrans();
}

} // namespace store
