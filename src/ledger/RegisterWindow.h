#pragma once

#include "ledger/RegisterKinds.h"
#include "output/GridExporter.h"

#include "ui/TaskWindow.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class DataGrid;
}

namespace ledger {

class RegisterChangeForm;
class RegisterEntryForm;

// 应收款管理/录账 / 应付款管理/录账: the open entries with quick search, the merchant of the clicked row,
// new entry, change, delete, print and export.
class RegisterWindow : public ui::TaskWindow {
    Q_OBJECT
public:
    // The forms behind "新增" and "修改".
    void setEntryWindows(RegisterEntryForm* entry, RegisterChangeForm* change);
    const RegisterKind& kind() const { return kind_; }

    QPushButton* BitBtn1; // 新增
    QPushButton* BitBtn2; // 修改
    QPushButton* BitBtn3; // 删除
    QPushButton* BitBtn4; // 打印
    QPushButton* BitBtn5; // 导出到EXCEL
    QPushButton* BitBtn6; // 退出
    QComboBox* ComboBox1; // search field, editable
    QLabel* Label7;
    QLineEdit* Edit6;     // search text
    QPushButton* BitBtn7; // 显示全部
    ui::DataGrid* DBGridEh1;
    QLineEdit* Edit1;      // 名称
    QLineEdit* Edit2;      // 联系人
    QLineEdit* Edit3;      // 电话
    QLineEdit* Edit4;      // 地址
    QLineEdit* Edit5;      // 类别
    QPlainTextEdit* Memo1; // 备注
    QLineEdit* Edit7;      // the printed title, hidden
    QMenu* PopupMenu1;
    QAction* N1; // 修改
    QAction* N2; // 删除

    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn7Click();
    void Edit6Change();
    void DBGridEh1CellClick(int row);

protected:
    RegisterWindow(const RegisterKind& kind, const QString& className, QWidget* parent);

private:
    store::QueryModel& list() const;
    void buildLayout();
    void runList(const store::Statement& statement);

    const RegisterKind& kind_;
    RegisterEntryForm* entry_ = nullptr;
    RegisterChangeForm* change_ = nullptr;
    output::GridExporter exporter_;
};

} // namespace ledger
