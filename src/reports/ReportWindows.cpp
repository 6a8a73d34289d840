/*
 * Creates every query and report window under the one owner, and makes menu item N34 open the
 * overview window.
 */
#include "reports/ReportWindows.h"

#include "reports/AgingWindows.h"
#include "reports/OverviewWindow.h"
#include "ui/MenuRegistry.h"

namespace reports {

void createWindows(QWidget* owner) {
    createBillQueryWindows(owner);
    createHistoryWindows(owner);
    createAgingWindows(owner);
    ui::openOnMenuItem(QStringLiteral("N34"), new OverviewWindow(owner));
}

} // namespace reports
