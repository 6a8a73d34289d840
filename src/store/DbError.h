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

} // namespace store
