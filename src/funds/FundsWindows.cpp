#include "funds/FundsWindows.h"

namespace funds {

void createWindows(QWidget* /*owner*/) {
    // The cash book, transfers and balances come here.
}

} // namespace funds
