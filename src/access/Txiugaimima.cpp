/*
 * Password change for the current operator. The name comes from currentOperator and cannot be
 * edited. BitBtn1Click trims every field, rereads the stored value, checks the old password,
 * compares the two new entries and writes the new password. Each failed check shows an error and
 * leaves the window open.
 */
#include "access/Txiugaimima.h"

#include "access/CurrentOperator.h"
#include "access/Operators.h"
#include "access/Password.h"
#include "access/PermissionBoxes.h"
#include "ui/ButtonRow.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/Handler.h"
#include "ui/Named.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace operators {

Txiugaimima::Txiugaimima(QWidget* parent)
    : TaskWindow(parent) {
    setObjectName(QStringLiteral("Txiugaimima"));
    setWindowTitle(QStringLiteral("修改操作人员登陆密码"));

    Edit1 = ui::named(new QLineEdit, "Edit1");
    // Disabled, so the name can only be the current operator's.
    Edit1->setEnabled(false);
    Edit2 = ui::named(new QLineEdit, "Edit2");
    Edit3 = ui::named(new QLineEdit, "Edit3");
    Edit4 = ui::named(new QLineEdit, "Edit4");
    for (QLineEdit* field : {Edit2, Edit3, Edit4})
        field->setEchoMode(QLineEdit::Password);
    auto* group = new QGroupBox(QStringLiteral("密码修改"));
    auto* fields = new QFormLayout(group);
    fields->addRow(QStringLiteral("用户名"), Edit1);
    fields->addRow(QStringLiteral("旧密码"), Edit2);
    fields->addRow(QStringLiteral("新密码"), Edit3);
    fields->addRow(QStringLiteral("确认新密码"), Edit4);

    BitBtn1 = ui::named(new QPushButton(QStringLiteral("确认")), "BitBtn1");
    BitBtn2 = ui::named(new QPushButton(QStringLiteral("退出")), "BitBtn2");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(ui::centredButtons({BitBtn1, BitBtn2}));
    setFixedSize(300, 210);

    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, BitBtn1);
    ui::onEnter(Edit2, [this] { Edit3->setFocus(); });
    ui::onEnter(Edit3, [this] { Edit4->setFocus(); });
    // Enter in the last field only moves focus to 确认; it does not submit.
    ui::onEnter(Edit4, [this] { BitBtn1->setFocus(); });
    ui::onClick(BitBtn1, this, &Txiugaimima::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void Txiugaimima::FormShow() {
    for (QLineEdit* field : {Edit1, Edit2, Edit3, Edit4})
        field->clear();
    Edit1->setText(currentOperator().name);
    Edit2->setFocus();
}

void Txiugaimima::BitBtn1Click() {
    for (QLineEdit* field : {Edit1, Edit2, Edit3, Edit4})
        field->setText(field->text().trimmed());
    const QString name = Edit1->text();
    // The stored value is read again here rather than taken from the login, so a change made
    // elsewhere since the login counts.
    const std::optional<QString> stored = storedPasswordOf(name);
    // An operator deleted since his login has no password left to change.
    if (!stored) {
        ui::tell(QStringLiteral("操作人员“%1”已不存在，无法修改密码！").arg(name), QStringLiteral("错误"),
                 ui::Icon::Error);
        return;
    }
    if (!passwordMatches(*stored, Edit2->text())) {
        ui::tell(QStringLiteral("旧密码不正确！"), QStringLiteral("错误"), ui::Icon::Error);
        return;
    }
    // Two empty entries agree, so an empty new password is accepted.
    if (Edit3->text() != Edit4->text()) {
        ui::tell(QStringLiteral("两次密码不一致！"), QStringLiteral("错误"), ui::Icon::Error);
        return;
    }
    // Edit4 equals Edit3 at this point, so either could be written.
    setPassword(name, Edit4->text());
    ui::tell(QStringLiteral("登陆密码修改成功！下次登陆请使用新密码。"), QStringLiteral("提示"), ui::Icon::Information);
    accept();
}

} // namespace operators
