#include "maintenance/MaintenanceWindows.h"

namespace maintenance {

void createWindows(QWidget* /*owner*/) {
    // Backup, restore, history deletion and initialisation come here.
}

} // namespace maintenance
