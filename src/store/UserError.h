#pragma once

#include <QString>
#include <stdexcept>

namespace store {

// A failure the user is told about in a message meant for them: a mistyped amount, a file that cannot be
// written, a database refusal (DbError). Windows that show a message catch this; handlers let it reach the
// default error display.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace store
