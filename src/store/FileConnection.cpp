/*
 * Owns one SQLite handle: it opens and closes the ledger file, runs statements and transactions,
 * and waits on another program's lock. EmbeddedCursor prepares a statement on that handle and
 * steps its rows in place. The cursors and the connection share the connection's ReadsInProgress:
 * execute tells it a statement is starting, waitForLock marks the wait, and a failed transaction
 * interrupts it before rolling back. The busy handler installed by open asks a process-wide
 * watcher between short sleeps until the timeout runs out. Every SQLite failure is thrown as a
 * DbError carrying the explained text.
 */
#include "store/FileConnection.h"

#include "store/DbError.h"
#include "store/ErrorText.h"
#include "store/LockWait.h"

#include <QFile>
#include <sqlite3.h>
#include <utility>

namespace store {

namespace {

// SQLite's own interface: it steps rows without copying them first, which keeps grids and exports fast.
class EmbeddedCursor final : public Cursor {
public:
    EmbeddedCursor(ReadsInProgress& reads, sqlite3* db, const QString& sql)
        : Cursor(reads)
        , db_(db) {
        if (!db_)
            throw DbError(QStringLiteral("数据库没有打开"));
        const QByteArray utf8 = sql.toUtf8();
        // Passing the byte length spares SQLite a scan for the terminator. Only the first
        // statement of the text is compiled, because the tail pointer is ignored.
        if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt_, nullptr) != SQLITE_OK)
            fail();
    }
    ~EmbeddedCursor() override { sqlite3_finalize(stmt_); }
    EmbeddedCursor(const EmbeddedCursor&) = delete;
    EmbeddedCursor& operator=(const EmbeddedCursor&) = delete;

    int columnCount() const override { return sqlite3_column_count(stmt_); }
    QString columnName(int column) const override { return QString::fromUtf8(sqlite3_column_name(stmt_, column)); }
    // The value's stored type in the current row decides the variant, not the column's declared
    // type. With money, integers are read as units and reals are rounded from yuan.
    QVariant value(int column, bool money) const override {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return money ? QVariant::fromValue(Money::fromUnits(sqlite3_column_int64(stmt_, column)))
                         : QVariant(qlonglong(sqlite3_column_int64(stmt_, column)));
        case SQLITE_FLOAT: {
            const double number = sqlite3_column_double(stmt_, column);
            return money ? QVariant::fromValue(Money::roundedFromYuan(number)) : QVariant(number);
        }
        case SQLITE_TEXT:
            // The byte count is read after the text pointer, so it measures the text just
            // converted; the length is passed because the bytes are taken by count.
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                                     sqlite3_column_bytes(stmt_, column));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
                              sqlite3_column_bytes(stmt_, column));
        default:
            return {};
        }
    }
    // Makes the same choices as value, but writes straight into PackedRows without building a
    // QVariant.
    void appendTo(PackedRows& rows, int column, bool money) const override {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            if (money)
                rows.appendMoney(Money::fromUnits(sqlite3_column_int64(stmt_, column)));
            else
                rows.appendInteger(sqlite3_column_int64(stmt_, column));
            break;
        case SQLITE_FLOAT:
            if (money)
                rows.appendMoney(Money::roundedFromYuan(sqlite3_column_double(stmt_, column)));
            else
                rows.appendReal(sqlite3_column_double(stmt_, column));
            break;
        case SQLITE_TEXT:
            rows.appendText(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                            sqlite3_column_bytes(stmt_, column));
            break;
        case SQLITE_BLOB:
            rows.appendBlob(sqlite3_column_blob(stmt_, column), sqlite3_column_bytes(stmt_, column));
            break;
        default:
            rows.appendNull();
        }
    }
    qint64 rowsAffected() const override { return changes_; }

protected:
    // Returns true when the statement yields rows to step, and false when it ran to completion
    // here. Reset and cleared bindings let a kept statement start afresh, so a parameter left out
    // of bindings is NULL rather than the last run's value.
    bool execute(const QVariantList& bindings) override {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        // SQLite numbers parameters from 1.
        for (int i = 0; i < bindings.size(); ++i)
            bind(i + 1, bindings[i]);
        // A statement without rows (insert, update, delete) does its work at its first step.
        done_ = sqlite3_column_count(stmt_) == 0;
        changes_ = 0;
        if (!done_)
            return true;
        stepOnce();
        // Counted only for statements without rows; a query leaves rowsAffected at 0.
        changes_ = sqlite3_changes64(db_);
        return false;
    }
    bool step() override {
        // Once done, a statement stays done until it runs again: SQLite would start it afresh.
        done_ = done_ || !stepOnce();
        return !done_;
    }

