/*
 * Builds the dialog shared by a register's new-entry and change forms, then the two forms
 * themselves. The base constructor lays out date, branch, merchant, amount and remark in a grid.
 * It chains Enter from field to field down to the save button, and it refills the branch and
 * merchant lists just before their popups open. A save runs inputsAreComplete first; save then
 * wraps the kind-specific write and re-queries the register's list in DM1. The entry form keeps
 * date, branch and merchant between saves. The change form holds the number and values handed over
 * by showEntry and passes both to changeEntry.
 */
#include "ledger/RegisterForms.h"

#include "store/DbError.h"
#include "store/TDM1.h"
#include "ui/AmountEdit.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/Handler.h"
#include "ui/MenuRegistry.h"
#include "ui/Named.h"
#include "ui/PinyinSearchBox.h"
#include "ui/RefillingComboBox.h"
#include "ui/RequiredFields.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledger {

using store::DM1;
using store::Statement;
using ui::named;

namespace {

// A choice made in the box's own list; the box also reports an item when the focus leaves it with an item's
// text typed, which must not move the focus.
void onChoice(ui::RefillingComboBox* box, std::function<void()> action) {
    // The action is moved into the lambda and runs through ui::guarded, so its exceptions are
    // handled there rather than leaving the signal. The box is the connection's context, so the
    // connection ends with the box.
    QObject::connect(box, &QComboBox::activated, box, [box, action = std::move(action)] {
        if (box->hasFocus())
            ui::guarded(action);
    });
}

// Read in two places: for ComboBox2's popup, and by the entry form's FormShow to test whether any
// branch exists.
const QString branchesStatement = QStringLiteral("select * from 分店名称 ");

} // namespace

RegisterForm::RegisterForm(const RegisterKind& kind, const QString& className, const QString& caption, QSize size,
                           AfterBranch afterBranch, QWidget* parent)
    : TaskWindow(parent)
    , DateTimePicker1(named(new QDateEdit, "DateTimePicker1"))
    , ComboBox2(named(new ui::RefillingComboBox, "ComboBox2"))
    , ComboBox1(named(new ui::PinyinSearchBox, "ComboBox1"))
    , Edit1(named(new ui::AmountEdit, "Edit1"))
    , Memo1(named(new QPlainTextEdit, "Memo1"))
    , BitBtn1(named(new QPushButton(QStringLiteral("保存")), "BitBtn1"))
    , BitBtn3(named(new QPushButton(QStringLiteral("退出")), "BitBtn3"))
    , kind_(kind)
    , fields_(new QGridLayout) {
    setObjectName(className);
    setWindowTitle(caption);
    // Only a kind with a background colour repaints the form; payablesRegister has none and keeps
    // the default look.
    paintBackground(*this, kind);

    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Memo1->setTabChangesFocus(true);
    // Rows 2 and 4 are left free here; RegisterEntryForm adds its two setting buttons there
    // through fields().
    fields_->addWidget(new QLabel(QStringLiteral("日期")), 0, 0);
    fields_->addWidget(DateTimePicker1, 0, 1);
    fields_->addWidget(new QLabel(QStringLiteral("分店")), 1, 0);
    fields_->addWidget(ComboBox2, 1, 1);
    fields_->addWidget(new QLabel(QStringLiteral("商家")), 3, 0);
    fields_->addWidget(ComboBox1, 3, 1);
    fields_->addWidget(new QLabel(QStringLiteral("金额")), 5, 0);
    fields_->addWidget(Edit1, 5, 1);
    // The 元 label takes column 2. The remark spans columns 1 and 2, and row 6 takes any extra
    // height.
    fields_->addWidget(new QLabel(QStringLiteral("元")), 5, 2);
    fields_->addWidget(new QLabel(QStringLiteral("说明")), 6, 0, Qt::AlignTop);
    fields_->addWidget(Memo1, 6, 1, 1, 2);
    fields_->setColumnStretch(1, 1);
    fields_->setRowStretch(6, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {BitBtn1, BitBtn3}) {
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields_, 1);
    layout->addLayout(buttons);
    resize(size);

    // Enter moves the focus from date to branch, merchant, amount and remark, and then to the save
    // button.
    ui::onEnter(DateTimePicker1, [this] { ComboBox2->setFocus(); });
    ui::onEnter(ComboBox2, [this] { ComboBox1->setFocus(); });
    // The entry form passes Merchant and the change form passes Amount, so picking a branch in the
    // change form skips the merchant.
    onChoice(ComboBox2, [this, afterBranch] {
        if (afterBranch == AfterBranch::Merchant)
            ComboBox1->setFocus();
        else
            Edit1->setFocus();
    });
    ui::onEnter(ComboBox1, [this] { Edit1->setFocus(); });
    onChoice(ComboBox1, [this] { Edit1->setFocus(); });
    // Taking a pinyin match also sends the focus to the amount, just as a choice or Enter does.
    connect(ComboBox1, &ui::PinyinSearchBox::matchTaken, Edit1, [this] { Edit1->setFocus(); });
    // Every merchant of the register's kind; the box narrows them to what is typed, by pinyin too.
    ComboBox1->setNameSource([this] {
        return DM1.ADOall.values(
            Statement(QString::fromUtf8(kind_.merchantListStatement)).text(QStringLiteral("typed"), QStringLiteral("")),
            QStringLiteral("商家名称"));
    });
    ui::onEnter(Edit1, [this] { Memo1->setFocus(); });
    ui::onEnter(Memo1, [this] { BitBtn1->setFocus(); });
    // The lists are refilled right before each popup opens, so branches or merchants added
    // elsewhere appear without reopening the form.
    connect(ComboBox2, &ui::RefillingComboBox::aboutToShowPopup, this,
            [this] { ui::guarded([this] { ComboBox2DropDown(); }); });
    connect(ComboBox1, &ui::RefillingComboBox::aboutToShowPopup, this,
            [this] { ui::guarded([this] { ComboBox1DropDown(); }); });
    ui::onClick(BitBtn1, this, &RegisterForm::BitBtn1Click);
    // 退出 rejects the dialog and writes nothing.
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
}

