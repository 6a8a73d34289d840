/*
 * Keeps one connection's reads in order: before any statement runs, starting() refuses while a
 * lock wait or another stream holds the connection, and makes an unread cursor keep its remaining
 * rows in memory. A run then registers the cursor as reading, and next() unregisters it after its
 * last row.
 */
#include "store/Cursor.h"

#include "store/DbError.h"

#include <utility>

namespace store {

void ReadsInProgress::starting(const Cursor* cursor) {
    if (waitingForLock_)
        throw DbError(QStringLiteral("账务数据库正被其他程序使用，正在等待，请稍候再试。"));
    if (stream_ && stream_ != cursor)
        throw DbError(QStringLiteral("程序错误：导出或打印正在读取数据时，又在同一连接上执行了别的语句。"));
    if (unfinished_ && unfinished_ != cursor)
        std::exchange(unfinished_, nullptr)->keepRest();
    // A cursor run again drops its own earlier registration before it executes anew.
    if (cursor)
        finished(*cursor);
}

void ReadsInProgress::interrupt() {
    stream_ = nullptr;
    if (unfinished_)
        std::exchange(unfinished_, nullptr)->keepRest();
}

void ReadsInProgress::finished(const Cursor& cursor) {
    if (unfinished_ == &cursor)
        unfinished_ = nullptr;
    if (stream_ == &cursor)
        stream_ = nullptr;
}

void Cursor::run(const QVariantList& bindings) {
    reads_.starting(this);
    stream_ = false;
    if (execute(bindings))
        reads_.reading(*this);
}

void Cursor::stream(const QVariantList& bindings) {
    reads_.starting(this);
    stream_ = true;
    if (execute(bindings)) {
        reads_.reading(*this);
        // A stream holds the connection only when it has rows.
        reads_.stream_ = this;
    } else {
        stream_ = false;
    }
}

bool Cursor::next() {
    if (step())
        return true;
    reads_.finished(*this);
    stream_ = false;
    return false;
}

} // namespace store
