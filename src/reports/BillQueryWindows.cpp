/*
 * Creates a Tzhangdanchaxun and a Tzhichubaobiao window under the owner and opens each on its own
 * main-menu item, N15 and N25.
 */
#include "reports/ReportWindows.h"
#include "reports/Tzhangdanchaxun.h"
#include "reports/Tzhichubaobiao.h"
#include "ui/MenuRegistry.h"

namespace reports {

void createBillQueryWindows(QWidget* owner) {
    ui::openOnMenuItem(QStringLiteral("N15"), new Tzhangdanchaxun(owner));
    ui::openOnMenuItem(QStringLiteral("N25"), new Tzhichubaobiao(owner));
}

} // namespace reports
