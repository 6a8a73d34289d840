/*
 * Builds the shared fixture for the access tests. SetUp registers every ungated and every
 * flag-gated menu item as a QAction owned by menu_, points the main-window hooks at counters the
 * tests read, and clears the current operator. TearDown undoes these steps in reverse order before
 * the folder fixture goes.
 */
#include "AccessTest.h"

#include "access/CurrentOperator.h"
#include "settings/SettingsFile.h"
#include "store/TDM1.h"
#include "ui/MainWindowHooks.h"
#include "ui/MenuRegistry.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>

namespace access_testing {

void AccessTest::SetUp() {
    ProgramFolderTest::SetUp();
    menu_ = std::make_unique<QObject>();
    // The list starts from the ungated items and gains one item per permission flag, so every item
    // a login may toggle exists before any test logs in.
    QStringList names = ungatedItems;
    for (const operators::PermissionFlag& flag : operators::permissionFlags)
        names << QString::fromLatin1(flag.menuItem);
    for (const QString& name : names)
        ui::registerMenuItem(name, new QAction(name, menu_.get()));
    ui::mainWindowHooks().showOperator = [this](const QString& name) { shownOperators << name; };
    ui::mainWindowHooks().startFirstRunTimer = [this] { ++firstRunTimerStarts; };
    ui::mainWindowHooks().quitWithoutBackup = [this] { ++quitRequests; };
    operators::setCurrentOperator({});
}

void AccessTest::TearDown() {
    // The hooks are reset first so that lambdas capturing this cannot outlive the fixture.
    ui::mainWindowHooks() = {};
    operators::setCurrentOperator({});
    menu_.reset();
    ProgramFolderTest::TearDown();
}

void AccessTest::insertOperatorRow(const QString& name, const QString& storedPassword, const operators::Flags& flags) {
    QVariantList values{name, storedPassword};
    // Name and password fill the first two placeholders. Each flag follows as -1 when set and 0
    // when clear, so thirteen flags fill the other thirteen.
    for (bool flag : flags)
        values << (flag ? -1 : 0);
    testing_support::execute(QStringLiteral("insert into 人员 values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"), values);
}

QAction* AccessTest::item(const QString& name) const {
    return ui::menuItem(name);
}

void AccessTest::showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

void AccessTest::nameTheStore() const {
    settings::writeSetting(settings::key::storeName, QStringLiteral("河西五金店"));
}

} // namespace access_testing
