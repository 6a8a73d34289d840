#pragma once

class QWidget;

namespace reports {

// Creates the aging and statement windows, owned by `owner` (the main window), and connects the main-menu
// item N32.
void createAgingWindows(QWidget* owner);

} // namespace reports
