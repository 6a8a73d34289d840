#pragma once

#include "output/GridExporter.h"
#include "reports/MovementStatements.h"

#include "ui/TaskWindow.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace ui {
class DataGrid;
class RefillingComboBox;
} // namespace ui

namespace reports {

// 银行账户资金收支报表: the account journal filtered by account, branch, merchant, category and dates, with its
// count and total; money in is positive, money out negative.
class Tzhichubaobiao : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Tzhichubaobiao(QWidget* parent = nullptr);

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QCheckBox* CheckBox1;             // 查询全部日期
    ui::RefillingComboBox* ComboBox1; // merchant, a ui::PinyinSearchBox
    ui::RefillingComboBox* ComboBox2; // branch
    ui::RefillingComboBox* ComboBox3; // bank account
    QComboBox* ComboBox4;             // category, a fixed list
    QPushButton* BitBtn1;             // 查询
    QPushButton* BitBtn4;             // 导出到EXCEL
    QPushButton* BitBtn2;             // 退出
    QLabel* Label4;                   // the sign note
    ui::DataGrid* DBGridEh1;

    // What the next opening shows instead of the whole journal: this filter in the lists and dates.
    void prepare(const MovementFilter& filter);

    void FormShow() override;
    void BitBtn1Click();
    void BitBtn4Click();

    // The filters as the controls give them now.
    MovementFilter filter() const;

private:
    void buildLayout();
    void showFilter(const MovementFilter& filter);

    std::optional<MovementFilter> prepared_;
    output::GridExporter exporter_;
};

} // namespace reports
