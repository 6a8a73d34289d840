#include "app/AppWindows.h"

#include "access/Tcaozuorenyuan.h"
#include "access/Tguaqi.h"
#include "access/Tloginform.h"
#include "access/Txinzengcaozuo.h"
#include "access/Txiugaicaozuo.h"
#include "access/Txiugaimima.h"
#include "app/TMAIN.h"
#include "app/Tguanyu.h"
#include "funds/FundsWindows.h"
#include "ledger/Tfujiezhang.h"
#include "ledger/Tqichu.h"
#include "ledger/Tshoujiezhang.h"
#include "ledger/Tyingfukuan.h"
#include "ledger/Tyingfukuanluzhang.h"
#include "ledger/Tyingfuxiugai.h"
#include "ledger/Tyingshoukuan.h"
#include "ledger/Tyingshoukuanluzhang.h"
#include "ledger/Tyingshouxiugai.h"
#include "maintenance/MaintenanceWindows.h"
#include "masterdata/Tdaoru.h"
#include "masterdata/Tkuming.h"
#include "masterdata/Txinhuiyuan.h"
#include "masterdata/Txinkufang.h"
#include "masterdata/Txinzhanghu.h"
#include "masterdata/Txiugaihuiyuan.h"
#include "masterdata/Tzhanghu.h"
#include "reports/ReportWindows.h"
#include "settings/Tbeijing.h"
#include "ui/MenuRegistry.h"

namespace app {

AppWindows::AppWindows()
    : TMAIN_(std::make_unique<TMAIN>()) {
    if (!started())
        return;
    QWidget* owner = TMAIN_.get();
    loginform = new operators::Tloginform(owner);
    caozuorenyuan = new operators::Tcaozuorenyuan(owner);
    daoru = new masterdata::Tdaoru(owner);
    fujiezhang = new ledger::Tfujiezhang(owner);
    guanyu = new Tguanyu(owner);
    guaqi = new operators::Tguaqi(owner);
    kuming = new masterdata::Tkuming(owner);
    shoujiezhang = new ledger::Tshoujiezhang(owner);
    xinhuiyuan = new masterdata::Txinhuiyuan(owner);
    xinkufang = new masterdata::Txinkufang(owner);
    xinzengcaozuo = new operators::Txinzengcaozuo(owner);
    xinzhanghu = new masterdata::Txinzhanghu(owner);
    xiugaicaozuo = new operators::Txiugaicaozuo(owner);
    xiugaihuiyuan = new masterdata::Txiugaihuiyuan(owner);
    xiugaimima = new operators::Txiugaimima(owner);
    yingfukuan = new ledger::Tyingfukuan(owner);
    yingfukuanluzhang = new ledger::Tyingfukuanluzhang(owner);
    yingfuxiugai = new ledger::Tyingfuxiugai(owner);
    yingshoukuan = new ledger::Tyingshoukuan(owner);
    yingshoukuanluzhang = new ledger::Tyingshoukuanluzhang(owner);
    yingshouxiugai = new ledger::Tyingshouxiugai(owner);
    zhanghu = new masterdata::Tzhanghu(owner);
    beijing = new settings::Tbeijing(TMAIN_.get(), owner);
    qichu = new ledger::Tqichu(owner);
    funds::createWindows(owner);
    reports::createWindows(owner);
    maintenance::createWindows(owner);
    connectMenu();
}

AppWindows::~AppWindows() = default;

bool AppWindows::started() const {
    return TMAIN_->isConnected();
}

void AppWindows::connectMenu() {
    TMAIN& main = *TMAIN_;
    caozuorenyuan->setEditWindows(xinzengcaozuo, xiugaicaozuo);
    xinhuiyuan->setOtherWindows(xiugaihuiyuan, daoru);
    kuming->setEntryWindow(xinkufang);
    zhanghu->setEntryWindow(xinzhanghu);
    yingshoukuan->setEntryWindows(yingshoukuanluzhang, yingshouxiugai);
    yingfukuan->setEntryWindows(yingfukuanluzhang, yingfuxiugai);
    main.setLoginWindow(loginform);
    main.setLeaveWindow(guaqi);
    main.setOpeningBalancesWindow(qichu);
    ui::openOnMenuItem(QStringLiteral("N20"), xiugaimima);
    ui::openOnMenuItem(QStringLiteral("N2"), caozuorenyuan);
    ui::openOnMenuItem(QStringLiteral("N17"), beijing);
    ui::runOnMenuItem(QStringLiteral("N21"), [this] { masterdata::openFromMainMenu(*kuming); });
    ui::runOnMenuItem(QStringLiteral("N22"), [this] { masterdata::openFromMainMenu(*zhanghu); });
    ui::openOnMenuItem(QStringLiteral("N8"), xinhuiyuan);
    ui::openOnMenuItem(QStringLiteral("N10"), yingshoukuan);
    ui::openOnMenuItem(QStringLiteral("N11"), yingfukuan);
    ui::openOnMenuItem(QStringLiteral("N4"), shoujiezhang);
    ui::openOnMenuItem(QStringLiteral("N12"), fujiezhang);
    ui::openOnMenuItem(QStringLiteral("N19"), guanyu);
}

} // namespace app
