#include "store/TDM1.h"

#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace store {

TDM1 DM1;

namespace {
const QString connectionName = QStringLiteral("ADOConnection1");

const QString creatorName = QStringLiteral("ADOConnection1-new");

// Builds a new ledger in a temporary file beside `path` and renames it into place when complete, so a start
// that is killed or runs out of disk leaves no half-made ledger behind to block the next start.
void createLedger(const QString& path) {
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), creatorName);
        db.setDatabaseName(building);
        try {
            if (!db.open())
                throw DbError(db.lastError().text());
            QSqlQuery(db).exec(QStringLiteral("pragma synchronous=EXTRA"));
            Schema::create(db);
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(creatorName);
            QFile::remove(building);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(creatorName);
    QFile::remove(path); // an empty leftover only; a real ledger never reaches here
    if (!QFile::rename(building, path)) {
        QFile::remove(building);
        throw DbError(QStringLiteral("无法创建账务数据库文件 %1").arg(QDir::toNativeSeparators(path)));
    }
}
} // namespace

void Connection::open(const QString& path) {
    close();
    const QFileInfo file(path);
    // An empty file holds nothing: a first start that was killed, or ran out of disk, before writing anything.
    if (!file.exists() || file.size() == 0) {
        QDir().mkpath(file.absolutePath());
        createLedger(path);
    }
    openFile(path);
    emit opened();
}

void Connection::openFile(const QString& path) {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db_.setDatabaseName(path);
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    path_ = path;
    try {
        if (!db_.open())
            throw DbError(db_.lastError().text());
        execute(QStringLiteral("pragma journal_mode=DELETE"));
        execute(QStringLiteral("pragma synchronous=EXTRA"));
        // Deleted rows (an old plain-text password, a deleted booking) leave no trace in the file.
        execute(QStringLiteral("pragma secure_delete=ON"));
        if (!Schema::isLedger(db_))
            throw DbError(QStringLiteral("%1 不是账务数据库文件").arg(QDir::toNativeSeparators(path)));
        Schema::upgrade(db_);
    } catch (...) {
        close();
        throw;
    }
}

void Connection::close() {
    if (!db_.isValid())
        return;
    emit closing();
    if (depth_ > 0) {
        execute(QStringLiteral("rollback"));
        depth_ = 0;
        afterCommit_.clear();
    }
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
}

void Connection::reopen() {
    const QString path = path_;
    close();
    open(path);
}

bool Connection::isOpen() const {
    return db_.isValid() && db_.isOpen();
}

QString Connection::path() const {
    return path_;
}

void Connection::execute(const QString& sql) {
    QSqlQuery query(db_);
    if (!query.exec(sql))
        throw DbError(query.lastError().text());
}

void Connection::beginTrans() {
    // The outermost transaction takes the write lock at once, so a busy file is found before any work is done.
    execute(depth_ == 0 ? QStringLiteral("begin immediate") : QStringLiteral("savepoint nested%1").arg(depth_));
    ++depth_;
}

void Connection::commitTrans() {
    if (depth_ == 0)
        throw DbError(QStringLiteral("没有可提交的事务"));
    if (depth_ > 1) {
        execute(QStringLiteral("release nested%1").arg(depth_ - 1));
        --depth_;
        return;
    }
    QSqlQuery commit(db_);
    if (!commit.exec(QStringLiteral("commit"))) {
        const QString reason = commit.lastError().text();
        // A commit that failed (the file locked by another program, a full disk) leaves the transaction open:
        // end it, or every later statement would run inside it and be lost.
        rollbackTrans();
        throw DbError(QStringLiteral("数据未能保存，本次操作已全部撤销。\n%1").arg(reason));
    }
    depth_ = 0;
    std::vector<std::function<void()>> steps;
    steps.swap(afterCommit_);
    for (const auto& step : steps)
        step();
}

void Connection::rollbackTrans() {
    if (depth_ == 0)
        return;
    if (depth_ > 1) {
        const QString savepoint = QStringLiteral("nested%1").arg(depth_ - 1);
        execute(QStringLiteral("rollback to ") + savepoint);
        execute(QStringLiteral("release ") + savepoint);
        --depth_;
        return;
    }
    depth_ = 0;
    afterCommit_.clear();
    QSqlQuery rollback(db_);
    rollback.exec(QStringLiteral("rollback"));
}

void Connection::transaction(const std::function<void()>& work) {
    beginTrans();
    try {
        work();
    } catch (...) {
        rollbackTrans();
        throw;
    }
    commitTrans();
}

void Connection::afterCommit(std::function<void()> step) {
    if (depth_ == 0)
        step();
    else
        afterCommit_.push_back(std::move(step));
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
    // 金额, 支出金额 and computed amounts such as 未结金额.
    return fieldName.endsWith(QStringLiteral("金额"));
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

TDM1::TDM1() {
    // The shared ad-hoc queries let go of the file with everyone else; grid queries listen themselves.
    QObject::connect(&ADOConnection1, &Connection::closing, &ADOConnection1, [this] {
        ADOall.close();
        ADO123.close();
    });
}

} // namespace store
