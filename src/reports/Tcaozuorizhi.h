#pragma once

#include "output/GridExporter.h"
#include "store/QueryModel.h"
#include "store/Statement.h"
#include "ui/DatePickers.h"
#include "ui/TaskWindow.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class DataGrid;
}

namespace reports {

// What the operation log window lists; an empty member does not filter.
struct LogFilter {
    std::optional<ui::DateRange> dates; // by the local time the rows were written, both days included
    std::optional<QString> operatorName;
    std::optional<QString> operation;
    std::optional<QString> merchant;
};

// The log rows of the filter, newest first.
store::Statement operationLogStatement(const LogFilter& filter);

// 操作日志: what every operation changed, row by row, for the administrator: filtered by dates, operator,
// operation and merchant, printed and exported as every list, and its chain checked (校验).
class Tcaozuorizhi : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Tcaozuorizhi(QWidget* parent = nullptr);
    ~Tcaozuorizhi() override;

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QCheckBox* CheckBox1; // 查询全部日期
    QComboBox* ComboBox1; // operator, refilled from the log when it opens
    QComboBox* ComboBox2; // operation, likewise
    QComboBox* ComboBox3; // merchant, a ui::PinyinSearchBox
    QPushButton* BitBtn1; // 查询
    QPushButton* BitBtn2; // 校验
    QPushButton* BitBtn3; // 打印
    QPushButton* BitBtn4; // 导出
    QPushButton* BitBtn5; // 退出
    ui::DataGrid* DBGridEh1;
    QLineEdit* Edit7; // printed title, hidden
    // The current row's 改前 and 改后 in full: the grid has no room for them.
    QPlainTextEdit* beforeText;
    QPlainTextEdit* afterText;

    store::QueryModel& rows() { return rows_; }

    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();

private:
    void buildLayout();
    void showCurrentChange();

    store::QueryModel rows_;
    output::GridExporter exporter_;
};

} // namespace reports
