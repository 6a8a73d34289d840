#pragma once

#include "ui/TaskWindow.h"

#include <QTimer>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace maintenance {

// 历史数据删除: deletes the rows dated before the chosen day, after showing what will go.
class Tzhengli : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Tzhengli(QWidget* parent = nullptr);

    QLabel* Label1;
    QDateEdit* DateTimePicker1;   // set to today once; keeps the last date chosen
    QTableWidget* DeletedRows;    // rows and amounts per table
    QTableWidget* BalanceChanges; // per account: balance now, change, balance afterwards
    QLabel* PreviewNote;
    QPushButton* BitBtn1; // 确定
    QPushButton* BitBtn2; // 退出

    void FormShow() override;
    void BitBtn1Click();
    // Fills both tables for the picker's date.
    void refreshPreview();

private:
    // Typing a date changes it once per digit: the preview follows when the typing pauses.
    QTimer previewTimer_;
};

} // namespace maintenance
