/*
 * Creates the aging window under the owner and has main-menu item N32 open it.
 */
#include "reports/AgingWindows.h"

#include "reports/AgingWindow.h"
#include "ui/MenuRegistry.h"

namespace reports {

void createAgingWindows(QWidget* owner) {
    auto* window = new AgingWindow(owner);
    ui::openOnMenuItem(QStringLiteral("N32"), window);
}

} // namespace reports
