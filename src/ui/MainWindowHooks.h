#pragma once

#include <QString>
#include <functional>

namespace ui {

// What task windows may ask of the main window without knowing it; the main window fills these in when it
// is created. Menu items are reached through the menu registry instead; their tool buttons follow them.
struct MainWindowHooks {
    // Sets the status pane to "当前操作人员为:" followed by the operator's name.
    std::function<void(const QString& operatorName)> showOperator;
    // Switches Timer2 on: one second later the first-run question.
    std::function<void()> startFirstRunTimer;
    // Ends the program at once: no closing question, no exit backup.
    std::function<void()> quitWithoutBackup;
};

MainWindowHooks& mainWindowHooks();

} // namespace ui
