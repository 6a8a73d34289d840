#pragma once

#include "ledger/Entries.h"
#include "ledger/RegisterKinds.h"
#include "ui/TaskWindow.h"

#include <functional>

class QDateEdit;
class QGridLayout;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace ui {
class AmountEdit;
class PinyinSearchBox;
class RefillingComboBox;
} // namespace ui

namespace ledger {

// What the new-entry and the change form of a register share: date, branch, merchant, amount and remark,
// the lists refilled when opened, the Enter order and the checks and transaction of a save.
class RegisterForm : public ui::TaskWindow {
    Q_OBJECT
public:
    const RegisterKind& kind() const { return kind_; }

    QDateEdit* DateTimePicker1;
    ui::RefillingComboBox* ComboBox2; // branch
    ui::PinyinSearchBox* ComboBox1;   // merchant, found also by pinyin
    ui::AmountEdit* Edit1;            // amount
    QPlainTextEdit* Memo1;            // remark
    QPushButton* BitBtn1;             // 保存
    QPushButton* BitBtn3;             // 退出

    void ComboBox2DropDown();
    void ComboBox1DropDown();
    virtual void BitBtn1Click() = 0;

protected:
    // Where choosing a branch from its list moves the focus.
    enum class AfterBranch { Merchant, Amount };

    RegisterForm(const RegisterKind& kind, const QString& className, const QString& caption, QSize size,
                 AfterBranch afterBranch, QWidget* parent);

    // The labelled fields, for a form to add its own buttons beside them.
    QGridLayout* fields() const { return fields_; }

    // Trims the typed texts and checks amount and merchant; false after telling the user what is missing.
    bool inputsAreComplete();
    // Branch, date, merchant, amount and remark as typed.
    EntryInput input() const;
    // Runs the write (an operation with its own transaction), then re-runs the register's list. A failure
    // changes nothing and shows its text; then false.
    bool save(const std::function<void()>& write);

private:
    const RegisterKind& kind_;
    QGridLayout* fields_;
};

// 应收款录账 / 应付款录账: new entries one after another.
class RegisterEntryForm : public RegisterForm {
    Q_OBJECT
public:
    QToolButton* SpeedButton1; // 设置分店
    QToolButton* SpeedButton2; // 设置商家

    void FormShow() override;
    void BitBtn1Click() override;
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    RegisterEntryForm(const RegisterKind& kind, const QString& className, QWidget* parent);
};

// 应收款修改 / 应付款修改: changes the entry whose number the register handed over.
class RegisterChangeForm : public RegisterForm {
    Q_OBJECT
public:
    // Shows the entry with this 编号 (as text) as the list showed it; a save refuses to write over it when another
    // seat changed it since. The number is emptied after a successful save.
    void showEntry(const QString& number, const EntryInput& shown);
    const QString& number() const { return number_; }

    void FormShow() override;
    void BitBtn1Click() override;

protected:
    RegisterChangeForm(const RegisterKind& kind, const QString& className, QWidget* parent);

private:
    QString number_;
    EntryInput shown_;
};

} // namespace ledger
