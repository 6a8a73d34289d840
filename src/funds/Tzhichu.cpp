/*
 * Collects one income or expenditure, checks it, and hands it to bookCashEntry. FormShow empties
 * the fields, loads the account and branch lists once per showing, and forces the type to 支出. The
 * description, person and handler lists are read again from the cash book each time one drops
 * down. Switching the type relabels the fields and empties the booking fields, as a successful
 * save also does; account and branch keep their choice for the next booking.
 */
#include "funds/Tzhichu.h"

#include "funds/CashBook.h"
#include "store/ChineseOrder.h"
#include "store/DbError.h"
#include "store/TDM1.h"
#include "ui/AmountEdit.h"
#include "ui/ButtonRow.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/Handler.h"
#include "ui/Named.h"
#include "ui/RadioGroup.h"
#include "ui/RefillingComboBox.h"
#include "ui/RequiredFields.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace funds {

using store::DM1;
using store::Statement;
using ui::named;

namespace {

// Positions of the two radio buttons, in the order the group is built: 收入 first, 支出 second.
constexpr int incomeIndex = 0;
constexpr int expenditureIndex = 1;

// The drop-down lists keep their items in Chinese order; an empty value is no choice worth offering.
QStringList sortedValues(const QString& statement, const QString& field) {
    // For example, values {"", 工行, 建行} come back as the two names in Chinese order, without the
    // empty one.
    QStringList values = DM1.ADOall.values(Statement(statement), field);
    values.removeAll(QString());
    store::sortChinese(values);
    return values;
}

// Every drop-down in this window gets the same minimum width, so the field column lines up.
ui::RefillingComboBox* comboBox(const char* name) {
    auto* box = named(new ui::RefillingComboBox, name);
    box->setMinimumWidth(200);
    return box;
}

} // namespace

