#pragma once

#include "ui/TaskWindow.h"

class QLineEdit;
class QPushButton;

namespace ui {
class AmountEdit;
class RefillingComboBox;
} // namespace ui

namespace funds {

// 结存账户间转移: moves money from one account to another and refreshes the balance list behind it.
class Tzhuanyi : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Tzhuanyi(QWidget* parent = nullptr);

    ui::RefillingComboBox* ComboBox1; // giving account
    ui::RefillingComboBox* ComboBox2; // receiving account
    ui::AmountEdit* Edit1;
    QLineEdit* Edit10; // remark
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    void FormShow() override;
    void BitBtn1Click();
    void ComboBox1DropDown();
    void ComboBox2DropDown();
};

} // namespace funds
