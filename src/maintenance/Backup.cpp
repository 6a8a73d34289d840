#include "maintenance/Backup.h"

#include "store/DbError.h"
#include "store/ProgramFolder.h"
#include "store/Schema.h"
#include "store/TDM1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sqlite3.h>
#include <unistd.h>

namespace maintenance {

using store::DbError;

namespace {

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// An SQLite handle closed however we leave.
struct Handle {
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    void close() {
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
    }
    sqlite3* db = nullptr;
};

QString sqliteReason(int code, const QString& detail) {
    QString reason;
    switch (code & 0xff) {
    case SQLITE_FULL:
        reason = QStringLiteral("磁盘空间不足");
        break;
    case SQLITE_CANTOPEN:
        reason = QStringLiteral("无法打开或创建文件");
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        reason = QStringLiteral("没有写入权限");
        break;
    case SQLITE_IOERR:
        reason = QStringLiteral("读写文件出错");
        break;
    case SQLITE_CORRUPT:
        reason = QStringLiteral("文件已损坏");
        break;
    case SQLITE_NOTADB:
        reason = QStringLiteral("不是数据库文件");
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        reason = QStringLiteral("账本正被其他程序使用");
        break;
    default:
        return detail;
    }
    return detail.isEmpty() ? reason : QStringLiteral("%1（%2）").arg(reason, detail);
}

QString systemReason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘空间不足");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("没有写入权限");
    case ENOENT:
        return QStringLiteral("文件或文件夹不存在");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

[[noreturn]] void fail(const QString& what, sqlite3* db, int code) {
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    throw DbError(QStringLiteral("%1：%2").arg(what, sqliteReason(code, detail)));
}

// Runs a statement and returns the first column of every row as text.
QStringList rows(sqlite3* db, const QString& sql, const QString& what) {
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
    if (code != SQLITE_OK)
        fail(what, db, code);
    QStringList result;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW)
        result << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (code != SQLITE_DONE)
        fail(what, db, code);
    return result;
}

void exec(sqlite3* db, const char* sql, const QString& what) {
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        fail(what, db, code);
}

// Flushes a file's data, or a folder's entries, to the disk.
void syncPath(const QString& path, bool folder) {
    const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) {
        if (folder)
            return; // a folder that cannot be opened for syncing still holds the renamed file
        throw DbError(QStringLiteral("无法写入文件 %1：%2").arg(native(path), systemReason(errno)));
    }
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; the file itself is on disk already.
    if (result != 0 && !(folder && (error == EINVAL || error == ENOTSUP)))
        throw DbError(QStringLiteral("无法写入文件 %1：%2").arg(native(path), systemReason(error)));
}

// Replaces `to` with `from` in one step: a reader sees either the old file or the new one, never a mixture.
void renameOver(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw DbError(QStringLiteral("无法把文件改名为 %1：%2").arg(native(to), systemReason(errno)));
    syncPath(QFileInfo(to).absolutePath(), true);
}

void requireFolder(const QString& file) {
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo(folder).isDir())
        throw DbError(QStringLiteral("文件夹 %1 不存在").arg(native(folder)));
}

// Copies a file byte for byte into `target`, through a temporary file beside it that is synced and renamed.
void copyFileSafely(const QString& source, const QString& target) {
    requireFolder(target);
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    try {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("无法读取文件 %1：%2").arg(native(source), in.errorString()));
        QFile out(part);
        if (!out.open(QIODevice::WriteOnly))
            throw DbError(QStringLiteral("无法创建文件 %1：%2").arg(native(part), out.errorString()));
        QByteArray chunk;
        while (!(chunk = in.read(1 << 20)).isEmpty()) {
            if (out.write(chunk) != chunk.size())
                throw DbError(QStringLiteral("无法写入文件 %1：%2").arg(native(part), out.errorString()));
        }
        if (in.error() != QFileDevice::NoError)
            throw DbError(QStringLiteral("无法读取文件 %1：%2").arg(native(source), in.errorString()));
        if (!out.flush())
            throw DbError(QStringLiteral("无法写入文件 %1：%2").arg(native(part), out.errorString()));
        out.close();
        syncPath(part, false);
        renameOver(part, target);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
}

QString damagedLedger(const QStringList& findings) {
    return QStringLiteral("账本文件已损坏（检查结果：%1）。这份备份没有保存，原有的备份文件都保留着；"
                          "请尽快用“数据恢复”恢复最近一次完好的备份。")
        .arg(findings.mid(0, 3).join(QStringLiteral("；")));
}

