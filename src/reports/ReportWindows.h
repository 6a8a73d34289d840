#pragma once

class QWidget;

namespace reports {

// Creates the query and report windows, owned by `owner` (the main window), and connects their main-menu items.
void createWindows(QWidget* owner);
// The bill query and the account movement report (BillQueryWindows.cpp).
void createBillQueryWindows(QWidget* owner);
// The settlement history and the cash-book report (HistoryWindows.cpp).
void createHistoryWindows(QWidget* owner);

} // namespace reports
