#include "store/TDM1.h"

#include "store/Schema.h"

#include "store/ErrorText.h"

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
                throw databaseError(db.lastError());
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

DbError ledgerError(const QString& path, const QString& cause) {
    return DbError(QStringLiteral("账务数据库文件：%1\n原因：%2").arg(QDir::toNativeSeparators(path), cause));
}

namespace {

const QString notALedger = QStringLiteral("该文件不是本程序的账务数据库。请确认它没有被其他文件替换；如有备份，可把"
                                          "备份文件（backup 文件夹中的 .bak 文件）复制为该文件。");

// The cause of a failure while the ledger is opened, for the start-up message.
QString openingCause(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    switch (causeOf(ok ? code : -1, error.text())) {
    case FailureCause::Damaged:
        return QStringLiteral("文件已损坏（%1）。请用最近的备份替换它。").arg(error.text());
    case FailureCause::ReadOnly:
    case FailureCause::CannotOpen:
        // The file opened; what cannot be written is the file itself or the journal beside it.
        return QStringLiteral("文件或它所在的文件夹是只读的，无法保存数据（%1）。请取消只读属性，或把文件复制到"
                              "可以写入的文件夹后再使用。")
            .arg(error.text());
    default:
        return explainedText(ok ? code : -1, error.text());
    }
}

} // namespace

void Connection::open(const QString& path) {
    close();
    const QFileInfo file(path);
    // An empty file holds nothing: a first start that was killed, or ran out of disk, before writing anything.
    if (!file.exists() || file.size() == 0) {
        if (!QDir().mkpath(file.absolutePath()))
            throw ledgerError(path, QStringLiteral("无法创建文件夹“%1”，没有写入权限。")
                                        .arg(QDir::toNativeSeparators(file.absolutePath())));
        try {
            createLedger(path);
        } catch (const DbError& error) {
            throw ledgerError(path,
                              QStringLiteral("无法创建新的账务数据库，请检查文件夹是否允许写入、磁盘是否已满。\n%1")
                                  .arg(error.message()));
        }
    }
    openFile(path);
    emit handleReady();
    emit opened();
}

void Connection::openFile(const QString& path) {
    // Told apart before SQLite sees the file: one that cannot be read, and one that is no database at all.
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ledgerError(path, QStringLiteral("没有读取该文件的权限（%1）。").arg(file.errorString()));
        if (file.read(16) != QByteArray("SQLite format 3\0", 16))
            throw ledgerError(path, notALedger);
    }
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db_.setDatabaseName(path);
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    path_ = path;
    try {
        if (!db_.open())
            throw ledgerError(path, openingCause(db_.lastError()));
        const auto run = [&](const QString& sql) {
            QSqlQuery query(db_);
            if (!query.exec(sql))
                throw ledgerError(path, openingCause(query.lastError()));
            return query.next() ? query.value(0) : QVariant();
        };
        // Read before anything is written: a newer program's ledger is not touched at all.
        run(QStringLiteral("select count(*) from sqlite_master"));
        if (!Schema::isLedger(db_))
            throw ledgerError(path, notALedger);
        const int version = run(QStringLiteral("pragma user_version")).toInt();
        if (version > Schema::userVersion)
            throw ledgerError(path,
                              QStringLiteral("该账务数据库由更新版本的本程序建立（数据版本 %1，本程序只能打开版本 %2 "
                                             "及以前的），为免损坏数据，不能打开。请使用新版本的程序。")
                                  .arg(version)
                                  .arg(Schema::userVersion));
        run(QStringLiteral("pragma journal_mode=DELETE"));
        run(QStringLiteral("pragma synchronous=EXTRA"));
        // Deleted rows (an old plain-text password, a deleted booking) leave no trace in the file.
        run(QStringLiteral("pragma secure_delete=ON"));
        // A ledger that cannot be written is found now, not at the first save: one page is changed in a
        // transaction that is then rolled back, which needs both the file and its journal beside it.
        run(QStringLiteral("begin immediate"));
        try {
            run(QStringLiteral("pragma user_version = %1").arg(version));
        } catch (...) {
            QSqlQuery(db_).exec(QStringLiteral("rollback"));
            throw;
        }
        run(QStringLiteral("rollback"));
        // Indexes added since the ledger was made, in one transaction.
        Schema::upgrade(db_);
    } catch (...) {
        // The grids never saw this handle: they keep what they will run again once a ledger opens.
        release();
        throw;
    }
}

void Connection::close() {
    if (!db_.isValid())
        return;
    emit closing();
    release();
}

void Connection::release() {
    if (depth_ > 0) {
        execute(QStringLiteral("rollback"));
        depth_ = 0;
        afterCommit_.clear();
    }
    // Keeps the planner's statistics current as the ledger grows; quick, and a read-only ledger just skips it.
    QSqlQuery(db_).exec(QStringLiteral("pragma analysis_limit = 400"));
    QSqlQuery(db_).exec(QStringLiteral("pragma optimize"));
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
        throw databaseError(query.lastError());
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
        const QSqlError reason = commit.lastError();
        // A commit that failed (the file locked by another program, a full disk) leaves the transaction open:
        // end it, or every later statement would run inside it and be lost.
        rollbackTrans();
        throw DbError(QStringLiteral("数据未能保存，本次操作已全部撤销。\n%1").arg(databaseError(reason).message()));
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
        throw databaseError(query_.lastError());
    for (const QVariant& value : statement_.bindings())
        query_.addBindValue(value);
    if (!query_.exec())
        throw databaseError(query_.lastError());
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
