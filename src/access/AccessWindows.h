#pragma once

class QWidget;

namespace operators {

// Creates the windows of this folder, owned by `owner` (the main window), and connects their main-menu items.
void createWindows(QWidget* owner);

} // namespace operators
