#include "reports/ReportWindows.h"

namespace reports {

void createBillQueryWindows(QWidget* /*owner*/) {}

} // namespace reports
