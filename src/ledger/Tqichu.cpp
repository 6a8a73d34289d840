/*
 * A fixed-size dialog takes the opening receivables income and opening payables expenditure and
 * books them against a bank account. FormShow clears both amounts, clears the saved flag and
 * refills the account list. Enter moves the focus from Edit1 to Edit2 to ComboBox2, and then
 * saves. BitBtn4Click turns blank amounts into zero, requires an account and calls
 * saveOpeningBalances. Only after that call succeeds does it set saved_ and accept, because reject
 * and Escape do nothing until saved_ is set.
 */
#include "ledger/Tqichu.h"

#include "access/CurrentOperator.h"
#include "ledger/OpeningBalances.h"
#include "store/ChineseOrder.h"
#include "store/DbError.h"
#include "store/TDM1.h"
#include "ui/AmountEdit.h"
#include "ui/CaptionButtons.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/Handler.h"
#include "ui/MenuRegistry.h"
#include "ui/Named.h"
#include "ui/RefillingComboBox.h"
#include "ui/RequiredFields.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledger {

using store::DM1;
using store::Statement;
using ui::named;

Tqichu::Tqichu(QWidget* parent)
    : TaskWindow(parent) {
    // No caption-bar buttons at all: saving is the only way out.
    ui::setCaptionButtons(this, {});
    setObjectName(QStringLiteral("Tqichu"));
    setWindowTitle(QStringLiteral("录入期初应收款/应付款"));

    Edit1 = named(new ui::AmountEdit, "Edit1");
    Edit2 = named(new ui::AmountEdit, "Edit2");
    ComboBox2 = named(new ui::RefillingComboBox, "ComboBox2");
    SpeedButton1 = named(new QToolButton, "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("设置银行账户"));
    SpeedButton1->setAutoRaise(true);
    Label5 = named(new QLabel(QStringLiteral("  说明：如果您不用录入“期初应收款收入”\n"
                                             "和“期初应付款支出”两个金额，就不用填写\n"
                                             "任何东西，直接点“保存”。")),
                   "Label5");
    BitBtn4 = named(new QPushButton(QStringLiteral("保存")), "BitBtn4");

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("期初应收款收入")), 0, 0);
    fields->addWidget(Edit1, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("元")), 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("期初应付款支出")), 1, 0);
    fields->addWidget(Edit2, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("元")), 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("银行账户")), 2, 0);
    fields->addWidget(ComboBox2, 2, 1);
    fields->addWidget(SpeedButton1, 3, 1, Qt::AlignRight);

    auto* note = new QGroupBox;
    auto* noteLayout = new QVBoxLayout(note);
    noteLayout->addWidget(Label5);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(note);
    layout->addWidget(BitBtn4, 0, Qt::AlignHCenter);
    setFixedSize(308, 326);

    ui::onEnter(Edit1, [this] { Edit2->setFocus(); });
    ui::onEnter(Edit2, [this] { ComboBox2->setFocus(); });
    // Enter in the account box saves at once, the same as clicking 保存.
    ui::onEnter(ComboBox2, [this] { BitBtn4Click(); });
    ui::onClick(SpeedButton1, this, &Tqichu::SpeedButton1Click);
    ui::onClick(BitBtn4, this, &Tqichu::BitBtn4Click);
}

void Tqichu::FormShow() {
    // This is reset on each showing, so a reopened window cannot be closed again until it has been
    // saved.
    saved_ = false;
    Edit1->clear();
    Edit2->clear();
    fillAccounts();
    Edit1->setFocus();
}

void Tqichu::fillAccounts() {
    ComboBox2->clear();
    QStringList accounts = DM1.ADOall.values(Statement(QStringLiteral("select distinct 银行账户 from 银行账户 ")),
                                             QStringLiteral("银行账户"));
    store::sortChinese(accounts);
    ComboBox2->addItems(accounts);
    // With no accounts the index is -1, so nothing is preselected and the required-field check
    // below stops the save.
    ComboBox2->setCurrentIndex(accounts.isEmpty() ? -1 : 0);
}

void Tqichu::SpeedButton1Click() {
    ui::clickMenuItem(QStringLiteral("N22"));
    // The list is refilled afterwards, since the menu item opened by this button may change the
    // 银行账户 table.
    fillAccounts();
}

void Tqichu::BitBtn4Click() {
    // A blank or all-space amount becomes "0", so "  " is saved as 0. Saving with both fields
    // empty therefore records zeros, as Label5 tells the user.
    for (QLineEdit* amount : {static_cast<QLineEdit*>(Edit1), static_cast<QLineEdit*>(Edit2)}) {
        amount->setText(amount->text().trimmed());
        if (amount->text().isEmpty())
            amount->setText(QStringLiteral("0"));
    }
    // This runs after the amounts are normalised. If no account is chosen, it returns with the
    // window still open and nothing saved.
    if (!ui::requiredFilled({{.field = ComboBox2, .message = QStringLiteral("请选择资金存储的银行账户！")}}))
        return;
    try {
        saveOpeningBalances(store::Money::parseOrThrow(Edit1->text()), store::Money::parseOrThrow(Edit2->text()),
                            ComboBox2->currentText(), ui::today(), operators::currentOperator().name);
    } catch (const store::UserError& error) {
        // Nothing was written; the window stays open for a correction.
        ui::showMessage(error.message());
        return;
    }
    ui::tell(QStringLiteral("期初应收款/应付款资金录入成功！请打开“银行账户资金收支报表”查看。"),
             QStringLiteral("提示"), ui::Icon::Information);
    // The flag is set before accept, so any later reject, for example when the window is closed,
    // is let through.
    saved_ = true;
    accept();
}

void Tqichu::keyPressEvent(QKeyEvent* event) {
    // Escape must not leave the window: only "保存" does.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void Tqichu::reject() {
    // Until a save succeeds, every route through reject leaves the window open.
    if (saved_)
        QDialog::reject();
}

} // namespace ledger
