/*
 * Queries bills, with receivables in DBGridEh1 over DM1.ADOQuery6 and payables in DBGridEh2 over
 * DM1.ADOQuery7, side by side. FormShow sets both pickers to today, ticks all dates, resets the
 * merchant and branch lists and runs the query. BitBtn1Click builds one BillFilter and opens both
 * queries with it, so the two grids always share the same conditions. The lists are refilled from
 * the database again each time their popup opens. Printing takes its titles from the hidden Edit7
 * and Edit8, and both exports share exporter_.
 */
#include "reports/Tzhangdanchaxun.h"

#include "output/Layout.h"
#include "output/ReportPreview.h"
#include "store/TDM1.h"
#include "ui/DataGrid.h"
#include "ui/DatePickers.h"
#include "ui/Dialogs.h"
#include "ui/FilterList.h"
#include "ui/Handler.h"
#include "ui/Named.h"
#include "ui/PinyinSearchBox.h"
#include "ui/RedText.h"
#include "ui/RefillingComboBox.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace reports {

using store::DM1;
using store::Statement;
using ui::named;

namespace {

// These are the all-entries of the merchant and branch lists. FormShow and the popup refills pass
// them to the filter-list helpers.
const QString allMerchants = QStringLiteral("全部商家");
const QString allBranches = QStringLiteral("全部分店");

// One definition serves both grids, so both footers show "合计条数" beside the row count and "合计金额"
// beside the sum of 金额.
QList<ui::GridColumn> billColumns() {
    return {
        {QStringLiteral("日期"), {}, 80, ui::Footer::fixed(QStringLiteral("合计条数"))},
        {QStringLiteral("分店"), {}, 70, ui::Footer::rowCount()},
        {QStringLiteral("商家"), {}, 130, ui::Footer::fixed(QStringLiteral("合计金额"))},
        {QStringLiteral("金额"), {}, 70, ui::Footer::sum()},
        {QStringLiteral("说明"), {}, 90, ui::Footer::none()},
    };
}

} // namespace

// Beyond a plain dialog, these flags add the system menu and a maximize button.
Tzhangdanchaxun::Tzhangdanchaxun(QWidget* parent)
    : TaskWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
    , ComboBox1(named(new ui::PinyinSearchBox, "ComboBox1"))
    , ComboBox2(named(new ui::RefillingComboBox, "ComboBox2"))
    , DateTimePicker1(ui::datePicker("DateTimePicker1"))
    , DateTimePicker2(ui::datePicker("DateTimePicker2"))
    , CheckBox1(named(new QCheckBox(QStringLiteral("查询全部日期")), "CheckBox1"))
    , BitBtn1(named(new QPushButton(QStringLiteral("查询账单")), "BitBtn1"))
    , BitBtn6(named(new QPushButton(QStringLiteral("退出")), "BitBtn6"))
    , BitBtn4(named(new QPushButton(QStringLiteral("打印应收款账单")), "BitBtn4"))
    , BitBtn7(named(new QPushButton(QStringLiteral("打印应付款账单")), "BitBtn7"))
    , BitBtn5(named(new QPushButton(QStringLiteral("应收款账单导出到EXCEL")), "BitBtn5"))
    , BitBtn8(named(new QPushButton(QStringLiteral("应付款账单导出到EXCEL")), "BitBtn8"))
    , DBGridEh1(named(new ui::DataGrid, "DBGridEh1"))
    , DBGridEh2(named(new ui::DataGrid, "DBGridEh2"))
    , Edit7(named(new QLineEdit(QStringLiteral("应收款账单")), "Edit7"))
    , Edit8(named(new QLineEdit(QStringLiteral("应付款账单")), "Edit8")) {
    setObjectName(QStringLiteral("Tzhangdanchaxun"));
    setWindowTitle(QStringLiteral("账单查询"));
    buildLayout();

    ui::onClick(BitBtn1, this, &Tzhangdanchaxun::BitBtn1Click);
    connect(BitBtn6, &QPushButton::clicked, this, &QDialog::reject);
    ui::onClick(BitBtn4, this, &Tzhangdanchaxun::BitBtn4Click);
    ui::onClick(BitBtn7, this, &Tzhangdanchaxun::BitBtn7Click);
    ui::onClick(BitBtn5, this, &Tzhangdanchaxun::BitBtn5Click);
    ui::onClick(BitBtn8, this, &Tzhangdanchaxun::BitBtn8Click);
    // The lists follow the database also while the window stays open.
    ui::searchOwnItems(*ComboBox1);
    // A popup refill passes false and so uses refillFilterList. Only FormShow passes true, which
    // uses resetFilterList.
    connect(ComboBox1, &ui::RefillingComboBox::aboutToShowPopup, this,
            [this] { ui::guarded([this] { refillMerchants(false); }); });
    connect(ComboBox2, &ui::RefillingComboBox::aboutToShowPopup, this,
            [this] { ui::guarded([this] { refillBranches(false); }); });
}

