/*
 * Builds the form that the new-operator and modify-operator windows share. It lays out three line
 * edits, the permission group with a select-all button beneath it, and the save and exit buttons.
 * Enter in the line edits only moves focus. The derived windows implement BitBtn1Click and call
 * the protected helpers in turn: trimFields first, then the checks. Each check returns false after
 * telling the user what is wrong and resetting the offending fields.
 */
#include "access/OperatorForm.h"

#include "access/Operators.h"
#include "ui/ButtonRow.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/Handler.h"
#include "ui/Named.h"
#include "ui/RequiredFields.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace operators {

OperatorForm::OperatorForm(const QString& objectName, const QString& caption, QWidget* parent)
    : TaskWindow(parent) {
    setObjectName(objectName);
    setWindowTitle(caption);

    Edit1 = ui::named(new QLineEdit, "Edit1");
    Edit3 = ui::named(new QLineEdit, "Edit3");
    Edit4 = ui::named(new QLineEdit, "Edit4");
    Edit3->setEchoMode(QLineEdit::Password);
    Edit4->setEchoMode(QLineEdit::Password);
    auto* basics = new QGroupBox(QStringLiteral("基本信息"));
    auto* fields = new QFormLayout(basics);
    fields->addRow(QStringLiteral("操作人员"), Edit1);
    fields->addRow(QStringLiteral("密码"), Edit3);
    fields->addRow(QStringLiteral("重复密码"), Edit4);

    QGroupBox* flags = makePermissionGroup(CheckBox, 2);
    Button1 = ui::named(new QPushButton(QStringLiteral("全选")), "Button1");
    // Not auto-default, so the select-all button never becomes the dialog's default button when it
    // gets focus.
    Button1->setAutoDefault(false);
    // The static_cast assumes makePermissionGroup gives the group a QGridLayout. The button takes
    // a new row after the flags, in column 1.
    auto* grid = static_cast<QGridLayout*>(flags->layout());
    grid->addWidget(Button1, grid->rowCount(), 1, Qt::AlignRight);

    BitBtn1 = ui::named(new QPushButton(QStringLiteral("保存")), "BitBtn1");
    BitBtn2 = ui::named(new QPushButton(QStringLiteral("退出")), "BitBtn2");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(basics);
    layout->addWidget(flags);
    layout->addLayout(ui::centredButtons({BitBtn1, BitBtn2}));
    // Fixes the window at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(Edit1, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, BitBtn1);
    // Enter steps through the fields instead of reaching the dialog's default button. The last
    // step hands focus to "保存".
    ui::onEnter(Edit1, [this] { Edit3->setFocus(); });
    ui::onEnter(Edit3, [this] { Edit4->setFocus(); });
    ui::onEnter(Edit4, [this] { BitBtn1->setFocus(); });
    ui::onClick(Button1, this, &OperatorForm::Button1Click);
    ui::onClick(BitBtn1, this, &OperatorForm::BitBtn1Click);
    // "退出" only rejects the dialog; nothing is saved.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void OperatorForm::Button1Click() {
    toggleAllFlags(Button1, CheckBox);
}

void OperatorForm::trimFields() {
    // The trimmed text is written back, so the later checks and the save see the same value; " 张三
    // " becomes "张三".
    for (QLineEdit* field : {Edit1, Edit3, Edit4})
        field->setText(field->text().trimmed());
}

bool OperatorForm::nameIsGiven() {
    // Only the name is required. An empty password is allowed and is stored as no password.
    return ui::requiredFilled({{.field = Edit1, .message = QStringLiteral("用户名不能为空！")}});
}

bool OperatorForm::passwordsAgree() {
    // An exact comparison, including letter case, although the login itself ignores the case of
    // A–Z.
    if (Edit3->text() == Edit4->text())
        return true;
    ui::tell(QStringLiteral("两次密码不一致！"), QStringLiteral("提示"), ui::Icon::Error);
    // Both fields are cleared so the user retypes the pair from the start.
    Edit3->clear();
    Edit4->clear();
    Edit3->setFocus();
    return false;
}

bool OperatorForm::nameIsFree(const QString& name) {
    if (!operatorExists(name))
        return true;
    ui::tell(QStringLiteral("此用户名已经存在！"), QStringLiteral("提示"), ui::Icon::Error);
    Edit1->clear();
    Edit1->setFocus();
    return false;
}

} // namespace operators
