#pragma once

#include "output/GridExporter.h"

#include "ui/TaskWindow.h"

class QPushButton;

namespace ui {
class DataGrid;
}

namespace funds {

class Tzhuanyi;

// 银行账户资金管理: the balance of every account found in the journal, with their total; exports the list and
// opens the transfer dialog.
class Tjiecunbaobiao : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Tjiecunbaobiao(QWidget* parent = nullptr);
    // The dialog behind "账户间资金转移".
    void setTransferWindow(Tzhuanyi* transfer) { transfer_ = transfer; }

    ui::DataGrid* DBGridEh2;
    QPushButton* BitBtn5; // 账户间资金转移
    QPushButton* BitBtn4; // 导出到EXCEL
    QPushButton* BitBtn2; // 退出

    void FormShow() override;
    void BitBtn5Click();
    void BitBtn4Click();

private:
    Tzhuanyi* transfer_ = nullptr;
    output::GridExporter exporter_;
};

} // namespace funds
