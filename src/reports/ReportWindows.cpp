#include "reports/ReportWindows.h"

#include "reports/AgingWindows.h"

namespace reports {

void createWindows(QWidget* owner) {
    createBillQueryWindows(owner);
    createHistoryWindows(owner);
    createAgingWindows(owner);
}

} // namespace reports
