/*
 * Creates each master-data window once, owned by `owner`, and gives each list window its entry
 * dialog. It then binds the menu items: N21 and N22 open through openFromMainMenu and its
 * administrator check, while N8 opens the merchant window directly.
 */
#include "masterdata/MasterdataWindows.h"

#include "masterdata/Tdaoru.h"
#include "masterdata/Tkuming.h"
#include "masterdata/Txinhuiyuan.h"
#include "masterdata/Txinkufang.h"
#include "masterdata/Txinzhanghu.h"
#include "masterdata/Txiugaihuiyuan.h"
#include "masterdata/Tzhanghu.h"
#include "ui/MenuRegistry.h"

namespace masterdata {

void createWindows(QWidget* owner) {
    auto* xinhuiyuan = new Txinhuiyuan(owner);
    xinhuiyuan->setOtherWindows(new Txiugaihuiyuan(owner), new Tdaoru(owner));
    auto* kuming = new Tkuming(owner);
    kuming->setEntryWindow(new Txinkufang(owner));
    auto* zhanghu = new Tzhanghu(owner);
    zhanghu->setEntryWindow(new Txinzhanghu(owner));
    ui::runOnMenuItem(QStringLiteral("N21"), [kuming] { openFromMainMenu(*kuming); });
    ui::runOnMenuItem(QStringLiteral("N22"), [zhanghu] { openFromMainMenu(*zhanghu); });
    ui::openOnMenuItem(QStringLiteral("N8"), xinhuiyuan);
}

} // namespace masterdata
