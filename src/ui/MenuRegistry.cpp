#include "ui/MenuRegistry.h"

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
    if (QAction* action = menuItem(name); action && action->isEnabled())
        action->trigger();
}

} // namespace ui

namespace ui {

MainWindowHooks& mainWindowHooks() {
    static MainWindowHooks hooks;
    return hooks;
}

} // namespace ui
