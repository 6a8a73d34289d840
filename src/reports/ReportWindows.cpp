#include "reports/ReportWindows.h"

namespace reports {

void createWindows(QWidget* owner) {
    createBillQueryWindows(owner);
    createHistoryWindows(owner);
}

} // namespace reports
