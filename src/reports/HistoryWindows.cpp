#include "reports/ReportWindows.h"

namespace reports {

void createHistoryWindows(QWidget* /*owner*/) {}

} // namespace reports
