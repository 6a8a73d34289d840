#pragma once

#include <QString>

namespace operators {

// The built-in administrator; only he may run the administrator commands.
inline const QString administratorName = QStringLiteral("系统管理员");

// Who logged in: the name as chosen in the login and the password exactly as typed there. It stays the same
// for the whole run; a later password change does not touch it.
struct Operator {
    QString name;
    QString password;
};

const Operator& currentOperator();
void setCurrentOperator(const Operator& op);

// The administrator test: the current operator's name is exactly "系统管理员".
bool isAdministrator();
// True for the administrator; anyone else is told `refusal` as an error.
bool administratorOnly(const QString& refusal);

} // namespace operators
