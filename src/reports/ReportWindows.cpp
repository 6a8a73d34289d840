#include "reports/ReportWindows.h"

namespace reports {

void createWindows(QWidget* /*owner*/) {
    // The query and report windows come here.
}

} // namespace reports
