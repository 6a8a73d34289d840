/*
 * Creates the main window and, when it reports a connection, each area's task windows parented to
 * it, plus the about window opened from menu item N19. started only asks TMAIN for its connection
 * state.
 */
#include "app/AppWindows.h"

#include "access/AccessWindows.h"
#include "app/TMAIN.h"
#include "app/Tguanyu.h"
#include "funds/FundsWindows.h"
#include "ledger/LedgerWindows.h"
#include "maintenance/MaintenanceWindows.h"
#include "masterdata/MasterdataWindows.h"
#include "reports/ReportWindows.h"
#include "settings/SettingsWindows.h"
#include "ui/MenuRegistry.h"

namespace app {

AppWindows::AppWindows()
    : TMAIN_(std::make_unique<TMAIN>()) {
    // Without a connection, construction stops after TMAIN, and no task window exists.
    if (!started())
        return;
    TMAIN& owner = *TMAIN_;
    // Settings receives the main window twice: as the parent, and as a second argument.
    settings::createWindows(&owner, owner);
    operators::createWindows(&owner);
    masterdata::createWindows(&owner);
    ledger::createWindows(&owner);
    funds::createWindows(&owner);
    reports::createWindows(&owner);
    maintenance::createWindows(&owner);
    // Tguanyu has the main window as its Qt parent, which deletes it along with itself.
    ui::openOnMenuItem(QStringLiteral("N19"), new Tguanyu(&owner));
}

AppWindows::~AppWindows() = default;

bool AppWindows::started() const {
    return TMAIN_->isConnected();
}

} // namespace app
