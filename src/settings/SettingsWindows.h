#pragma once

class QWidget;

namespace settings {

class MainWindowLook;

// Creates the windows of this folder, owned by `owner` (the main window), and connects their main-menu
// items; the display settings window changes `look`.
void createWindows(QWidget* owner, MainWindowLook& look);

} // namespace settings
