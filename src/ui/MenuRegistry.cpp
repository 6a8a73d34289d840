/*
 * Keeps a process-wide table from component names to menu actions, so that a menu command can be
 * found, triggered or rewired by name. QPointer entries read as null once their action is
 * destroyed, and registering a name again replaces the earlier entry.
 */
#include "ui/MenuRegistry.h"

#include "ui/Dialogs.h"
#include "ui/Handler.h"
#include "ui/MainWindowHooks.h"

#include <QAction>
#include <QHash>
#include <QPointer>

namespace ui {

namespace {
QHash<QString, QPointer<QAction>>& items() {
    static QHash<QString, QPointer<QAction>> registry;
    return registry;
}
} // namespace

void registerMenuItem(const QString& name, QAction* action) {
    items().insert(name, action);
}

void unregisterMenuItems() {
    items().clear();
}

QAction* menuItem(const QString& name) {
    return items().value(name);
}

void clickMenuItem(const QString& name) {
    // A null, unknown or disabled action is skipped.
    if (QAction* action = menuItem(name); action && action->isEnabled())
        action->trigger();
}

void runOnMenuItem(const QString& name, std::function<void()> handler) {
    QAction* action = menuItem(name);
    Q_ASSERT(action);
    // Removing every earlier slot first keeps repeated calls from stacking several handlers on one
    // item.
    QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
    QObject::connect(action, &QAction::triggered, action, [handler = std::move(handler)] { guarded(handler); });
}

void openOnMenuItem(const QString& name, QDialog* window) {
    runOnMenuItem(name, [window] { showModal(*window); });
}

MainWindowHooks& mainWindowHooks() {
    static MainWindowHooks hooks;
    return hooks;
}

} // namespace ui
