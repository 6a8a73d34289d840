#pragma once

#include "ui/TaskWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace masterdata {

// 导入供应商客户档案: adds the merchants of a worksheet of an .xls or .xlsx workbook.
class Tdaoru : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Tdaoru(QWidget* parent = nullptr);

    QLabel* Label16;           // the instructions
    QLabel* Label3;            // the help link
    QLineEdit* Edit2;          // 文件路径
    QToolButton* SpeedButton1; // ...
    QLineEdit* Edit1;          // 工作表名称
    QPushButton* BitBtn1;      // 开始导入
    QPushButton* BitBtn2;      // 退出

    void FormShow() override;
    void SpeedButton1Click();
    void Label3Click();
    void BitBtn1Click();

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int importWithProgress(const QString& path, const QString& sheet);

    bool importing_ = false;
};

} // namespace masterdata
