#pragma once

#include <QString>
#include <functional>

class QAction;
class QDialog;

namespace ui {

// The main window registers its menu actions under their component names ("N21"), so task windows can
// run a main-menu command without knowing the main window.
void registerMenuItem(const QString& name, QAction* action);
void unregisterMenuItems();
QAction* menuItem(const QString& name);
// Clicks the item as the user would: nothing happens when it is disabled or unknown.
void clickMenuItem(const QString& name);
// Runs `handler` (through the error wrapper) when the registered item is clicked, replacing what it did before;
// each folder connects the items of its own windows this way.
void runOnMenuItem(const QString& name, std::function<void()> handler);
// Shows `window` modally when the registered item is clicked.
void openOnMenuItem(const QString& name, QDialog* window);

} // namespace ui
