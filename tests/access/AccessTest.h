#pragma once

#include "TestSupport.h"
#include "access/PermissionFlags.h"

#include <QAction>
#include <QObject>
#include <QStringList>
#include <memory>

namespace access_testing {

// A fresh ledger with the main menu's items registered as plain actions, the main-window hooks recorded and
// no one logged in.
class AccessTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds an operator row directly, with `storedPassword` as the stored value (NULL when null).
    void insertOperatorRow(const QString& name, const QString& storedPassword, const operators::Flags& flags);
    QAction* item(const QString& name) const;
    // Shows a window and makes it the active one, so focus moves as for a user.
    static void showActive(QWidget& window);
    // The ledger holds the store name, so the login does not ask for it.
    void nameTheStore() const;

    QStringList shownOperators; // every name given to the status pane
    int firstRunTimerStarts = 0;
    int quitRequests = 0;

private:
    std::unique_ptr<QObject> menu_;
};

// The gated items and some that no flag gates.
inline const QStringList ungatedItems{"N20", "N29", "N5", "N6", "N17", "N21", "N22", "N18", "N19", "N31"};

} // namespace access_testing
