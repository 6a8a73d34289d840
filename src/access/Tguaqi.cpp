/*
 * Away-lock dialog with two states switched by setLocked. Unlocked, it shows 离开 and 取消; locked, it
 * shows the password field and 继续使用. While locked_ is set, reject does nothing, so the close
 * button and Escape cannot dismiss the window. Only BitBtn3Click, given the password the operator
 * typed at login, clears the lock and accepts. FormShow always starts in the unlocked state.
 */
#include "access/Tguaqi.h"

#include "access/CurrentOperator.h"
#include "access/PermissionBoxes.h"
#include "ui/CaptionButtons.h"
#include "ui/Dialogs.h"
#include "ui/Handler.h"
#include "ui/Named.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace operators {

Tguaqi::Tguaqi(QWidget* parent)
    : TaskWindow(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Tguaqi"));
    // Only the password leads back to the program.
    ui::setCaptionButtons(this, {});

    GroupBox1 = ui::named(new QGroupBox, "GroupBox1");
    Label1 = ui::named(new QLabel(QStringLiteral("密  码")), "Label1");
    Edit1 = ui::named(new QLineEdit, "Edit1");
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setToolTip(QStringLiteral("请输入您的登陆密码。"));
    auto* field = new QHBoxLayout;
    field->addWidget(Label1);
    field->addWidget(Edit1);

    BitBtn1 = ui::named(new QPushButton(QStringLiteral("离开")), "BitBtn1");
    BitBtn2 = ui::named(new QPushButton(QStringLiteral("取消")), "BitBtn2");
    BitBtn3 = ui::named(new QPushButton(QStringLiteral("继续使用")), "BitBtn3");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn3})
        buttons->addWidget(button);
    buttons->addStretch();

    auto* inner = new QVBoxLayout(GroupBox1);
    inner->addLayout(field);
    inner->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    // The size stays fixed in both states; setLocked only shows and hides widgets.
    setFixedSize(300, 130);

    ui::onClick(BitBtn1, this, &Tguaqi::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    ui::onClick(BitBtn3, this, &Tguaqi::BitBtn3Click);
}

void Tguaqi::reject() {
    // While locked, the base reject is skipped, and with it closing by Escape or the caption bar.
    if (!locked_)
        QDialog::reject();
}

void Tguaqi::setLocked(bool locked) {
    locked_ = locked;
    const QString caption = locked ? QStringLiteral("继续使用系统") : QStringLiteral("暂时离开");
    setWindowTitle(caption);
    GroupBox1->setTitle(caption);
    BitBtn1->setVisible(!locked);
    BitBtn2->setVisible(!locked);
    Label1->setVisible(locked);
    Edit1->setVisible(locked);
    BitBtn3->setVisible(locked);
    // Enter in the password field unlocks; before locking it leaves.
    (locked ? BitBtn3 : BitBtn1)->setDefault(true);
}

void Tguaqi::FormShow() {
    setLocked(false);
    Edit1->clear();
}

void Tguaqi::BitBtn1Click() {
    setLocked(true);
    Edit1->clear();
    Edit1->setFocus();
}

void Tguaqi::BitBtn3Click() {
    // currentOperator().password holds the text typed at login, so this compares plain text, not
    // the stored value.
    if (Edit1->text() != currentOperator().password) {
        ui::tell(QStringLiteral("对不起，密码错误！注意：密码就是您的登陆本软件的密码！"), QStringLiteral("提示"),
                 ui::Icon::Error);
        return;
    }
    ui::tell(QStringLiteral("系统可以继续使用！"), QStringLiteral("提示"), ui::Icon::Information);
    // The lock is cleared before accept so the window leaves in the unlocked state.
    locked_ = false;
    accept();
}

} // namespace operators
