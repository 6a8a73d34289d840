/*
 * Creates the Tlishijilu and Tshouzhibaobiao windows, opened by menu items N16 and N28, and the
 * Tcaozuorizhi window, which N35 shows modally only when operators::administratorOnly returns
 * true.
 */
#include "access/CurrentOperator.h"
#include "reports/ReportWindows.h"
#include "reports/Tcaozuorizhi.h"
#include "reports/Tlishijilu.h"
#include "reports/Tshouzhibaobiao.h"
#include "ui/Dialogs.h"
#include "ui/MenuRegistry.h"

namespace reports {

void createHistoryWindows(QWidget* owner) {
    // The tool button "结账记录查询" clicks N16, so it follows the item.
    ui::openOnMenuItem(QStringLiteral("N16"), new Tlishijilu(owner));
    ui::openOnMenuItem(QStringLiteral("N28"), new Tshouzhibaobiao(owner));
    auto* log = new Tcaozuorizhi(owner);
    // The log window is created once; every click on N35 checks the operator again before showing
    // it.
    ui::runOnMenuItem(QStringLiteral("N35"), [log] {
        if (operators::administratorOnly(
                QStringLiteral("只有系统管理员可以查看操作日志！请用系统管理员身份登陆后进行此项操作！")))
            ui::showModal(*log);
    });
}

} // namespace reports
