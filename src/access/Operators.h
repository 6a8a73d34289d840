#pragma once

#include "access/PermissionFlags.h"

#include <QList>
#include <QString>
#include <optional>

namespace operators {

// Work on the operators table 人员 through DM1; windows call these after checking what was typed.
struct OperatorRow {
    QString name;
    QString storedPassword; // a hash, legacy plain text, or empty for none
};

// The login's list: every operator, greatest name first.
QList<OperatorRow> operatorsByNameDescending();
// The operator list window: every operator in the table's own order.
QList<OperatorRow> operatorsInTableOrder();

bool operatorExists(const QString& name);
// The flags of the first row with this name; nothing when there is none.
std::optional<Flags> flagsOf(const QString& name);
// The stored password value; nothing when the operator does not exist.
std::optional<QString> storedPasswordOf(const QString& name);

// Each of these is one transaction and stores only the hash of a password.
void addOperator(const QString& name, const QString& password, const Flags& flags);
// A missing password keeps the stored one.
void modifyOperator(const QString& oldName, const QString& name, const std::optional<QString>& password,
                    const Flags& flags);
void deleteOperator(const QString& name);
void setPassword(const QString& name, const QString& password);
// After a successful login: a plain-text or outdated stored value is replaced by a fresh hash of what was
// typed. The old value is part of the condition, so a namesake's row is left alone.
void upgradeStoredPassword(const QString& name, const QString& oldStored, const QString& typed);

} // namespace operators