void Tzhangdanchaxun::buildLayout() {
    // Both lists stay wide enough for at least 10 characters, whatever their items.
    for (ui::RefillingComboBox* list : std::initializer_list<ui::RefillingComboBox*>{ComboBox1, ComboBox2}) {
        list->setMinimumContentsLength(10);
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    ui::redBold(*CheckBox1);

    auto* merchantGroup = new QGroupBox(QStringLiteral("商家条件"));
    auto* merchantLayout = new QHBoxLayout(merchantGroup);
    merchantLayout->addWidget(new QLabel(QStringLiteral("商家")));
    merchantLayout->addWidget(ComboBox1, 1);
    auto* branchGroup = new QGroupBox(QStringLiteral("分店条件"));
    auto* branchLayout = new QHBoxLayout(branchGroup);
    branchLayout->addWidget(new QLabel(QStringLiteral("分店")));
    branchLayout->addWidget(ComboBox2, 1);
    auto* dates = ui::dateRange(DateTimePicker1, DateTimePicker2, CheckBox1);

    auto* conditions = named(new QGroupBox(QStringLiteral("设置查询条件")), "GroupBox1");
    auto* conditionsLayout = new QHBoxLayout(conditions);
    auto* names = new QVBoxLayout;
    names->addWidget(merchantGroup);
    names->addWidget(branchGroup);
    conditionsLayout->addLayout(names);
    conditionsLayout->addSpacing(8);
    conditionsLayout->addLayout(dates);
    ui::redCaption(*conditions);

    BitBtn1->setDefault(true);
    auto* queryButtons = new QVBoxLayout;
    queryButtons->addStretch();
    for (QPushButton* button : {BitBtn1, BitBtn6}) {
        button->setMinimumSize(96, 36);
        queryButtons->addWidget(button);
    }
    queryButtons->addStretch();

    auto* outputButtons = new QGridLayout;
    outputButtons->addWidget(BitBtn4, 0, 0);
    outputButtons->addWidget(BitBtn7, 0, 1);
    outputButtons->addWidget(BitBtn5, 1, 0);
    outputButtons->addWidget(BitBtn8, 1, 1);
    for (QPushButton* button : {BitBtn4, BitBtn7, BitBtn5, BitBtn8})
        button->setMinimumHeight(36);
    // The stretch in row 2 keeps the four output buttons packed at the top.
    outputButtons->setRowStretch(2, 1);
    Edit7->hide();
    Edit8->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(conditions);
    top->addLayout(queryButtons);
    top->addStretch(1);
    top->addLayout(outputButtons);
    // The hidden edits sit in the layout only to give them a parent. Their text is the printed
    // title.
    top->addWidget(Edit7);
    top->addWidget(Edit8);

    DBGridEh1->setColumns(billColumns());
    DBGridEh1->setModel(&DM1.ADOQuery6);
    DBGridEh1->setHint(QStringLiteral("单击列头排序，Ctrl+单击列头按多列排序，Ctrl+F查找"));
    DBGridEh2->setColumns(billColumns());
    DBGridEh2->setModel(&DM1.ADOQuery7);
    // Unlike DBGridEh1, the payables grid has sorting, find and tooltips turned off and gets no
    // hint.
    DBGridEh2->setSortingEnabled(false);
    DBGridEh2->setFindEnabled(false);
    DBGridEh2->setToolTipsEnabled(false);

    auto* receivables = new QGroupBox(QStringLiteral("应收款账单"));
    (new QVBoxLayout(receivables))->addWidget(DBGridEh1);
    auto* payables = new QGroupBox(QStringLiteral("应付款账单"));
    (new QVBoxLayout(payables))->addWidget(DBGridEh2);
    auto* grids = new QHBoxLayout;
    grids->addWidget(receivables);
    grids->addWidget(payables);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grids, 1);

    // The tab order runs from the conditions through the query buttons to the output buttons.
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, DateTimePicker1);
    setTabOrder(DateTimePicker1, DateTimePicker2);
    setTabOrder(DateTimePicker2, CheckBox1);
    setTabOrder(CheckBox1, BitBtn1);
    setTabOrder(BitBtn1, BitBtn6);
    setTabOrder(BitBtn6, BitBtn4);
    setTabOrder(BitBtn4, BitBtn7);
    setTabOrder(BitBtn7, BitBtn5);
    setTabOrder(BitBtn5, BitBtn8);
    resize(1000, 640);
}

