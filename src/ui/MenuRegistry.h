#pragma once

#include <QString>

class QAction;

namespace ui {

// The main window registers its menu actions under their component names ("N21"), so task windows can
// run a main-menu command without knowing the main window.
void registerMenuItem(const QString& name, QAction* action);
void unregisterMenuItems();
QAction* menuItem(const QString& name);
// Clicks the item as the user would: nothing happens when it is disabled or unknown.
void clickMenuItem(const QString& name);

} // namespace ui
