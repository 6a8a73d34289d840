#include "store/Connection.h"

#include "store/ErrorText.h"
#include "store/Schema.h"
#include "store/SortKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace store {

namespace {

// Builds a new ledger in a temporary file beside `path` and renames it into place when complete, so a start
// that is killed or runs out of disk leaves no half-made ledger behind to block the next start.
void createLedger(const QString& path) {
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    try {
        FileConnection db;
        db.open(building, FileConnection::Mode::Create, Connection::busyTimeoutMs);
        db.execute(QStringLiteral("pragma synchronous=EXTRA"));
        Schema::create(db);
    } catch (...) {
        QFile::remove(building);
        throw;
    }
    QFile::remove(path); // an empty leftover only; a real ledger never reaches here
    if (!QFile::rename(building, path)) {
        QFile::remove(building);
        throw DbError(QStringLiteral("无法创建账务数据库文件 %1").arg(QDir::toNativeSeparators(path)));
    }
}

const QString notALedger = QStringLiteral("该文件不是本程序的账务数据库。请确认它没有被其他文件替换；如有备份，可把"
                                          "备份文件（backup 文件夹中的 .bak 文件）复制为该文件。");

// The cause of a failure while the ledger is opened, for the start-up message.
QString openingCause(const DbError& error) {
    const QString& text = error.engineText().isEmpty() ? error.message() : error.engineText();
    switch (causeOf(error.engineCode(), text)) {
    case FailureCause::Damaged:
        return QStringLiteral("文件已损坏（%1）。请用最近的备份替换它。").arg(text);
    case FailureCause::ReadOnly:
    case FailureCause::CannotOpen:
        // The file opened; what cannot be written is the file itself or the journal beside it.
        return QStringLiteral("文件或它所在的文件夹是只读的，无法保存数据（%1）。请取消只读属性，或把文件复制到"
                              "可以写入的文件夹后再使用。")
            .arg(text);
    default:
        return error.message();
    }
}

QString newerCause(int version) {
    return QStringLiteral("该账务数据库由更新版本的本程序建立（数据版本 %1，本程序只能打开版本 %2 及以前的），"
                          "为免损坏数据，不能打开。请使用新版本的程序。")
        .arg(version)
        .arg(Schema::userVersion);
}

} // namespace

DbError ledgerError(const QString& path, const QString& cause) {
    return DbError(QStringLiteral("账务数据库文件：%1\n原因：%2").arg(QDir::toNativeSeparators(path), cause));
}

Connection::~Connection() {
    release();
}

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
    dialect_ = Dialect::Sqlite;
    path_ = path;
    server_ = {};
    try {
        const auto value = [&](const QString& sql) {
            try {
                return file_.value(sql);
            } catch (const DbError& error) {
                throw ledgerError(path, openingCause(error));
            }
        };
        try {
            file_.open(path, FileConnection::Mode::Existing, busyTimeoutMs);
        } catch (const DbError& error) {
            throw ledgerError(path, openingCause(error));
        }
        // Read before anything is written: a newer program's ledger is not touched at all.
        value(QStringLiteral("select count(*) from sqlite_master"));
        if (!Schema::isLedger(file_))
            throw ledgerError(path, notALedger);
        const int version = value(QStringLiteral("pragma user_version")).toInt();
        if (version > Schema::userVersion)
            throw ledgerError(path, newerCause(version));
        value(QStringLiteral("pragma journal_mode=DELETE"));
        value(QStringLiteral("pragma synchronous=EXTRA"));
        // Deleted rows (an old plain-text password, a deleted booking) leave no trace in the file.
        value(QStringLiteral("pragma secure_delete=ON"));
        // A ledger that cannot be written is found now, not at the first save: one page is changed in a
        // transaction that is then rolled back, which needs both the file and its journal beside it.
        value(QStringLiteral("begin immediate"));
        try {
            value(QStringLiteral("pragma user_version = %1").arg(version));
        } catch (...) {
            sqlite3_exec(file_.handle(), "rollback", nullptr, nullptr, nullptr);
            throw;
        }
        value(QStringLiteral("rollback"));
        // Indexes added since the ledger was made, in one transaction.
        try {
            Schema::upgrade(file_);
        } catch (const DbError& error) {
            throw ledgerError(path, openingCause(error));
        }
        SortKeys::keepToRule(*this);
    } catch (...) {
        // The grids never saw this handle: they keep what they will run again once a ledger opens.
        release();
        throw;
    }
}

