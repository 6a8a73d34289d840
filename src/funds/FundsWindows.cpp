/*
 * Creates the three funds windows under one owner; the cash-book and balance windows open from
 * menu items, while the transfer dialog opens only through the balance window.
 */
#include "funds/FundsWindows.h"

#include "funds/Tjiecunbaobiao.h"
#include "funds/Tzhichu.h"
#include "funds/Tzhuanyi.h"
#include "ui/MenuRegistry.h"

namespace funds {

void createWindows(QWidget* owner) {
    auto* zhichu = new Tzhichu(owner);
    auto* zhuanyi = new Tzhuanyi(owner);
    auto* jiecunbaobiao = new Tjiecunbaobiao(owner);
    jiecunbaobiao->setTransferWindow(zhuanyi);
    ui::openOnMenuItem(QStringLiteral("N27"), zhichu);
    ui::openOnMenuItem(QStringLiteral("N24"), jiecunbaobiao);
}

} // namespace funds
