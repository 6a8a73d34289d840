#include "store/Connection.h"

// Kept statements: prepared once per connection and run again with new values.

namespace store {

Cursor& Connection::prepareKept(const QString& sql) {
    reconnectWhenLost();
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有打开"));
    noteChange(sql);
    // A bound on what a run of ever new texts could pile up.
    constexpr std::size_t mostKept = 100;
    auto found = kept_.find(sql);
    if (found == kept_.end()) {
        if (kept_.size() >= mostKept)
            kept_.clear();
        found = kept_.emplace(sql, isServer() ? serverConnection_.prepare(sql) : file_.prepare(sql)).first;
    }
    return *found->second;
}

Cursor& Connection::runKept(const Statement& statement) {
    const QString sql = statement.textFor(dialect_);
    const QVariantList bindings = statement.bindings();
    Cursor* cursor = &prepareKept(sql);
    try {
        cursor->run(bindings);
    } catch (const DbError& error) {
        if (!mayRunAgain(error, sql))
            throw;
        cursor = &prepareKept(sql);
        cursor->run(bindings);
    }
    return *cursor;
}

} // namespace store
