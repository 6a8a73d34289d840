#pragma once

#include "output/GridExporter.h"
#include "reports/BillStatements.h"

#include "ui/TaskWindow.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace ui {
class DataGrid;
class PinyinSearchBox;
class RefillingComboBox;
} // namespace ui

namespace reports {

// 账单查询: the open receivables and payables side by side, filtered by branch, merchant and dates, each list
// printed or exported as a bill.
class Tzhangdanchaxun : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Tzhangdanchaxun(QWidget* parent = nullptr);

    ui::PinyinSearchBox* ComboBox1;   // merchant
    ui::RefillingComboBox* ComboBox2; // branch
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QCheckBox* CheckBox1;    // 查询全部日期
    QPushButton* BitBtn1;    // 查询账单
    QPushButton* BitBtn6;    // 退出
    QPushButton* BitBtn4;    // 打印应收款账单
    QPushButton* BitBtn7;    // 打印应付款账单
    QPushButton* BitBtn5;    // 应收款账单导出到EXCEL
    QPushButton* BitBtn8;    // 应付款账单导出到EXCEL
    ui::DataGrid* DBGridEh1; // receivables
    ui::DataGrid* DBGridEh2; // payables
    QLineEdit* Edit7;        // printed titles, hidden
    QLineEdit* Edit8;

    void FormShow() override;
    void BitBtn1Click();
    void BitBtn4Click();
    void BitBtn7Click();
    void BitBtn5Click();
    void BitBtn8Click();

    // The filters as the controls give them now.
    BillFilter filter() const;

private:
    void buildLayout();
    void refillMerchants(bool reset);
    void refillBranches(bool reset);

    output::GridExporter exporter_; // one save dialog for both lists, which keeps the last file type
};

} // namespace reports
