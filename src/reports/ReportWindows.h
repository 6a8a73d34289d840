#pragma once

class QWidget;

namespace reports {

// Creates the query and report windows, owned by `owner` (the main window), and connects their main-menu items.
void createWindows(QWidget* owner);
// The bill query and the account movement report (BillQueryWindows.cpp).
void createBillQueryWindows(QWidget* owner);
// The settlement history, the cash-book report and the operation log (HistoryWindows.cpp).
void createHistoryWindows(QWidget* owner);

} // namespace reports