void Connection::close() {
    if (!file_.isOpen() && !serverConnection_.isOpen() && !lost_)
        return;
    emit closing();
    lost_ = false;
    release();
}

void Connection::release() {
    kept_.clear();
    if (depth_ > 0) {
        // The whole transaction goes, savepoints and all.
        depth_ = 1;
        rollbackTrans();
    }
    changeChannel_.clear();
    newsArrives_.reset();
    changedElsewhereSoon_.stop();
    file_.close();
    serverConnection_.close();
    dialect_ = Dialect::Sqlite;
}

void Connection::reopen() {
    if (isServer()) {
        const ServerLocation location = server_;
        close();
        openServer(location);
        return;
    }
    const QString path = path_;
    close();
    open(path);
}

bool Connection::isOpen() const {
    return lost_ || file_.isOpen() || serverConnection_.isOpen();
}

QString Connection::path() const {
    return isServer() ? QString() : path_;
}

QString Connection::describe() const {
    return isServer() ? server_.describe() : QDir::toNativeSeparators(path_);
}

ReadsInProgress& Connection::reads() {
    return isServer() ? serverConnection_.reads() : file_.reads();
}

bool Connection::streaming() {
    return reads().streaming();
}

void Connection::execute(const QString& sql) {
    if (isServer())
        serverConnection_.execute(sql);
    else
        file_.execute(sql);
}

std::unique_ptr<Cursor> Connection::prepare(const QString& sql) {
    reconnectWhenLost();
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有打开"));
    noteChange(sql);
    return isServer() ? serverConnection_.prepare(sql) : file_.prepare(sql);
}

std::unique_ptr<Cursor> Connection::run(const Statement& statement) {
    return run(statement.textFor(dialect_), statement.bindings());
}

bool Connection::mayRunAgain(const DbError& error, const QString& sql) {
    if (depth_ > 0 || !error.isConnectionLost())
        return false;
    // A read outside a transaction on a connection that broke while idle is simply read again once this seat has
    // connected again; a change is not, since it may have been done.
    if (changesLedger(sql)) {
        lost_ = true;
        return false;
    }
    return reconnected();
}

std::unique_ptr<Cursor> Connection::run(const QString& sql, const QVariantList& bindings) {
    return start(sql, bindings, &Cursor::run);
}

std::unique_ptr<Cursor> Connection::stream(const QString& sql, const QVariantList& bindings) {
    return start(sql, bindings, &Cursor::stream);
}

std::unique_ptr<Cursor> Connection::start(const QString& sql, const QVariantList& bindings,
                                          void (Cursor::*how)(const QVariantList&)) {
    auto cursor = prepare(sql);
    try {
        ((*cursor).*how)(bindings);
    } catch (const DbError& error) {
        if (!mayRunAgain(error, sql))
            throw;
        cursor = prepare(sql);
        ((*cursor).*how)(bindings);
    }
    return cursor;
}

QStringList Connection::columnNames(const QString& sql, const QVariantList& bindings) {
    std::unique_ptr<Cursor> cursor;
    if (isServer()) {
        // The server names a result's columns only once it runs; without rows that costs nothing.
        cursor = prepare(QStringLiteral("select * from (%1) as qandrel_columns limit 0").arg(sql));
        cursor->run(bindings);
    } else {
        cursor = prepare(sql);
    }
    QStringList names;
    for (int i = 0; i < cursor->columnCount(); ++i)
        names << cursor->columnName(i);
    return names;
}

QStringList Connection::columnsOf(const QString& table) {
    // The ledger's own tables have the columns the schema gives them on both kinds.
    return Schema::columnsOf(table);
}

QString Connection::rowKey() const {
    return isServer() ? QStringLiteral("qandrel_key") : QStringLiteral("rowid");
}

sqlite3* Connection::handle() const {
    return isServer() ? nullptr : file_.handle();
}

} // namespace store
