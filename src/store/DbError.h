#pragma once

#include "store/UserError.h"

namespace store {

// A failure of the data layer: the database's own message, or a clear message for a statement it refused
// before anything ran. Handlers let it reach the default error display.
class DbError : public UserError {
public:
    explicit DbError(const QString& message, bool conflict = false)
        : UserError(message)
        , conflict_(conflict) {}
    // The server gave up the transaction for another seat's (serialization failure or deadlock): running it
    // again may well succeed.
    bool isConflict() const { return conflict_; }

private:
    bool conflict_ = false;
};

// The row a command was about to change is no longer in the ledger (another program on the same file removed
// it first). Nothing was changed; a window shows it as a plain refusal and reads its list afresh.
class RecordGone : public DbError {
public:
    RecordGone()
        : DbError(QStringLiteral("该记录已不存在（可能已被删除），未做任何更改！")) {}
};

} // namespace store
