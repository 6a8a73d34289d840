#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace maintenance {

// Whether moving the lock date from `current` to `wanted` opens days that were closed; none is no lock at all.
bool reopensClosedDays(std::optional<QDate> current, std::optional<QDate> wanted);

// Sets the lock date, logged. A move that opens closed days again (an earlier date, or none) takes the
// administrator's password typed once more, checked as at login; a wrong one throws UserError and nothing changes.
// Who may run it at all (the administrator) is the window's to check.
void moveLockDate(std::optional<QDate> wanted, const QString& retypedPassword = {});

} // namespace maintenance
