#pragma once

#include "output/GridExporter.h"
#include "ui/TaskWindow.h"

#include <optional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace ui {
class DataGrid;
}

namespace reports {

// 日常收入/支出报表: the cash book filtered by account, branch, dates, person, description and kind, with
// count and total, printed and exported; the administrator can delete a booking with its journal row.
class Tshouzhibaobiao : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Tshouzhibaobiao(QWidget* parent = nullptr);

    QDateEdit* DateTimePicker1;     // 从
    QDateEdit* DateTimePicker2;     // 到
    QCheckBox* CheckBox1;           // 查询全部日期
    QComboBox* ComboBox4;           // bank account
    QComboBox* ComboBox3;           // branch
    QComboBox* ComboBox2;           // person (提款人)
    QComboBox* ComboBox1;           // description (支出说明)
    QGroupBox* RadioGroup1;         // 类别
    QButtonGroup* RadioGroup1Items; // ids 0 全部, 1 收入, 2 支出
    QPushButton* BitBtn1;           // 查询
    QPushButton* BitBtn3;           // 显示全部
    QPushButton* BitBtn5;           // 打印
    QPushButton* BitBtn4;           // EXCEL
    QPushButton* BitBtn6;           // 删除
    QPushButton* BitBtn2;           // 退出
    QLabel* Label4;
    ui::DataGrid* DBGridEh2;
    QMenu* PopupMenu1;
    QAction* N1;      // 删除记录
    QLineEdit* Edit1; // start of the printed date range, hidden
    QLineEdit* Edit2; // end of the printed date range, hidden
    QLineEdit* Edit7; // printed title, hidden

    int kindIndex() const;
    void setKindIndex(int index);

    void FormShow() override;
    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn5Click();
    void BitBtn4Click();
    void BitBtn6Click();

private:
    void buildLayout();
    void showResult();

    output::GridExporter exporter_;
};

} // namespace reports