void RegisterForm::ComboBox2DropDown() {
    ComboBox2->refill(DM1.ADOall.values(Statement(branchesStatement), QStringLiteral("分店名称")));
}

void RegisterForm::ComboBox1DropDown() {
    // The popup holds only what namesFound returns for the current text, so the list narrows to
    // what is typed.
    ComboBox1->refill(ComboBox1->namesFound(ComboBox1->currentText()));
}

bool RegisterForm::inputsAreComplete() {
    // Trimming writes back into the widgets, so the saved values match what is shown.
    ComboBox2->setEditText(ComboBox2->currentText().trimmed());
    Memo1->setPlainText(Memo1->toPlainText().trimmed());
    // Only amount and merchant are required; branch and remark may stay empty.
    if (!ui::requiredFilled({{.field = Edit1, .message = QStringLiteral("请填写金额！")},
                             {.field = ComboBox1, .message = QStringLiteral("请选择商家！")}}))
        return false;
    // Pasted text passes the key filter; "1-2" or a lone "-" must not reach the ledger.
    try {
        // The parsed value is not kept. input() still passes the amount on as text.
        store::Money::parseOrThrow(Edit1->text());
    } catch (const store::UserError& error) {
        ui::tell(error.message(), QStringLiteral("提示"), ui::Icon::Error);
        Edit1->setFocus();
        return false;
    }
    return true;
}

// The order follows EntryInput: branch, date, merchant, amount, remark.
EntryInput RegisterForm::input() const {
    return {ComboBox2->currentText(), DateTimePicker1->date(), ComboBox1->currentText(), Edit1->text(),
            Memo1->toPlainText()};
}

bool RegisterForm::save(const std::function<void()>& write) {
    try {
        // Only UserError is caught. Any other exception leaves save and reaches the caller.
        write();
    } catch (const store::UserError& error) {
        ui::showMessage(error.message());
        return false;
    }
    // After the commit. A list the register never opened, or whose last search was refused, stays as it is.
    store::QueryModel& list = DM1.*kind_.query;
    if (list.isOpen())
        ui::guarded([&] { list.requery(); });
    return true;
}

