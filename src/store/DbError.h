#pragma once

#include "store/UserError.h"

namespace store {

// A failure of the data layer: the database's own message, or a clear message for a statement it refused
// before anything ran. Handlers let it reach the default error display.
class DbError : public UserError {
public:
    // Failures after which running the same work again may well succeed.
    enum class Cause {
        Other,
        // The server gave up the transaction for another seat's (serialization failure or deadlock).
        Conflict,
        // The connection to the server broke; the server rolled back what it had not committed.
        ConnectionLost,
    };

    explicit DbError(const QString& message, Cause cause = Cause::Other)
        : UserError(message)
        , cause_(cause) {}
    // A failure as the engine reported it: its result code (-1 when none) and its own text, before explaining.
    DbError(const QString& message, int engineCode, const QString& engineText)
        : UserError(message)
        , engineCode_(engineCode)
        , engineText_(engineText) {}
    bool isConflict() const { return cause_ == Cause::Conflict; }
    bool isConnectionLost() const { return cause_ == Cause::ConnectionLost; }
    int engineCode() const { return engineCode_; }
    const QString& engineText() const { return engineText_; }

private:
    Cause cause_ = Cause::Other;
    int engineCode_ = -1;
    QString engineText_;
};

// The row a command was about to change is no longer in the ledger (another program on the same file removed
// it first). Nothing was changed; a window shows it as a plain refusal and reads its list afresh.
class RecordGone : public DbError {
public:
    RecordGone()
        : DbError(QStringLiteral("该记录已不存在（可能已被删除），未做任何更改！")) {}
};

} // namespace store
