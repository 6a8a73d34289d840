/*
 * Creates the display settings window for menu item N17, owned by the main window.
 */
#include "settings/SettingsWindows.h"

#include "settings/Tbeijing.h"
#include "ui/MenuRegistry.h"

namespace settings {

void createWindows(QWidget* owner, MainWindowLook& look) {
    ui::openOnMenuItem(QStringLiteral("N17"), new Tbeijing(&look, owner));
}

} // namespace settings