private:
    // Integers and booleans bind as 64-bit integers, doubles as reals, a null as NULL, and
    // anything else as its string in UTF-8. SQLITE_TRANSIENT makes SQLite copy the bytes, since
    // `text` ends with its block.
    void bind(int position, const QVariant& value) {
        int rc = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Int:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(stmt_, position, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(stmt_, position, value.toDouble());
            break;
        default:
            if (value.isNull()) {
                rc = sqlite3_bind_null(stmt_, position);
            } else {
                const QByteArray text = value.toString().toUtf8();
                rc = sqlite3_bind_text(stmt_, position, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        if (rc != SQLITE_OK)
            fail();
    }
    bool stepOnce() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    // Called right after the failing call, before another call on the handle can replace its code
    // and message.
    [[noreturn]] void fail() { throw databaseError(db_); }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool done_ = false;
    qint64 changes_ = 0;
};

// A function-local static, built on first use and shared by every connection in the process.
LockWaitWatcher& lockWaitWatcher() {
    static LockWaitWatcher watcher;
    return watcher;
}

} // namespace

void watchLockWaits(LockWaitWatcher watcher) {
    lockWaitWatcher() = std::move(watcher);
}

bool keepWaiting(int waitedMs) {
    // With no watcher installed, the handler waits the whole timeout.
    return !lockWaitWatcher() || lockWaitWatcher()(waitedMs);
}

// SQLite passes the number of earlier calls for the same lock. Returning 0 fails the statement
// with SQLITE_BUSY, and 1 retries it. With busyTimeoutMs 5000, it sleeps about 10 ms per try until
// 5000 ms have passed since try 0 or the watcher declines.
int FileConnection::waitForLock(void* connection, int tries) {
    auto& self = *static_cast<FileConnection*>(connection);
    if (tries == 0)
        self.waitingSince_.start();
    const int waited = int(self.waitingSince_.elapsed());
    if (waited >= self.busyTimeoutMs_)
        return 0;
    // Whoever watches may turn the event loop: no statement of this connection may run meanwhile.
    self.reads_.setWaitingForLock(true);
    const bool goOn = keepWaiting(waited);
    self.reads_.setWaitingForLock(false);
    if (!goOn)
        return 0;
    sqlite3_sleep(10);
    return 1;
}

void FileConnection::open(const QString& path, Mode mode, int busyTimeoutMs) {
    close();
    // Without SQLITE_OPEN_CREATE, Existing fails on a missing file instead of creating it.
    const int flags = SQLITE_OPEN_READWRITE | (mode == Mode::Create ? SQLITE_OPEN_CREATE : 0);
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
    if (opened != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and that handle holds the
        // message. Without one, only the code's generic text is explained. The error is built
        // before close drops the handle.
        const DbError failure = db_ ? databaseError(db_) : DbError(explainedText(opened, sqlite3_errstr(opened)));
        close();
        throw failure;
    }
    // Extended codes give causeOf more detail, which it masks down to the primary code.
    sqlite3_extended_result_codes(db_, 1);
    busyTimeoutMs_ = busyTimeoutMs;
    // The handler's argument is this object, which waitForLock casts back.
    sqlite3_busy_handler(db_, &FileConnection::waitForLock, this);
}

void FileConnection::close() {
    if (!db_)
        return;
    // Keeps the planner's statistics current as the ledger grows; quick, and a read-only ledger skips it.
    sqlite3_exec(db_, "pragma analysis_limit = 400; pragma optimize", nullptr, nullptr, nullptr);
    // A cursor still held somewhere keeps the handle until it goes.
    sqlite3_close_v2(std::exchange(db_, nullptr));
    reads_.clear();
}

void FileConnection::execute(const QString& sql) {
    if (!db_)
        throw DbError(QStringLiteral("数据库没有打开"));
    reads_.starting(nullptr);
    // sqlite3_exec runs the statements of the text in turn and stops at the first failure, keeping
    // what the earlier ones did.
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw databaseError(db_);
}

QVariant FileConnection::value(const QString& sql) {
    EmbeddedCursor cursor(reads_, db_, sql);
    cursor.run({});
    // Only the first row is read, and the statement is finalized when the cursor goes at return.
    return cursor.next() ? cursor.value(0, false) : QVariant();
}

std::unique_ptr<Cursor> FileConnection::prepare(const QString& sql) {
    return std::make_unique<EmbeddedCursor>(reads_, db_, sql);
}

void FileConnection::transaction(const std::function<void()>& work) {
    // "begin immediate" takes the write lock at once, so any wait for another program happens here
    // through waitForLock rather than partway through work.
    execute(QStringLiteral("begin immediate"));
    try {
        work();
        execute(QStringLiteral("commit"));
    } catch (...) {
        // A failed commit is rolled back too. The rollback's own result is ignored so that the
        // original exception is the one rethrown.
        reads_.interrupt();
        sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace store