RegisterEntryForm::RegisterEntryForm(const RegisterKind& kind, const QString& className, QWidget* parent)
    : RegisterForm(kind, className, QString::fromUtf8(kind.entryCaption), kind.entrySize, AfterBranch::Merchant, parent)
    , SpeedButton1(named(new QToolButton, "SpeedButton1"))
    , SpeedButton2(named(new QToolButton, "SpeedButton2")) {
    SpeedButton1->setText(QStringLiteral("设置分店"));
    SpeedButton2->setText(QStringLiteral("设置商家"));
    for (QToolButton* button : {SpeedButton1, SpeedButton2})
        button->setAutoRaise(true);
    fields()->addWidget(SpeedButton1, 2, 1, Qt::AlignRight);
    fields()->addWidget(SpeedButton2, 4, 1, Qt::AlignRight);
    ui::onClick(SpeedButton1, this, &RegisterEntryForm::SpeedButton1Click);
    ui::onClick(SpeedButton2, this, &RegisterEntryForm::SpeedButton2Click);
}

void RegisterEntryForm::FormShow() {
    // Opening the branch statement on ADOall only tests whether any branch exists. An empty table
    // brings a message, then the branch setting.
    DM1.ADOall.close();
    DM1.ADOall.setSql(Statement(branchesStatement));
    DM1.ADOall.open();
    if (DM1.ADOall.eof()) {
        ui::showMessage(QStringLiteral("请设置您的分店名称!"));
        SpeedButton1Click();
    }
    // Every field is reset on show. After a save, only amount and remark are cleared.
    ComboBox2->empty();
    ComboBox1->empty();
    Edit1->clear();
    Memo1->clear();
    DateTimePicker1->setDate(ui::today());
    DateTimePicker1->setFocus();
}

void RegisterEntryForm::BitBtn1Click() {
    // The write is reached only when the inputs pass. addEntry gets the kind and a snapshot of the
    // fields.
    if (!inputsAreComplete() || !save([this] { addEntry(kind(), input()); }))
        return;
    ui::tell(QString::fromUtf8(kind().addedMessage), QStringLiteral("提示"), ui::Icon::Information);
    // Date, branch and merchant stay for the next entry of the same kind.
    Edit1->clear();
    Memo1->clear();
    DateTimePicker1->setFocus();
}

void RegisterEntryForm::SpeedButton1Click() {
    ui::clickMenuItem(QStringLiteral("N21"));
}

void RegisterEntryForm::SpeedButton2Click() {
    ui::clickMenuItem(QStringLiteral("N8"));
}

RegisterChangeForm::RegisterChangeForm(const RegisterKind& kind, const QString& className, QWidget* parent)
    : RegisterForm(kind, className, QString::fromUtf8(kind.changeCaption), kind.changeSize, AfterBranch::Amount,
                   parent) {}

void RegisterChangeForm::showEntry(const QString& number, const EntryInput& shown) {
    // Both are kept for the save; changeEntry receives the shown values along with the new input.
    number_ = number;
    shown_ = shown;
    DateTimePicker1->setDate(shown.date);
    ComboBox2->setEditText(shown.branch);
    ComboBox1->setEditText(shown.merchant);
    // The amount as the list shows it; the form reads it back exactly.
    const std::optional<store::Money> amount = store::Money::parse(shown.amount);
    Edit1->setText(amount ? amount->toDisplayString() : shown.amount);
    Memo1->setPlainText(shown.remark);
}

void RegisterChangeForm::FormShow() {
    // Only payablesRegister sets changeShowStatement; a receivables change form fills its merchant
    // list when the list drops down.
    if (kind().changeShowStatement)
        ComboBox1->refill(
            DM1.ADOall.values(Statement(QString::fromUtf8(kind().changeShowStatement)), QStringLiteral("商家名称")));
    DateTimePicker1->setFocus();
}

void RegisterChangeForm::BitBtn1Click() {
    if (!inputsAreComplete())
        return;
    if (!save([this] { changeEntry(kind(), number_, shown_, input()); }))
        return;
    ui::tell(QString::fromUtf8(kind().changedMessage), QStringLiteral("提示"), ui::Icon::Information);
    // The number is cleared only after a successful save; then the dialog closes.
    number_.clear();
    accept();
}

} // namespace ledger