Tzhichu::Tzhichu(QWidget* parent)
    : TaskWindow(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Tzhichu"));
    setWindowTitle(QStringLiteral("日常收支管理"));

    RadioGroup1 =
        named(new ui::RadioGroup(QStringLiteral("请选择"), {QStringLiteral("收入"), QStringLiteral("支出")}, 2),
              "RadioGroup1");
    Label1 = named(new QLabel(QStringLiteral("支出金额")), "Label1");
    Edit1 = named(new ui::AmountEdit(nullptr, false), "Edit1");
    Label2 = named(new QLabel(QStringLiteral("提款人")), "Label2");
    ComboBox2 = comboBox("ComboBox2");
    Label5 = named(new QLabel(QStringLiteral("银行账户")), "Label5");
    ComboBox4 = comboBox("ComboBox4");
    Label3 = named(new QLabel(QStringLiteral("经手人")), "Label3");
    ComboBox3 = comboBox("ComboBox3");
    Label6 = named(new QLabel(QStringLiteral("分店")), "Label6");
    ComboBox5 = comboBox("ComboBox5");
    Label4 = named(new QLabel(QStringLiteral("支出说明")), "Label4");
    ComboBox1 = comboBox("ComboBox1");
    BitBtn1 = named(new QPushButton(QStringLiteral("保存")), "BitBtn1");
    BitBtn2 = named(new QPushButton(QStringLiteral("退出")), "BitBtn2");

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(10);
    int row = 0;
    // Rows 0 to 5 follow this order, with labels right-aligned in column 0 and fields in column 1;
    // it is also the order of the Enter walk below.
    for (auto [label, field] : {std::pair<QLabel*, QWidget*>{Label1, Edit1},
                                {Label2, ComboBox2},
                                {Label5, ComboBox4},
                                {Label3, ComboBox3},
                                {Label6, ComboBox5},
                                {Label4, ComboBox1}}) {
        fields->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        fields->addWidget(field, row, 1);
        ++row;
    }
    for (QPushButton* button : {BitBtn1, BitBtn2})
        button->setMinimumSize(90, 30);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(14);
    layout->addWidget(RadioGroup1);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(ui::centredButtons({BitBtn1, BitBtn2}));
    // The window cannot be resized: it takes its laid-out size, widened to at least 340 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));

    connect(RadioGroup1, &ui::RadioGroup::itemIndexChanged, this,
            [this] { ui::guarded([this] { RadioGroup1Click(); }); });
    ui::onClick(BitBtn1, this, &Tzhichu::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The lists refill just before their popup shows, so values saved since the window opened are
    // offered too.
    connect(ComboBox1, &ui::RefillingComboBox::aboutToShowPopup, this,
            [this] { ui::guarded([this] { ComboBox1DropDown(); }); });
    connect(ComboBox2, &ui::RefillingComboBox::aboutToShowPopup, this,
            [this] { ui::guarded([this] { ComboBox2DropDown(); }); });
    connect(ComboBox3, &ui::RefillingComboBox::aboutToShowPopup, this,
            [this] { ui::guarded([this] { ComboBox3DropDown(); }); });
    // Enter walks amount → person → account → handler → branch → description → 保存; on the type it goes to
    // the amount, where the walk starts, rather than saving.
    for (int i = incomeIndex; i <= expenditureIndex; ++i)
        ui::onEnter(RadioGroup1->button(i), [this] { Edit1->setFocus(); });
    ui::onEnter(Edit1, [this] { ComboBox2->setFocus(); });
    ui::onEnter(ComboBox2, [this] { ComboBox4->setFocus(); });
    ui::onEnter(ComboBox4, [this] { ComboBox3->setFocus(); });
    ui::onEnter(ComboBox3, [this] { ComboBox5->setFocus(); });
    ui::onEnter(ComboBox5, [this] { ComboBox1->setFocus(); });
    ui::onEnter(ComboBox1, [this] { BitBtn1->setFocus(); });
}

// Account and branch lists are loaded here and not on drop-down; the other three start empty and
// fill when first opened.
void Tzhichu::FormShow() {
    Edit1->clear();
    for (ui::RefillingComboBox* box : {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5})
        box->empty();
    ComboBox4->addItems(
        sortedValues(QStringLiteral("select distinct 银行账户 from 银行账户 "), QStringLiteral("银行账户")));
    // With three accounts the first in Chinese order is preselected; with none, index -1 leaves
    // the field blank.
    ComboBox4->setCurrentIndex(ComboBox4->count() > 0 ? 0 : -1);
    ComboBox5->addItems(sortedValues(QStringLiteral("select * from 分店名称 "), QStringLiteral("分店名称")));
    ComboBox5->setCurrentIndex(ComboBox5->count() > 0 ? 0 : -1);
    // Through income to expenditure, so the window always opens on "支出" whatever was chosen last time.
    RadioGroup1->setItemIndex(incomeIndex);
    // The change to 支出 reaches RadioGroup1Click through itemIndexChanged, which sets the
    // expenditure labels and empties the booking fields.
    RadioGroup1->setItemIndex(expenditureIndex);
    Edit1->setFocus();
}

void Tzhichu::RadioGroup1Click() {
    // Every index other than incomeIndex counts as expenditure, the same rule BitBtn1Click uses
    // when it builds the booking.
    const bool income = RadioGroup1->itemIndex() == incomeIndex;
    Label1->setText(income ? QStringLiteral("收入金额") : QStringLiteral("支出金额"));
    Label2->setText(income ? QStringLiteral("交款人") : QStringLiteral("提款人"));
    Label4->setText(income ? QStringLiteral("收入说明") : QStringLiteral("支出说明"));
    // Only the amount, person, handler and description are emptied; account and branch stay as
    // chosen.
    emptyBookingFields();
}

// Only the typed text is cleared; items already in the lists stay, and focus returns to the amount
// for the next booking.
void Tzhichu::emptyBookingFields() {
    Edit1->clear();
    for (ui::RefillingComboBox* box : {ComboBox1, ComboBox2, ComboBox3})
        box->setEditText(QString());
    Edit1->setFocus();
}

// Description and handler are trimmed in the fields themselves, so the shown text matches what is
// saved; account and branch are trimmed only into the booking, and the person is not trimmed.
void Tzhichu::BitBtn1Click() {
    for (ui::RefillingComboBox* box : {ComboBox1, ComboBox3})
        box->setEditText(box->currentText().trimmed());
    // Only the amount and the person are required; account, branch, handler and description may be
    // saved empty.
    if (!ui::requiredFilled({{.field = Edit1, .message = QStringLiteral("请填写金额！")},
                             {.field = ComboBox2, .message = QStringLiteral("请填写提款人/交款人！")}}))
        return;
    CashBooking booking;
    booking.type = RadioGroup1->itemIndex() == incomeIndex ? BookingType::Income : BookingType::Expenditure;
    booking.person = ComboBox2->currentText();
    booking.account = ComboBox4->currentText().trimmed();
    booking.handler = ComboBox3->currentText();
    booking.branch = ComboBox5->currentText().trimmed();
    booking.description = ComboBox1->currentText();
    // The moment is taken before anything is parsed or written, and it supplies both the date and
    // the time columns.
    booking.at = ui::now();
    try {
        // A pasted amount that is no plain number is refused here, before anything is written.
        booking.amount = store::Money::parseOrThrow(Edit1->text());
    } catch (const store::UserError& error) {
        ui::showMessage(error.message());
        Edit1->setFocus();
        return;
    }
    try {
        // The returned cash-book number is not used by this window.
        bookCashEntry(booking);
    } catch (const store::UserError& error) {
        // Nothing was stored; the fields keep what was typed for a correction.
        ui::showMessage(error.message());
        return;
    }
    // This is reached only when the booking was stored.
    ui::tell(QStringLiteral("日常收入/支出保存成功！"), QStringLiteral("提示"), ui::Icon::Information);
    emptyBookingFields();
}

void Tzhichu::ComboBox1DropDown() {
    // The statement already sorts, but sortedValues re-sorts in Chinese order, so the database's
    // own order does not matter.
    ComboBox1->refill(sortedValues(QStringLiteral("select distinct 支出说明 from 日常支出记录 order by 支出说明"),
                                   QStringLiteral("支出说明")));
}

void Tzhichu::ComboBox2DropDown() {
    ComboBox2->refill(sortedValues(QStringLiteral("select distinct 提款人 from 日常支出记录 order by 提款人"),
                                   QStringLiteral("提款人")));
}

void Tzhichu::ComboBox3DropDown() {
    ComboBox3->refill(sortedValues(QStringLiteral("select distinct 经手人 from 日常支出记录 order by 经手人"),
                                   QStringLiteral("经手人")));
}

} // namespace funds
