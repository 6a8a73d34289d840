#include "access/AccessWindows.h"

#include "access/Tcaozuorenyuan.h"
#include "access/Tguaqi.h"
#include "access/Tloginform.h"
#include "access/Txinzengcaozuo.h"
#include "access/Txiugaicaozuo.h"
#include "access/Txiugaimima.h"
#include "ui/MenuRegistry.h"

namespace operators {

void createWindows(QWidget* owner) {
    // The main window opens the login at start and the leave window from its tool bar, finding them by name.
    new Tloginform(owner);
    new Tguaqi(owner);
    auto* caozuorenyuan = new Tcaozuorenyuan(owner);
    caozuorenyuan->setEditWindows(new Txinzengcaozuo(owner), new Txiugaicaozuo(owner));
    ui::openOnMenuItem(QStringLiteral("N20"), new Txiugaimima(owner));
    ui::openOnMenuItem(QStringLiteral("N2"), caozuorenyuan);
}

} // namespace operators