// The columns of every table as a new ledger has them, read from one built in memory, so the check follows
// the schema without a second list to keep in step.
const QHash<QString, QStringList>& ledgerColumns() {
    static const QHash<QString, QStringList> columns = [] {
        const QString name = QStringLiteral("maintenance-schema");
        QHash<QString, QStringList> result;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            if (db.open()) {
                store::Schema::create(db);
                for (const QString& table : store::Schema::tableNames()) {
                    const QSqlRecord record = db.record(table);
                    for (int i = 0; i < record.count(); ++i)
                        result[table] << record.fieldName(i);
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return result;
    }();
    return columns;
}

// Runs integrity_check on its own thread, so the caller can keep its window alive meanwhile (SQLite does the
// whole check inside one step, where no progress handler is called). `keepGoing` is asked before the check and
// then every 50 ms; false interrupts it and sets `stopped`.
QStringList integrityFindings(sqlite3* db, const KeepGoing& keepGoing, bool& stopped) {
    stopped = keepGoing && !keepGoing();
    if (stopped)
        return {};
    auto check = std::async(std::launch::async, [db] {
        return rows(db, QStringLiteral("pragma integrity_check"), QStringLiteral("无法读取文件"));
    });
    while (check.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (!stopped && keepGoing && !keepGoing()) {
            stopped = true;
            sqlite3_interrupt(db);
        }
    try {
        return check.get();
    } catch (const DbError&) {
        if (stopped)
            return {};
        throw;
    }
}

// What can be told from the file without opening it as a database.
QString outwardFault(const QString& file) {
    const QFileInfo info(file);
    if (!info.exists() || !info.isFile())
        return QStringLiteral("文件不存在");
    if (info.size() == 0)
        return QStringLiteral("文件是空的");
    QFile header(file);
    if (!header.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取文件（%1）").arg(header.errorString());
    if (header.read(16) != QByteArray("SQLite format 3", 16))
        return QStringLiteral("文件不是数据库文件");
    return {};
}

} // namespace

QString backupFolder() {
    return store::dataPath(QStringLiteral("backup"));
}

QString exitBackupPath(QDate day) {
    return backupFolder() + u'/' + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".bak");
}

QString safetyBackupPath(const QDateTime& when, const QString& operation) {
    return backupFolder() + u'/' + when.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + u'-' + operation +
           QStringLiteral(".bak");
}

QString replacedLedgerPath(const QDateTime& when) {
    return backupFolder() + QStringLiteral("/恢复前-") + when.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) +
           QStringLiteral(".bak");
}

void backupLedger(const QString& target) {
    store::Connection& connection = store::DM1.ADOConnection1;
    if (!connection.isOpen())
        throw DbError(QStringLiteral("账本没有打开"));
    // The copy is read through our own connection, which would include a write that is not yet committed.
    if (connection.inTransaction())
        throw DbError(QStringLiteral("还有未完成的数据操作"));
    backupDatabase(connection.handle(), target);
}

void backupDatabase(sqlite3* source, const QString& target) {
    requireFolder(target);
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part); // what a killed backup left
    const QString writing = QStringLiteral("无法写入备份文件 %1").arg(native(target));
    try {
        {
            Handle copy;
            const int opened = sqlite3_open_v2(part.toUtf8().constData(), &copy.db,
                                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            if (opened != SQLITE_OK)
                fail(writing, copy.db, opened);
            // A file nobody reads before it is synced and renamed needs no journal of its own.
            exec(copy.db, "pragma journal_mode=OFF", writing);
            exec(copy.db, "pragma synchronous=OFF", writing);
            sqlite3_backup* backup = sqlite3_backup_init(copy.db, "main", source, "main");
            if (!backup)
                fail(writing, copy.db, sqlite3_errcode(copy.db));
            const int stepped = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            if (stepped != SQLITE_DONE)
                fail((stepped & 0xff) == SQLITE_CORRUPT ? QStringLiteral("账本文件已损坏") : writing, copy.db, stepped);
            if (finished != SQLITE_OK)
                fail(writing, copy.db, finished);
            // The copy holds the ledger's pages as they are, so a damaged page of the ledger shows here.
            QStringList findings;
            try {
                findings = rows(copy.db, QStringLiteral("pragma quick_check"), QStringLiteral("检查备份"));
            } catch (const DbError& error) {
                findings = QStringList{error.message()};
            }
            if (findings != QStringList{QStringLiteral("ok")})
                throw DbError(damagedLedger(findings));
        }
        syncPath(part, false);
        renameOver(part, target);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
}

FileCheck checkLedgerFile(const QString& file, const KeepGoing& keepGoing) {
    const auto refuse = [](const QString& reason) { return FileCheck{FileCheck::Outcome::Refused, reason}; };
    if (const QString fault = outwardFault(file); !fault.isEmpty())
        return refuse(fault);
    Handle db;
    const int opened = sqlite3_open_v2(file.toUtf8().constData(), &db.db, SQLITE_OPEN_READONLY, nullptr);
    if (opened != SQLITE_OK)
        return refuse(QStringLiteral("无法打开文件：%1").arg(sqliteReason(opened, {})));
    try {
        const QString reading = QStringLiteral("无法读取文件");
        if (rows(db.db, QStringLiteral("pragma application_id"), reading).value(0).toInt() !=
            store::Schema::applicationId)
            return refuse(QStringLiteral("这是别的程序的数据库文件，不是本程序的账本"));
        const int version = rows(db.db, QStringLiteral("pragma user_version"), reading).value(0).toInt();
        if (version > store::Schema::userVersion)
            return refuse(
                QStringLiteral("这个账本来自更新版本的程序（账本版本 %1，本程序只能使用版本 %2 及以前的账本）")
                    .arg(version)
                    .arg(store::Schema::userVersion));
        const QHash<QString, QStringList>& expected = ledgerColumns();
        for (const QString& table : store::Schema::tableNames()) {
            const QStringList present =
                rows(db.db, QStringLiteral("select name from pragma_table_info('%1')").arg(table), reading);
            if (present.isEmpty())
                return refuse(QStringLiteral("账本缺少数据表“%1”").arg(table));
            for (const QString& column : expected.value(table))
                if (!present.contains(column))
                    return refuse(QStringLiteral("数据表“%1”缺少字段“%2”").arg(table, column));
        }
        bool stopped = false;
        const QStringList findings = integrityFindings(db.db, keepGoing, stopped);
        if (stopped)
            return FileCheck{FileCheck::Outcome::Cancelled, {}};
        if (findings != QStringList{QStringLiteral("ok")})
            return refuse(
                QStringLiteral("文件已损坏（完整性检查：%1）").arg(findings.mid(0, 3).join(QStringLiteral("；"))));
    } catch (const DbError& error) {
        return refuse(error.message());
    }
    return {};
}

RestoreResult restoreLedger(const QString& chosen, const QString& ledger, const QString& keepReplacedAs,
                            const KeepGoing& keepGoing) {
    RestoreResult result;
    QDir().mkpath(QFileInfo(ledger).absolutePath());
    // The copy beside the ledger is what gets checked and renamed in, so what was checked is what is used.
    const QString incoming = ledger + QStringLiteral(".restore");
    if (const QString fault = outwardFault(chosen); !fault.isEmpty()) {
        result.check = FileCheck{FileCheck::Outcome::Refused, fault};
        return result;
    }
    copyFileSafely(chosen, incoming);
    result.check = checkLedgerFile(incoming, keepGoing);
    if (result.check.outcome != FileCheck::Outcome::Sound) {
        QFile::remove(incoming);
        return result;
    }

    store::Connection& connection = store::DM1.ADOConnection1;
    const bool wasOpen = connection.isOpen() && QFileInfo(connection.path()) == QFileInfo(ledger);
    if (wasOpen)
        connection.close();
    try {
        // A journal left beside the ledger would be played into the restored file at its next opening.
        if (QFileInfo::exists(ledger + QStringLiteral("-journal")))
            throw DbError(QStringLiteral("账本正被其他程序使用"));
        const QFileInfo current(ledger);
        if (!keepReplacedAs.isEmpty() && current.exists() && current.size() > 0) {
            QDir().mkpath(QFileInfo(keepReplacedAs).absolutePath());
            copyFileSafely(ledger, keepReplacedAs);
            result.replacedKeptAs = keepReplacedAs;
        }
        renameOver(incoming, ledger);
    } catch (...) {
        QFile::remove(incoming);
        if (wasOpen) {
            try {
                connection.open(ledger);
            } catch (const DbError&) {
                // The original error says what went wrong; the ledger file itself was not touched.
            }
        }
        throw;
    }
    return result;
}

} // namespace maintenance
