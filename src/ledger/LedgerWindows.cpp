/*
 * Creates the ledger windows under one owner. The receivable and payable lists are each given
 * their own entry and change windows, which have no menu item of their own. The opening-balance
 * window is created without a menu item, and four windows are tied to menu items.
 */
#include "ledger/LedgerWindows.h"

#include "ledger/Tfujiezhang.h"
#include "ledger/Tqichu.h"
#include "ledger/Tshoujiezhang.h"
#include "ledger/Tyingfukuan.h"
#include "ledger/Tyingfukuanluzhang.h"
#include "ledger/Tyingfuxiugai.h"
#include "ledger/Tyingshoukuan.h"
#include "ledger/Tyingshoukuanluzhang.h"
#include "ledger/Tyingshouxiugai.h"
#include "ui/MenuRegistry.h"

namespace ledger {

void createWindows(QWidget* owner) {
    auto* yingshoukuan = new Tyingshoukuan(owner);
    // The list window keeps these two and opens them; nothing else reaches them.
    yingshoukuan->setEntryWindows(new Tyingshoukuanluzhang(owner), new Tyingshouxiugai(owner));
    auto* yingfukuan = new Tyingfukuan(owner);
    yingfukuan->setEntryWindows(new Tyingfukuanluzhang(owner), new Tyingfuxiugai(owner));
    // The main window asks for the opening balances on the first run, finding the window by name.
    new Tqichu(owner);
    ui::openOnMenuItem(QStringLiteral("N10"), yingshoukuan);
    ui::openOnMenuItem(QStringLiteral("N11"), yingfukuan);
    ui::openOnMenuItem(QStringLiteral("N4"), new Tshoujiezhang(owner));
    ui::openOnMenuItem(QStringLiteral("N12"), new Tfujiezhang(owner));
}

} // namespace ledger
