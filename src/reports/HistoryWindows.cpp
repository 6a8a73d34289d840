#include "reports/ReportWindows.h"
#include "reports/Tlishijilu.h"
#include "reports/Tshouzhibaobiao.h"
#include "ui/MenuRegistry.h"

namespace reports {

void createHistoryWindows(QWidget* owner) {
    // The tool button "结账记录查询" clicks N16, so it follows the item.
    ui::openOnMenuItem(QStringLiteral("N16"), new Tlishijilu(owner));
    ui::openOnMenuItem(QStringLiteral("N28"), new Tshouzhibaobiao(owner));
}

} // namespace reports
