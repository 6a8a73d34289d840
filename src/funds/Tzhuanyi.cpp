/*
 * Takes a giving account, a receiving account, an amount and a remark, and stores the transfer
 * through transferBetweenAccounts. The only checks made here are that the required fields are
 * filled and that the two accounts differ. After a save it rereads ADOQuery13, the list the
 * balance window shows. FormShow empties both account lists, and each is filled from 银行账户 only
 * when it drops down.
 */
#include "funds/Tzhuanyi.h"

#include "access/CurrentOperator.h"
#include "funds/Balances.h"
#include "funds/Transfers.h"
#include "store/ChineseOrder.h"
#include "store/DbError.h"
#include "store/TDM1.h"
#include "ui/AmountEdit.h"
#include "ui/ButtonRow.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/Handler.h"
#include "ui/Named.h"
#include "ui/RefillingComboBox.h"
#include "ui/RequiredFields.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace funds {

using store::DM1;
using store::Statement;
using ui::named;

namespace {

// Each field sits in its own group box, and the box caption serves as the field's label.
QGroupBox* captioned(const QString& caption, QWidget* field) {
    auto* group = new QGroupBox(caption);
    (new QVBoxLayout(group))->addWidget(field);
    return group;
}

// Empty account names are not removed here, unlike the lists in the cash-book window; only the
// Chinese sort is applied.
QStringList accounts() {
    QStringList names = DM1.ADOall.values(Statement(QStringLiteral("select distinct 银行账户 from 银行账户 ")),
                                          QStringLiteral("银行账户"));
    store::sortChinese(names);
    return names;
}

} // namespace

Tzhuanyi::Tzhuanyi(QWidget* parent)
    : TaskWindow(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Tzhuanyi"));
    setWindowTitle(QStringLiteral("结存账户间转移"));

    ComboBox1 = named(new ui::RefillingComboBox, "ComboBox1");
    ComboBox2 = named(new ui::RefillingComboBox, "ComboBox2");
    Edit1 = named(new ui::AmountEdit(nullptr, true), "Edit1");
    Edit10 = named(new QLineEdit, "Edit10");
    BitBtn1 = named(new QPushButton(QStringLiteral("保存")), "BitBtn1");
    BitBtn2 = named(new QPushButton(QStringLiteral("退出")), "BitBtn2");

    for (QPushButton* button : {BitBtn1, BitBtn2})
        button->setMinimumSize(90, 30);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->addWidget(captioned(QStringLiteral("选择转出账户"), ComboBox1));
    layout->addWidget(captioned(QStringLiteral("选择转入账户"), ComboBox2));
    layout->addWidget(captioned(QStringLiteral("转出金额(元)"), Edit1));
    layout->addWidget(captioned(QStringLiteral("备注"), Edit10));
    layout->addSpacing(6);
    layout->addLayout(ui::centredButtons({BitBtn1, BitBtn2}));
    // The dialog cannot be resized: it takes its laid-out size, widened to at least 320 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));

    ui::onClick(BitBtn1, this, &Tzhuanyi::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComboBox1, &ui::RefillingComboBox::aboutToShowPopup, this,
            [this] { ui::guarded([this] { ComboBox1DropDown(); }); });
    connect(ComboBox2, &ui::RefillingComboBox::aboutToShowPopup, this,
            [this] { ui::guarded([this] { ComboBox2DropDown(); }); });
    // Enter walks giving account → receiving account → amount → remark → 保存, as in every entry window.
    ui::onEnter(ComboBox1, [this] { ComboBox2->setFocus(); });
    ui::onEnter(ComboBox2, [this] { Edit1->setFocus(); });
    ui::onEnter(Edit1, [this] { Edit10->setFocus(); });
    ui::onEnter(Edit10, [this] { BitBtn1->setFocus(); });
}

// The lists are emptied rather than filled, so no account is chosen until a list is opened or a
// name is typed.
void Tzhuanyi::FormShow() {
    Edit1->clear();
    Edit10->clear();
    ComboBox1->empty();
    ComboBox2->empty();
    ComboBox1->setFocus();
}

void Tzhuanyi::ComboBox1DropDown() {
    ComboBox1->refill(accounts());
}

void Tzhuanyi::ComboBox2DropDown() {
    ComboBox2->refill(accounts());
}

void Tzhuanyi::BitBtn1Click() {
    // The remark is trimmed in the field itself, so the saved remark matches what is shown.
    Edit10->setText(Edit10->text().trimmed());
    if (!ui::requiredFilled({{.field = Edit1, .message = QStringLiteral("金额不能为空!"), .plain = true},
                             {.field = ComboBox1, .message = QStringLiteral("请选择正确的转出账户！")},
                             {.field = ComboBox2, .message = QStringLiteral("请选择正确的转入账户！")}}))
        return;
    // The two names are compared as shown text; a match is refused before anything is written, and
    // focus goes back to the giving account.
    if (ComboBox1->currentText() == ComboBox2->currentText()) {
        ui::tell(QStringLiteral("转入账户和转出账户不能重复！"), QStringLiteral("提示"), ui::Icon::Error);
        ComboBox1->setFocus();
        return;
    }
    try {
        // An amount that is no plain number is refused before anything is written.
        transferBetweenAccounts({ComboBox1->currentText(), ComboBox2->currentText(),
                                 store::Money::parseOrThrow(Edit1->text()), Edit10->text(), ui::today(),
                                 operators::currentOperator().name});
    } catch (const store::UserError& error) {
        ui::showMessage(error.message());
        return;
    }
    // The transfer is stored; a list that cannot be read again is reported, but does not undo it.
    ui::guarded([] { openBalanceList(DM1.ADOQuery13); });
    ui::tell(QStringLiteral("银行账户间资金转移保存成功！"), QStringLiteral("提示"), ui::Icon::Information);
    // Both accounts stay chosen, so several transfers between the same pair can be typed one after
    // another.
    Edit1->clear();
    Edit10->clear();
    Edit1->setFocus();
}

} // namespace funds
