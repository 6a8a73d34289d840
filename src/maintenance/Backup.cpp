#include "maintenance/Backup.h"

#include "access/CurrentOperator.h"
#include "settings/SystemFile.h"
#include "store/DbError.h"
#include "store/FileConnection.h"
#include "store/JetSql.h"
#include "store/LedgerCopy.h"
#include "store/OperationLog.h"
#include "store/ProgramFolder.h"
#include "store/Schema.h"
#include "store/TDM1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <sqlite3.h>
#include <unistd.h>

namespace maintenance {

using settings::systemErrorText;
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

// Failures that say nothing about the file itself: the same would happen with any other file.
bool environmental(int code) {
    switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return true;
    default:
        return false;
    }
}

// A failure of the disk or the machine rather than of the file being read.
class EnvironmentFailure : public DbError {
public:
    using DbError::DbError;
};

[[noreturn]] void fail(const QString& what, sqlite3* db, int code) {
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    const QString message = QStringLiteral("%1：%2").arg(what, sqliteReason(code, detail));
    if (environmental(code))
        throw EnvironmentFailure(message);
    throw DbError(message);
}

// Runs a statement and returns every row as text, one entry per column.
QList<QStringList> records(sqlite3* db, const QString& sql, const QString& what) {
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr);
    if (code != SQLITE_OK)
        fail(what, db, code);
    QList<QStringList> result;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        QStringList record;
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
            record << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
        result << record;
    }
    sqlite3_finalize(statement);
    if (code != SQLITE_DONE)
        fail(what, db, code);
    return result;
}

// The first column of every row.
QStringList rows(sqlite3* db, const QString& sql, const QString& what) {
    QStringList result;
    for (const QStringList& record : records(db, sql, what))
        result << record.value(0);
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
        throw DbError(QStringLiteral("无法写入文件 %1：%2").arg(native(path), systemErrorText(errno)));
    }
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; the file itself is on disk already.
    if (result != 0 && !(folder && (error == EINVAL || error == ENOTSUP)))
        throw DbError(QStringLiteral("无法写入文件 %1：%2").arg(native(path), systemErrorText(error)));
}

// Replaces `to` with `from` in one step: a reader sees either the old file or the new one, never a mixture.
void renameOver(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw DbError(QStringLiteral("无法把文件改名为 %1：%2").arg(native(to), systemErrorText(errno)));
    syncPath(QFileInfo(to).absolutePath(), true);
}

void requireFolder(const QString& file) {
    const QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo(folder).isDir())
        throw DbError(QStringLiteral("文件夹 %1 不存在").arg(native(folder)));
}

// A chosen file that cannot be read is no usable backup; a copy that cannot be written is the disk's fault.
class SourceUnreadable : public DbError {
public:
    using DbError::DbError;
};

