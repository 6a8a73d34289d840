/*
 * Sets the enabled state of each registered menu item gated by a flag, and of each following item,
 * to the value at index number minus one.
 */
#include "access/PermissionFlags.h"

#include "ui/MenuRegistry.h"

#include <QAction>

namespace operators {

void applyPermissions(const Flags& flags) {
    for (const PermissionFlag& flag : permissionFlags)
        if (QAction* item = ui::menuItem(QString::fromLatin1(flag.menuItem)))
            item->setEnabled(flags[flag.number - 1]);
    // A following item reads its base flag's slot: N32 and N34 both take flag 10, which is index
    // 9.
    for (const FollowingItem& following : followingItems)
        if (QAction* item = ui::menuItem(QString::fromLatin1(following.menuItem)))
            item->setEnabled(flags[following.number - 1]);
}

} // namespace operators
