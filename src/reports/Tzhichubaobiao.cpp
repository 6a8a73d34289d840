/*
 * Produces a bank-account movement report over DM1.ADOQuery14. The merchant, branch and account
 * lists come from the journal; they are filled on show and refilled whenever their popup opens.
 * ComboBox4 holds a fixed category list. A caller may prepare a MovementFilter before the window
 * shows; FormShow applies it once after resetting every control and then runs the query.
 * BitBtn1Click clears merchant and branch for the transfer category before opening the movements
 * with filter().
 */
#include "reports/Tzhichubaobiao.h"

#include "reports/JournalLists.h"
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
#include <QPushButton>
#include <QVBoxLayout>

namespace reports {

using store::DM1;
using store::Statement;
using ui::named;

namespace {

// Member pointers paired with list definitions. The constructor and FormShow both walk this table,
// so the same three lists are connected and filled.
const std::pair<ui::RefillingComboBox * Tzhichubaobiao::*, const JournalList*> journalLists[] = {
    {&Tzhichubaobiao::ComboBox1, &journalMerchants},
    {&Tzhichubaobiao::ComboBox2, &journalBranches},
    {&Tzhichubaobiao::ComboBox3, &journalAccounts},
};

} // namespace

Tzhichubaobiao::Tzhichubaobiao(QWidget* parent)
    : TaskWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowCloseButtonHint)
    , DateTimePicker1(ui::datePicker("DateTimePicker1"))
    , DateTimePicker2(ui::datePicker("DateTimePicker2"))
    , CheckBox1(named(new QCheckBox(QStringLiteral("查询全部日期")), "CheckBox1"))
    , ComboBox1(named(new ui::PinyinSearchBox, "ComboBox1"))
    , ComboBox2(named(new ui::RefillingComboBox, "ComboBox2"))
    , ComboBox3(named(new ui::RefillingComboBox, "ComboBox3"))
    , ComboBox4(named(new QComboBox, "ComboBox4"))
    , BitBtn1(named(new QPushButton(QStringLiteral("查询")), "BitBtn1"))
    , BitBtn4(named(new QPushButton(QStringLiteral("导出到EXCEL")), "BitBtn4"))
    , BitBtn2(named(new QPushButton(QStringLiteral("退出")), "BitBtn2"))
    , Label4(named(new QLabel(QStringLiteral("注意：正数代表收入，负数代表支出！")), "Label4"))
    , DBGridEh1(named(new ui::DataGrid, "DBGridEh1")) {
    setObjectName(QStringLiteral("Tzhichubaobiao"));
    setWindowTitle(QStringLiteral("银行账户资金收支报表"));
    buildLayout();

    ui::onClick(BitBtn1, this, &Tzhichubaobiao::BitBtn1Click);
    ui::onClick(BitBtn4, this, &Tzhichubaobiao::BitBtn4Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // A list opened shows the journal as it is now.
    for (const auto& [member, source] : journalLists) {
        // Resolves the member pointer for this window. The lambda captures the list and source
        // pointers by value.
        ui::RefillingComboBox* list = this->*member;
        connect(list, &ui::RefillingComboBox::aboutToShowPopup, this,
                [list, source] { ui::guarded([&] { fillJournalList(*list, *source, false); }); });
    }
}

void Tzhichubaobiao::buildLayout() {
    // ComboBox1 was created as a PinyinSearchBox, which makes this downcast match its real type.
    ui::searchOwnItems(*static_cast<ui::PinyinSearchBox*>(ComboBox1));
    for (QComboBox* list : {static_cast<QComboBox*>(ComboBox1), static_cast<QComboBox*>(ComboBox2),
                            static_cast<QComboBox*>(ComboBox3), ComboBox4}) {
        list->setMinimumContentsLength(10);
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    ui::redBold(*Label4);

    auto* dates = ui::dateRange(DateTimePicker1, DateTimePicker2, CheckBox1);

    auto* names = new QGridLayout;
    names->addWidget(new QLabel(QStringLiteral("商家")), 0, 0);
    names->addWidget(ComboBox1, 0, 1);
    names->addWidget(new QLabel(QStringLiteral("分店")), 1, 0);
    names->addWidget(ComboBox2, 1, 1);
    names->setRowStretch(2, 1);

    auto* kinds = new QGridLayout;
    kinds->addWidget(new QLabel(QStringLiteral("银行账户")), 0, 0);
    kinds->addWidget(ComboBox3, 0, 1);
    kinds->addWidget(new QLabel(QStringLiteral("类   别")), 1, 0);
    kinds->addWidget(ComboBox4, 1, 1);
    kinds->setRowStretch(2, 1);

    BitBtn1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {BitBtn1, BitBtn4, BitBtn2}) {
        button->setMinimumSize(96, 36);
        buttons->addWidget(button);
    }
    auto* commands = new QVBoxLayout;
    commands->addLayout(buttons);
    commands->addWidget(Label4);
    commands->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(dates);
    top->addSpacing(16);
    top->addLayout(names);
    top->addSpacing(16);
    top->addLayout(kinds);
    top->addSpacing(16);
    top->addLayout(commands);
    top->addStretch(1);

    DBGridEh1->setColumns({
        {QStringLiteral("日期"), {}, 80, ui::Footer::fixed(QStringLiteral("合计行数"))},
        {QStringLiteral("银行账户"), {}, 80, ui::Footer::rowCount()},
        {QStringLiteral("分店"), {}, 80, ui::Footer::none()},
        {QStringLiteral("商家"), {}, 200, ui::Footer::fixed(QStringLiteral("合计金额"))},
        {QStringLiteral("金额"), QStringLiteral("金额(元)"), 90, ui::Footer::sum()},
        {QStringLiteral("说明"), {}, 200, ui::Footer::none()},
        {QStringLiteral("经手人"), {}, 70, ui::Footer::none()},
        {QStringLiteral("类别"), {}, 100, ui::Footer::none()},
    });
    DBGridEh1->setModel(&DM1.ADOQuery14);
    DBGridEh1->setHint(QStringLiteral("单击列头排序，Ctrl+单击列头按多列排序，Ctrl+F查找"));
    auto* listGroup = new QGroupBox(QStringLiteral("银行账户资金收支报表"));
    (new QVBoxLayout(listGroup))->addWidget(DBGridEh1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(listGroup, 1);

    // The tab order follows the layout from the dates through the lists to the buttons.
    setTabOrder(DateTimePicker1, DateTimePicker2);
    setTabOrder(DateTimePicker2, CheckBox1);
    setTabOrder(CheckBox1, ComboBox1);
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, ComboBox3);
    setTabOrder(ComboBox3, ComboBox4);
    setTabOrder(ComboBox4, BitBtn1);
    setTabOrder(BitBtn1, BitBtn4);
    setTabOrder(BitBtn4, BitBtn2);
    resize(1040, 640);
}

void Tzhichubaobiao::FormShow() {
    DateTimePicker1->setDate(ui::today());
    DateTimePicker2->setDate(ui::today());
    CheckBox1->setChecked(true);
    // The categories are rebuilt on each show. Index 0 is 全部 and index 1 is transferCategory,
    // which BitBtn1Click tests by position.
    ComboBox4->clear();
    ComboBox4->addItems(
        {QStringLiteral("全部"), transferCategory, QStringLiteral("应收款结帐"), QStringLiteral("应付款结帐")});
    ComboBox4->setCurrentIndex(0);
    // Passing true resets each journal list, unlike the popup refills, which pass false.
    for (const auto& [member, source] : journalLists)
        fillJournalList(*(this->*member), *source, true);
    // The prepared filter is applied after the defaults so that it overrides them. It is then
    // cleared, so the next show starts from the defaults.
    if (prepared_)
        showFilter(*prepared_);
    prepared_.reset();
    BitBtn1Click();
}

// Only stores the filter. It takes effect at the next FormShow.
void Tzhichubaobiao::prepare(const MovementFilter& filter) {
    prepared_ = filter;
}

// An unknown category gives findText -1, which std::max turns into index 0 (全部). A filter without
// dates ticks all-dates and leaves the pickers at their current dates.
void Tzhichubaobiao::showFilter(const MovementFilter& filter) {
    ui::chooseFilterValue(*ComboBox1, filter.merchant);
    ui::chooseFilterValue(*ComboBox2, filter.branch);
    ui::chooseFilterValue(*ComboBox3, filter.account);
    if (filter.category)
        ComboBox4->setCurrentIndex(std::max(0, ComboBox4->findText(*filter.category)));
    CheckBox1->setChecked(!filter.dates);
    if (filter.dates) {
        DateTimePicker1->setDate(filter.dates->from);
        DateTimePicker2->setDate(filter.dates->to);
    }
}

// Index 0 (全部) leaves category unset, so the category is filtered only for indexes 1 and up.
MovementFilter Tzhichubaobiao::filter() const {
    MovementFilter filter;
    filter.account = ui::filterValue(*ComboBox3);
    filter.branch = ui::filterValue(*ComboBox2);
    filter.merchant = ui::filterValue(*ComboBox1);
    if (ComboBox4->currentIndex() > 0)
        filter.category = ComboBox4->currentText();
    filter.dates = ui::chosenDates(*DateTimePicker1, *DateTimePicker2, *CheckBox1);
    return filter;
}

void Tzhichubaobiao::BitBtn1Click() {
    // Transfers carry no merchant and no branch.
    if (ComboBox4->currentIndex() == 1) {
        ComboBox1->setCurrentIndex(0);
        ComboBox2->setCurrentIndex(0);
    }
    openMovements(DM1.ADOQuery14, filter());
}

void Tzhichubaobiao::BitBtn4Click() {
    exporter_.run(*DBGridEh1, QStringLiteral("银行账户资金收支报表"));
}

} // namespace reports