// Copies a file byte for byte into `target`, through a temporary file beside it that is synced and renamed.
// Throws SourceUnreadable when `source` cannot be read, DbError when the copy cannot be written.
void copyFileSafely(const QString& source, const QString& target) {
    requireFolder(target);
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    const auto unreadable = [&](int error) {
        return SourceUnreadable(QStringLiteral("无法读取文件 %1：%2").arg(native(source), systemErrorText(error)));
    };
    const auto unwritable = [&](int error) {
        return DbError(QStringLiteral("无法写入文件 %1：%2").arg(native(part), systemErrorText(error)));
    };
    try {
        const settings::FileDescriptor in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
        if (in.fd < 0)
            throw unreadable(errno);
        {
            const settings::FileDescriptor out(
                ::open(QFile::encodeName(part).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
            if (out.fd < 0)
                throw unwritable(errno);
            QByteArray chunk(1 << 20, Qt::Uninitialized);
            for (;;) {
                const ssize_t got = ::read(in.fd, chunk.data(), size_t(chunk.size()));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    throw unreadable(errno);
                if (got == 0)
                    break;
                if (const int error = settings::writeAll(out.fd, chunk.constData(), got))
                    throw unwritable(error);
            }
            if (::fsync(out.fd) != 0)
                throw unwritable(errno);
        }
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

// A schema statement as compared: SQLite keeps the text as written, so only case and spacing may differ.
QString comparable(const QString& sql) {
    QString result;
    for (const QChar c : sql)
        if (!c.isSpace())
            result += c.toCaseFolded();
    return result;
}

// The tables and indexes of a new ledger, read from one built in memory, so the check follows the schema
// without a second list to keep in step.
struct LedgerSchema {
    QHash<QString, QStringList> columns;     // per table
    QHash<QString, QString> tables;          // name -> comparable statement
    QHash<QString, QString> indexes;         // name -> comparable statement
    QHash<QString, QString> indexStatements; // name -> as written, for making the index again
    QHash<QString, QString> triggers;        // name -> comparable statement
};

const LedgerSchema& ledgerSchema() {
    static const LedgerSchema schema = [] {
        LedgerSchema result;
        for (const QString& table : store::Schema::tableNames())
            result.columns[table] = store::Schema::columnsOf(table);
        store::FileConnection db;
        db.open(QStringLiteral(":memory:"), store::FileConnection::Mode::Create, 0);
        store::Schema::create(db);
        const QList<QStringList> objects =
            records(db.handle(), QStringLiteral("select type, name, sql from sqlite_master where sql is not null"),
                    QStringLiteral("无法读取账本结构"));
        for (const QStringList& object : objects) {
            const QString& type = object[0];
            const QString& sql = object[2];
            if (type == QStringLiteral("table")) {
                result.tables.insert(object[1], comparable(sql));
            } else if (type == QStringLiteral("index")) {
                result.indexes.insert(object[1], comparable(sql));
                result.indexStatements.insert(object[1], sql);
            } else if (type == QStringLiteral("trigger")) {
                result.triggers.insert(object[1], comparable(sql));
            }
        }
        return result;
    }();
    return schema;
}

// Refuses a schema that holds anything the program never makes: a trigger or view would act behind every
// booking, a table of another shape or one beside the ledger's own is not ours. Indexes change no result, so
// those the program does not make are only listed, to be dropped.
QString foreignSchemaObject(sqlite3* db, QStringList& foreignIndexes) {
    const LedgerSchema& expected = ledgerSchema();
    const QList<QStringList> objects =
        records(db, QStringLiteral("select type, name, sql from sqlite_master order by type<>'table', type, name"),
                QStringLiteral("无法读取文件"));
    for (const QStringList& object : objects) {
        const QString& type = object[0];
        const QString& name = object[1];
        // The program's own triggers keep the journal's totals; any other would act behind every booking.
        if (type == QStringLiteral("trigger")) {
            if (comparable(object[2]) != expected.triggers.value(name))
                return QStringLiteral("账本中有本程序不会建立的触发器“%1”，它会在记账时自动改动数据").arg(name);
            continue;
        }
        if (type == QStringLiteral("view"))
            return QStringLiteral("账本中有本程序不会建立的视图“%1”").arg(name);
        if (type == QStringLiteral("table")) {
            // SQLite's own bookkeeping: key counters and planner statistics.
            if (name.startsWith(QStringLiteral("sqlite_")))
                continue;
            if (!expected.tables.contains(name))
                return QStringLiteral("账本中有本程序不会建立的数据表“%1”").arg(name);
            if (comparable(object[2]) != expected.tables.value(name))
                return QStringLiteral("数据表“%1”的定义与本程序的账本不同").arg(name);
        } else if (type == QStringLiteral("index")) {
            // An index SQLite made for a constraint has no statement and cannot be dropped.
            if (object[2].isEmpty())
                return QStringLiteral("账本中有本程序不会建立的约束“%1”").arg(name);
            if (comparable(object[2]) != expected.indexes.value(name))
                foreignIndexes << name;
        } else {
            return QStringLiteral("账本中有本程序不会建立的对象“%1”").arg(name);
        }
    }
    return {};
}

// Without the administrator nobody could restore, initialise or set up operators again.
QString missingAdministrator(sqlite3* db) {
    const QString reading = QStringLiteral("无法读取文件");
    if (rows(db, QStringLiteral("select count(*) from 人员"), reading).value(0).toInt() == 0)
        return QStringLiteral("账本中没有任何操作人员，恢复后谁都无法登陆");
    const QString administrators =
        rows(db, QStringLiteral("select count(*) from 人员 where 用户名='%1'").arg(operators::administratorName),
             reading)
            .value(0);
    if (administrators.toInt() == 0)
        return QStringLiteral("账本中没有操作人员“%1”，恢复后无法再进行数据恢复等只有系统管理员可以进行的操作")
            .arg(operators::administratorName);
    return {};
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

// SQLite marks a file in WAL mode in its header; its latest transactions may then be in "<file>-wal" beside it.
bool inWalMode(const QString& file) {
    QFile header(file);
    if (!header.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = header.read(20);
    return bytes.size() == 20 && (bytes[18] == 2 || bytes[19] == 2);
}

// What SQLite may write beside a database file.
const QStringList sideFileSuffixes = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

void removeWithSideFiles(const QString& file) {
    QFile::remove(file);
    for (const QString& suffix : sideFileSuffixes)
        QFile::remove(file + suffix);
}

// Makes `copy`, a copy of `chosen` in WAL mode, an ordinary single file again, with the transactions the
// chosen file's "-wal" holds brought in, so the copy holds what the file's own program saw and nothing is
// left beside it. Returns why that cannot be done when it is the file's fault; throws when it is the disk's.
QString leaveWalMode(const QString& chosen, const QString& copy) {
    if (!inWalMode(copy))
        return {};
    if (QFileInfo::exists(chosen + QStringLiteral("-wal")))
        copyFileSafely(chosen + QStringLiteral("-wal"), copy + QStringLiteral("-wal"));
    QString mode;
    int code = SQLITE_OK;
    QString detail;
    {
        Handle db;
        code = sqlite3_open_v2(copy.toUtf8().constData(), &db.db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* statement = nullptr;
        if (code == SQLITE_OK)
            code = sqlite3_prepare_v2(db.db, "pragma journal_mode=DELETE", -1, &statement, nullptr);
        if (code == SQLITE_OK) {
            code = sqlite3_step(statement);
            if (code == SQLITE_ROW) {
                mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
                code = SQLITE_OK;
            }
        }
        sqlite3_finalize(statement);
        if (code != SQLITE_OK)
            detail = db.db ? QString::fromUtf8(sqlite3_errmsg(db.db)) : QString::fromUtf8(sqlite3_errstr(code));
    }
    for (const QString& suffix : sideFileSuffixes)
        QFile::remove(copy + suffix);
    if (code != SQLITE_OK && environmental(code))
        throw DbError(QStringLiteral("无法转换文件 %1：%2").arg(native(copy), sqliteReason(code, detail)));
    if (code != SQLITE_OK)
        return QStringLiteral("文件处于WAL日志模式，无法读取它的日志：%1").arg(sqliteReason(code, detail));
    if (mode.compare(QStringLiteral("delete"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("文件处于WAL日志模式，无法转换为本程序使用的普通账本文件");
    return {};
}

// True when the file keeps its journal's totals with every trigger of ours and they add up to the journal: a
// file's own figures are not taken on trust.
bool keptTotalsSound(sqlite3* db, const QString& failure) {
    const QStringList objects = rows(db, QStringLiteral("select name from sqlite_master"), failure);
    for (auto trigger = ledgerSchema().triggers.cbegin(); trigger != ledgerSchema().triggers.cend(); ++trigger)
        if (!objects.contains(trigger.key()))
            return false;
    for (const QString& table : store::Schema::keptTotalsTables())
        if (!objects.contains(table))
            return false;
    return rows(db,
                QStringLiteral("select count(*) from (%1)")
                    .arg(store::JetSql::toSqlite(store::Schema::keptTotalsDisagreement())),
                failure)
               .value(0)
               .toInt() == 0;
}

// Drops the indexes the program does not make and, in a ledger of this version, makes those it lacks: no
// upgrade will make them later. Kept totals that are missing or do not add up are made afresh. Sort keys are
// emptied: the program makes them again from the ledger's names rather than trusting a file from elsewhere to
// order them.
void tidyRestoredCopy(const QString& file, const QStringList& foreignIndexes) {
    const LedgerSchema& expected = ledgerSchema();
    const QString writing = QStringLiteral("无法整理文件 %1").arg(native(file));
    Handle db;
    const int opened = sqlite3_open_v2(file.toUtf8().constData(), &db.db, SQLITE_OPEN_READWRITE, nullptr);
    if (opened != SQLITE_OK)
        fail(writing, db.db, opened);
    QStringList statements;
    for (const QString& name : foreignIndexes)
        statements << QStringLiteral("drop index \"%1\"").arg(QString(name).replace(u'"', QStringLiteral("\"\"")));
    // Only when there are any: a copy is best used as it came.
    if (!rows(db.db, QStringLiteral("select name from sqlite_master where type='table' and name='qandrel_sort_keys'"),
              writing)
             .isEmpty() &&
        rows(db.db, QStringLiteral("select count(*) from qandrel_sort_keys"), writing).value(0).toInt() > 0)
        statements << QStringLiteral("delete from qandrel_sort_keys");
    const int version = rows(db.db, QStringLiteral("pragma user_version"), writing).value(0).toInt();
    if (version == store::Schema::userVersion) {
        QStringList present = rows(db.db, QStringLiteral("select name from sqlite_master where type='index'"), writing);
        for (const QString& name : foreignIndexes)
            present.removeAll(name);
        for (auto index = expected.indexStatements.cbegin(); index != expected.indexStatements.cend(); ++index)
            if (!present.contains(index.key()))
                statements << index.value();
    }
    if (version >= store::Schema::keptTotalsSince && !keptTotalsSound(db.db, writing))
        for (const QString& statement : store::Schema::keptTotalsRemade(store::Dialect::Sqlite))
            statements << store::JetSql::toSqlite(statement);
    if (statements.isEmpty())
        return;
    exec(db.db, "begin", writing);
    try {
        for (const QString& statement : statements)
            exec(db.db, statement.toUtf8().constData(), writing);
        exec(db.db, "commit", writing);
    } catch (...) {
        sqlite3_exec(db.db, "rollback", nullptr, nullptr, nullptr);
        throw;
    }
}

// What the log's restore row tells: the file restored, and of the ledger it replaces where that was kept and how
// far its own log went, since the restored ledger brings the backup's log instead.
QJsonObject whatRestoreReplaces(const QString& chosen, const QString& ledger, const QString& keepReplacedAs) {
    QJsonObject details{{QStringLiteral("恢复自"), native(chosen)}};
    if (!keepReplacedAs.isEmpty())
        details.insert(QStringLiteral("原账本另存为"), native(keepReplacedAs));
    store::Connection& connection = store::DM1.ADOConnection1;
    if (connection.isOpen() && (connection.isServer() || QFileInfo(connection.path()) == QFileInfo(ledger))) {
        const store::ChainHead head = store::chainHead(connection);
        details.insert(QStringLiteral("原账本日志条数"), head.position);
        details.insert(QStringLiteral("原账本日志末哈希"), head.hash);
    }
    return details;
}

void logRestore(store::Connection& restored, const QJsonObject& details) {
    const store::LoggedOperation operation(QStringLiteral("数据恢复"));
    store::logSummary(restored, QStringLiteral("全部数据"), details);
}

FileCheck refuse(const QString& reason) {
    return FileCheck{FileCheck::Outcome::Refused, reason, {}};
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

namespace {

// A server ledger's backup: one consistent snapshot written as an ordinary ledger file, checked and put in
// place the same way as a file's backup, so any backup opens as a local ledger.
void snapshotToFile(store::Connection& server, const QString& target) {
    requireFolder(target);
    const QString part = target + QStringLiteral(".part");
    removeWithSideFiles(part);
    try {
        {
            store::Connection copy;
            copy.open(part);
            store::copyLedger(server, copy);
            copy.close();
        }
        Handle check;
        const int opened = sqlite3_open_v2(part.toUtf8().constData(), &check.db, SQLITE_OPEN_READONLY, nullptr);
        if (opened != SQLITE_OK)
            fail(QStringLiteral("无法写入备份文件 %1").arg(native(target)), check.db, opened);
        if (rows(check.db, QStringLiteral("pragma quick_check"), QStringLiteral("检查备份")) != QStringList{"ok"})
            throw DbError(QStringLiteral("备份文件 %1 没有通过检查").arg(native(target)));
        check.close();
        syncPath(part, false);
        renameOver(part, target);
    } catch (...) {
        removeWithSideFiles(part);
        throw;
    }
}

} // namespace

void backupLedger(const QString& target) {
    store::Connection& connection = store::DM1.ADOConnection1;
    if (!connection.isOpen())
        throw DbError(QStringLiteral("账本没有打开"));
    // The copy is read through our own connection, which would include a write that is not yet committed.
    if (connection.inTransaction())
        throw DbError(QStringLiteral("还有未完成的数据操作"));
    if (connection.isServer())
        snapshotToFile(connection, target);
    else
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
    if (const QString fault = outwardFault(file); !fault.isEmpty())
        return refuse(fault);
    // Opened as it is, it would get side files, and without its log it is not what its program saw.
    if (inWalMode(file))
        return refuse(QStringLiteral("文件处于WAL日志模式，需要先转换为普通账本文件"));
    Handle db;
    const int opened = sqlite3_open_v2(file.toUtf8().constData(), &db.db, SQLITE_OPEN_READONLY, nullptr);
    if (opened != SQLITE_OK && environmental(opened))
        fail(QStringLiteral("无法打开文件"), db.db, opened);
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
        const QHash<QString, QStringList>& expected = ledgerSchema().columns;
        // An older backup lacks the tables added since; the upgrade at its opening makes them.
        for (const QString& table : store::Schema::tableNames(version)) {
            const QStringList present =
                rows(db.db, QStringLiteral("select name from pragma_table_info('%1')").arg(table), reading);
            if (present.isEmpty())
                return refuse(QStringLiteral("账本缺少数据表“%1”").arg(table));
            for (const QString& column : expected.value(table))
                if (!present.contains(column))
                    return refuse(QStringLiteral("数据表“%1”缺少字段“%2”").arg(table, column));
        }
        // The upgrade at its opening could not make a table the file already holds.
        for (const QString& table : store::Schema::tableNames())
            if (!store::Schema::tableNames(version).contains(table) &&
                !rows(db.db, QStringLiteral("select name from pragma_table_info('%1')").arg(table), reading).isEmpty())
                return refuse(QStringLiteral("账本版本 %1 不应有数据表“%2”").arg(version).arg(table));
        QStringList foreignIndexes;
        if (const QString foreign = foreignSchemaObject(db.db, foreignIndexes); !foreign.isEmpty())
            return refuse(foreign);
        bool stopped = false;
        const QStringList findings = integrityFindings(db.db, keepGoing, stopped);
        if (stopped)
            return FileCheck{FileCheck::Outcome::Cancelled, {}, {}};
        if (findings != QStringList{QStringLiteral("ok")})
            return refuse(
                QStringLiteral("文件已损坏（完整性检查：%1）").arg(findings.mid(0, 3).join(QStringLiteral("；"))));
        // Read only once the file is known to be whole.
        if (const QString missing = missingAdministrator(db.db); !missing.isEmpty())
            return refuse(missing);
        FileCheck sound;
        sound.foreignIndexes = foreignIndexes;
        return sound;
    } catch (const EnvironmentFailure&) {
        throw; // says nothing about the file
    } catch (const DbError& error) {
        return refuse(error.message());
    }
}

bool removeLeftovers(const QString& ledger) {
    // Only names this program gives its own backups: day, bulk-operation safety copy, replaced ledger.
    static const QRegularExpression ours(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}(-\\d{6}-.+)?|恢复前-\\d{4}-\\d{2}-\\d{2}-\\d{6})\\.bak\\.part$"));
    QDir backups(backupFolder());
    for (const QString& name : backups.entryList({QStringLiteral("*.bak.part")}, QDir::Files | QDir::Hidden))
        if (ours.match(name).hasMatch())
            backups.remove(name);

    const QString incoming = ledger + QStringLiteral(".restore");
    bool found = false;
    for (const QString& copy : {incoming, incoming + QStringLiteral(".part")}) {
        found = QFileInfo::exists(copy) || found;
        removeWithSideFiles(copy);
    }
    QFile::remove(incoming + QStringLiteral("-wal.part"));
    return found;
}

RestoreResult restoreLedger(const QString& chosen, const QString& ledger, const QString& keepReplacedAs,
                            const KeepGoing& keepGoing) {
    store::DM1.ADOConnection1.requireNoOtherSeat(QStringLiteral("数据恢复"));
    RestoreResult result;
    QDir().mkpath(QFileInfo(ledger).absolutePath());
    // The copy beside the ledger is what gets checked and renamed in, so what was checked is what is used.
    const QString incoming = ledger + QStringLiteral(".restore");
    if (const QString fault = outwardFault(chosen); !fault.isEmpty()) {
        result.check = refuse(fault);
        return result;
    }
    try {
        copyFileSafely(chosen, incoming);
        if (const QString refusal = leaveWalMode(chosen, incoming); !refusal.isEmpty())
            result.check = refuse(refusal);
        else
            result.check = checkLedgerFile(incoming, keepGoing);
        if (result.check.outcome == FileCheck::Outcome::Sound)
            tidyRestoredCopy(incoming, result.check.foreignIndexes);
    } catch (const SourceUnreadable& error) {
        result.check = refuse(error.message());
    } catch (...) {
        removeWithSideFiles(incoming);
        throw;
    }
    if (result.check.outcome != FileCheck::Outcome::Sound) {
        removeWithSideFiles(incoming);
        return result;
    }

    store::Connection& connection = store::DM1.ADOConnection1;
    const QJsonObject restoreDetails = whatRestoreReplaces(chosen, ledger, keepReplacedAs);
    if (connection.isServer()) {
        // The server's books are replaced in one transaction, after a snapshot of what they held.
        try {
            if (!keepReplacedAs.isEmpty()) {
                QDir().mkpath(QFileInfo(keepReplacedAs).absolutePath());
                backupLedger(keepReplacedAs);
                result.replacedKeptAs = keepReplacedAs;
            }
            store::Connection restored;
            restored.open(incoming);
            connection.transaction([&] {
                store::copyLedger(restored, connection);
                logRestore(connection, restoreDetails);
            });
        } catch (...) {
            removeWithSideFiles(incoming);
            throw;
        }
        removeWithSideFiles(incoming);
        return result;
    }
    try {
        store::Connection restored;
        restored.open(incoming);
        logRestore(restored, restoreDetails);
    } catch (...) {
        removeWithSideFiles(incoming);
        throw;
    }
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
        removeWithSideFiles(incoming);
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
