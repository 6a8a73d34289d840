#pragma once

#include <QString>
#include <stdexcept>

namespace store {

// A failure of the data layer: the database's own message, or a clear message for a value refused before
// anything ran. Handlers let it reach the default error display.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The row a command was about to change is no longer in the ledger (another program on the same file removed
// it first). Nothing was changed; a window shows it as a plain refusal and reads its list afresh.
class RecordGone : public DbError {
public:
    RecordGone()
        : DbError(QStringLiteral("该记录已不存在（可能已被删除），未做任何更改！")) {}
};

} // namespace store
