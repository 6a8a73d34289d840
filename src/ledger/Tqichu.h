#pragma once

#include "ui/TaskWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace ui {
class AmountEdit;
class RefillingComboBox;
} // namespace ui

namespace ledger {

// 录入期初应收款/应付款: the two opening balances; "保存" is the only way out.
class Tqichu : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Tqichu(QWidget* parent = nullptr);

    ui::AmountEdit* Edit1; // opening receivables income
    ui::AmountEdit* Edit2; // opening payables expenditure
    ui::RefillingComboBox* ComboBox2;
    QToolButton* SpeedButton1;
    QLabel* Label5;
    QPushButton* BitBtn4;

    void FormShow() override;
    void SpeedButton1Click();
    void BitBtn4Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void fillAccounts();
    bool saved_ = false;
};

} // namespace ledger
