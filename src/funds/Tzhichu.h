#pragma once

#include "ui/TaskWindow.h"

class QLabel;
class QPushButton;

namespace ui {
class AmountEdit;
class RadioGroup;
class RefillingComboBox;
} // namespace ui

namespace funds {

// 日常收支管理: books one day-to-day income or expenditure against an account and a branch.
class Tzhichu : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Tzhichu(QWidget* parent = nullptr);

    ui::RadioGroup* RadioGroup1; // 收入 (0) / 支出 (1)
    QLabel* Label1;
    ui::AmountEdit* Edit1; // amount
    QLabel* Label2;
    ui::RefillingComboBox* ComboBox2; // person paying in or drawing out
    QLabel* Label5;
    ui::RefillingComboBox* ComboBox4; // account
    QLabel* Label3;
    ui::RefillingComboBox* ComboBox3; // handler
    QLabel* Label6;
    ui::RefillingComboBox* ComboBox5; // branch
    QLabel* Label4;
    ui::RefillingComboBox* ComboBox1; // description
    QPushButton* BitBtn1;             // 保存
    QPushButton* BitBtn2;             // 退出

    void FormShow() override;
    void RadioGroup1Click();
    void BitBtn1Click();
    void ComboBox1DropDown();
    void ComboBox2DropDown();
    void ComboBox3DropDown();

private:
    void emptyBookingFields();
};

} // namespace funds