// Reads every merchant name in name order. The reset flag chooses between resetting the list and
// refilling it.
void Tzhangdanchaxun::refillMerchants(bool reset) {
    const QStringList names =
        DM1.ADOall.values(Statement("select * from 商家 order by 商家名称 "), QStringLiteral("商家名称"));
    reset ? ui::resetFilterList(*ComboBox1, allMerchants, names)
          : ui::refillFilterList(*ComboBox1, allMerchants, names);
}

// Same as refillMerchants, but reads the branch-name table into ComboBox2.
void Tzhangdanchaxun::refillBranches(bool reset) {
    const QStringList names =
        DM1.ADOall.values(Statement("select * from 分店名称 order by 分店名称 "), QStringLiteral("分店名称"));
    reset ? ui::resetFilterList(*ComboBox2, allBranches, names) : ui::refillFilterList(*ComboBox2, allBranches, names);
}

// The order matters: the dates and lists are set before BitBtn1Click reads them through filter().
void Tzhangdanchaxun::FormShow() {
    DateTimePicker1->setDate(ui::today());
    DateTimePicker2->setDate(ui::today());
    refillMerchants(true);
    refillBranches(true);
    CheckBox1->setChecked(true);
    ComboBox1->setFocus();
    BitBtn1Click();
}

// ui::filterValue reads each list against its all-entry, and chosenDates reads the pickers and the
// all-dates box.
BillFilter Tzhangdanchaxun::filter() const {
    BillFilter filter;
    filter.branch = ui::filterValue(*ComboBox2);
    filter.merchant = ui::filterValue(*ComboBox1);
    filter.dates = ui::chosenDates(*DateTimePicker1, *DateTimePicker2, *CheckBox1);
    return filter;
}

void Tzhangdanchaxun::BitBtn1Click() {
    // A single snapshot guarantees that the receivable and payable queries use the same values.
    const BillFilter chosen = filter();
    DM1.ADOQuery6.open(billStatement(BillTable::Receivables, chosen));
    DM1.ADOQuery7.open(billStatement(BillTable::Payables, chosen));
}

void Tzhangdanchaxun::BitBtn4Click() {
    // Prints the rows of the receivables query under the title held in Edit7.
    output::print(output::layouts::receivableBill(), *Edit7, DM1.ADOQuery6);
}

void Tzhangdanchaxun::BitBtn7Click() {
    output::print(output::layouts::payableBill(), *Edit8, DM1.ADOQuery7);
}

void Tzhangdanchaxun::BitBtn5Click() {
    exporter_.run(*DBGridEh1, QStringLiteral("应收款账单"));
}

void Tzhangdanchaxun::BitBtn8Click() {
    exporter_.run(*DBGridEh2, QStringLiteral("应付款账单"));
}

} // namespace reports
