#pragma once

#include "store/Cursor.h"

#include <QElapsedTimer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

struct sqlite3;

namespace store {

// A ledger file through SQLite's own interface, the one owner of its handle.
class FileConnection {
public:
    FileConnection() = default;
    ~FileConnection() { close(); }
    FileConnection(const FileConnection&) = delete;
    FileConnection& operator=(const FileConnection&) = delete;

    enum class Mode { Existing, Create };
    // Opens the file for reading and writing; waits up to `busyTimeoutMs` for another program's short lock before a
    // statement gives up. Throws DbError with SQLite's explained text.
    void open(const QString& path, Mode mode, int busyTimeoutMs);
    // Keeps the planner's statistics current first, where the file can be written.
    void close();
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }

    // Runs a text of one or more statements without values; throws DbError.
    void execute(const QString& sql);
    // The first value of the first row of a statement without values; null without a row.
    QVariant value(const QString& sql);
    std::unique_ptr<Cursor> prepare(const QString& sql);
    ReadsInProgress& reads() { return reads_; }
    // Runs `work` in one transaction, rolled back when it throws.
    void transaction(const std::function<void()>& work);

private:
    // SQLite's busy handler: waits up to the busy timeout, as long as whoever watches lets it (store/LockWait.h).
    static int waitForLock(void* connection, int tries);

    sqlite3* db_ = nullptr;
    ReadsInProgress reads_;
    int busyTimeoutMs_ = 0;
    QElapsedTimer waitingSince_;
};

} // namespace store
