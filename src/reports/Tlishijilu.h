#pragma once

#include "output/GridExporter.h"
#include "ui/TaskWindow.h"

#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;

namespace ledger {
struct SettlementSide;
}
namespace ui {
class DataGrid;
}

namespace reports {

// 结账历史记录查询: the receivable and payable settlements of the journal, filtered by account, branch,
// merchant and dates, printed, exported, and reversed one at a time by the administrator.
class Tlishijilu : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Tlishijilu(QWidget* parent = nullptr);

    QComboBox* ComboBox1; // merchant, a ui::PinyinSearchBox
    QComboBox* ComboBox2; // branch
    QComboBox* ComboBox3; // bank account
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QCheckBox* CheckBox1; // 查询全部日期
    QPushButton* BitBtn1; // 查询结账历史记录
    QPushButton* RzMenuButton1;
    QMenu* PopupMenu3;    // the menu of RzMenuButton1
    QAction* N3;          // 删除应收款结账历史记录
    QAction* N4;          // 删除应付款结账历史记录
    QPushButton* BitBtn6; // 退出
    QPushButton* BitBtn4; // 打印应收款结账记录
    QPushButton* BitBtn7; // 打印应付款结账记录
    QPushButton* BitBtn5; // 应收款结账记录导出到EXCEL
    QPushButton* BitBtn8; // 应付款结账记录导出到EXCEL
    ui::DataGrid* DBGridEh1;
    ui::DataGrid* DBGridEh2;
    QMenu* PopupMenu1;
    QAction* N1; // 删除应收款结账记录
    QMenu* PopupMenu2;
    QAction* N2;      // 删除应付款结账记录
    QLineEdit* Edit7; // printed title, hidden
    QLineEdit* Edit8;

    void FormShow() override;
    void BitBtn1Click();
    void BitBtn4Click();
    void BitBtn7Click();
    void BitBtn5Click();
    void BitBtn8Click();
    void N1Click(); // reverses the receivable settlement in the current row
    void N2Click(); // reverses the payable settlement in the current row

private:
    void buildLayout();
    void reverse(const ledger::SettlementSide& side, ui::DataGrid& grid, const QString& done);

    output::GridExporter exporter_;
};

} // namespace reports
