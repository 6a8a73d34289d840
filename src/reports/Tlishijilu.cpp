/*
 * Queries the receivable and payable settlement history under one filter of merchant, branch, bank
 * account and dates. Receivables go into DM1.ADOQuery4 and payables into DM1.ADOQuery5, shown side
 * by side in two grids. Each side can be printed with its hidden title field or exported from its
 * grid. A settlement can be reversed from each grid's row menu or from the menu of the delete
 * button, and both paths reach reverse. reverse requires the administrator, a current row and
 * three confirmations. When the record is already gone it rereads both queries.
 */
#include "reports/Tlishijilu.h"

#include "access/CurrentOperator.h"
#include "ledger/Settlement.h"
#include "output/Layout.h"
#include "output/ReportPreview.h"
#include "reports/HistoryStatements.h"
#include "reports/JournalLists.h"
#include "reports/Reversal.h"
#include "store/TDM1.h"
#include "ui/DataGrid.h"
#include "ui/DatePickers.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/FilterList.h"
#include "ui/Handler.h"
#include "ui/Named.h"
#include "ui/PinyinSearchBox.h"
#include "ui/RedText.h"
#include "ui/RowMenu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace reports {

using store::DM1;
using store::Statement;
using ui::named;

namespace {

// The three questions before a reversal, naming the side (应收款 or 应付款).
QStringList reversalQuestions(const QString& side) {
    // %1 takes the repeat prefix and %2 the side's entry table name. All three questions share
    // this one text.
    const QString question =
        QStringLiteral("%1确实删除该笔%2结账记录？该操作不可恢复！请谨慎核对(只有系统管理员可以进行此操作)！");
    // The three questions differ only in the prefix: none, then 再次核对, then 第三次核对.
    return {question.arg(QString(), side), question.arg(QStringLiteral("再次核对,"), side),
            question.arg(QStringLiteral("第三次核对,"), side)};
}

// Footers give the label 合计条数 and the row count under 日期 and 分店, and the label 合计金额 with the
// summed amount under 商家 and 金额.
ui::DataGrid* settlementGrid(const char* name, store::QueryModel& query) {
    auto* grid = named(new ui::DataGrid, name);
    grid->setColumns({
        {QStringLiteral("日期"), {}, 80, ui::Footer::fixed(QStringLiteral("合计条数"))},
        {QStringLiteral("分店"), {}, 65, ui::Footer::rowCount()},
        {QStringLiteral("商家"), {}, 100, ui::Footer::fixed(QStringLiteral("合计金额"))},
        {QStringLiteral("金额"), {}, 70, ui::Footer::sum()},
        {QStringLiteral("说明"), {}, 70, {}},
        {QStringLiteral("银行账户"), {}, 70, {}},
    });
    // The grid shows the given query directly, so reopening that query refreshes this grid.
    grid->setModel(&query);
    return grid;
}

} // namespace

// N4's initializer adds a separator first through the comma operator, so the button menu reads N3,
// a line, N4. This relies on PopupMenu3 being constructed before N3 and N4.
Tlishijilu::Tlishijilu(QWidget* parent)
    : TaskWindow(parent,
                 Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , ComboBox1(ui::filterList<ui::PinyinSearchBox>("ComboBox1"))
    , ComboBox2(ui::filterList("ComboBox2"))
    , ComboBox3(ui::filterList("ComboBox3"))
    , DateTimePicker1(ui::datePicker("DateTimePicker1"))
    , DateTimePicker2(ui::datePicker("DateTimePicker2"))
    , CheckBox1(named(new QCheckBox(QStringLiteral("查询全部日期")), "CheckBox1"))
    , BitBtn1(named(new QPushButton(QStringLiteral("查询结账历史记录")), "BitBtn1"))
    , RzMenuButton1(named(new QPushButton(QStringLiteral("删除结账历史记录")), "RzMenuButton1"))
    , PopupMenu3(named(new QMenu(this), "PopupMenu3"))
    , N3(named(PopupMenu3->addAction(QStringLiteral("删除应收款结账历史记录")), "N3"))
    , N4((PopupMenu3->addSeparator(), named(PopupMenu3->addAction(QStringLiteral("删除应付款结账历史记录")), "N4")))
    , BitBtn6(named(new QPushButton(QStringLiteral("退出")), "BitBtn6"))
    , BitBtn4(named(new QPushButton(QStringLiteral("打印应收款结账记录")), "BitBtn4"))
    , BitBtn7(named(new QPushButton(QStringLiteral("打印应付款结账记录")), "BitBtn7"))
    , BitBtn5(named(new QPushButton(QStringLiteral("应收款结账记录导出到EXCEL")), "BitBtn5"))
    , BitBtn8(named(new QPushButton(QStringLiteral("应付款结账记录导出到EXCEL")), "BitBtn8"))
    , DBGridEh1(settlementGrid("DBGridEh1", DM1.ADOQuery4))
    , DBGridEh2(settlementGrid("DBGridEh2", DM1.ADOQuery5))
    , PopupMenu1(named(new QMenu(this), "PopupMenu1"))
    , N1(named(PopupMenu1->addAction(QStringLiteral("删除应收款结账记录")), "N1"))
    , PopupMenu2(named(new QMenu(this), "PopupMenu2"))
    , N2(named(PopupMenu2->addAction(QStringLiteral("删除应付款结账记录")), "N2"))
    , Edit7(named(new QLineEdit(QStringLiteral("应收款结账历史记录")), "Edit7"))
    , Edit8(named(new QLineEdit(QStringLiteral("应付款结账历史记录")), "Edit8")) {
    // ComboBox1 is created as a ui::PinyinSearchBox, which is what makes this cast valid.
    ui::searchOwnItems(*static_cast<ui::PinyinSearchBox*>(ComboBox1));
    setObjectName(QStringLiteral("Tlishijilu"));
    setWindowTitle(QStringLiteral("结账历史记录查询"));
    buildLayout();

    ui::onClick(BitBtn1, this, &Tlishijilu::BitBtn1Click);
    ui::onClick(BitBtn4, this, &Tlishijilu::BitBtn4Click);
    ui::onClick(BitBtn7, this, &Tlishijilu::BitBtn7Click);
    ui::onClick(BitBtn5, this, &Tlishijilu::BitBtn5Click);
    ui::onClick(BitBtn8, this, &Tlishijilu::BitBtn8Click);
    connect(BitBtn6, &QPushButton::clicked, this, &QDialog::reject);
    // The row-menu actions and the delete button's menu actions share handlers: N1 and N3 reverse
    // receivables, N2 and N4 payables.
    ui::onTriggered(N1, this, &Tlishijilu::N1Click);
    ui::onTriggered(N2, this, &Tlishijilu::N2Click);
    ui::onTriggered(N3, this, &Tlishijilu::N1Click);
    ui::onTriggered(N4, this, &Tlishijilu::N2Click);
    // A right-click on either grid offers only the reversal for that grid's side.
    ui::attachRowMenu(*DBGridEh1->view(), *PopupMenu1);
    ui::attachRowMenu(*DBGridEh2->view(), *PopupMenu2);
    // Enter in a filter runs the query.
    for (QWidget* field :
         {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ComboBox2), static_cast<QWidget*>(ComboBox3),
          static_cast<QWidget*>(DateTimePicker1), static_cast<QWidget*>(DateTimePicker2)})
        ui::onEnter(field, [this] { BitBtn1Click(); });
}

void Tlishijilu::buildLayout() {
    ui::redBold(*CheckBox1);
    // The delete button has no click handler of its own; it only opens PopupMenu3.
    RzMenuButton1->setMenu(PopupMenu3);
    Edit7->hide();
    Edit8->hide();

    auto* branchGroup = new QGroupBox(QStringLiteral("分店条件"));
    auto* branchLayout = new QHBoxLayout(branchGroup);
    branchLayout->addWidget(new QLabel(QStringLiteral("分店")));
    branchLayout->addWidget(ComboBox2, 1);

    auto* filters = new QGroupBox(QStringLiteral("设置查询条件"));
    auto* filterLayout = new QGridLayout(filters);
    filterLayout->addWidget(new QLabel(QStringLiteral("商家")), 0, 0);
    filterLayout->addWidget(ComboBox1, 0, 1, 1, 2);
    filterLayout->addWidget(branchGroup, 0, 3, 1, 3);
    filterLayout->addWidget(new QLabel(QStringLiteral("开始日期")), 1, 0);
    filterLayout->addWidget(DateTimePicker1, 1, 1);
    filterLayout->addWidget(new QLabel(QStringLiteral("结束日期")), 1, 2, Qt::AlignRight);
    filterLayout->addWidget(DateTimePicker2, 1, 3);
    filterLayout->addWidget(CheckBox1, 1, 4, 1, 2);
    filterLayout->addWidget(new QLabel(QStringLiteral("银行账户")), 2, 0);
    filterLayout->addWidget(ComboBox3, 2, 1, 1, 2);
    filterLayout->setColumnStretch(1, 1);
    filterLayout->setColumnStretch(3, 1);

    auto* commands = new QVBoxLayout;
    for (QPushButton* button : {BitBtn1, RzMenuButton1, BitBtn6}) {
        button->setMinimumHeight(32);
        commands->addWidget(button);
    }
    commands->addStretch();
    BitBtn1->setDefault(true);

    auto* output = new QGridLayout;
    output->addWidget(BitBtn4, 0, 0);
    output->addWidget(BitBtn7, 0, 1);
    output->addWidget(BitBtn5, 1, 0);
    output->addWidget(BitBtn8, 1, 1);
    // The stretch in row 2 keeps the four output buttons at the top. The hidden title fields sit
    // in that row.
    output->setRowStretch(2, 1);
    for (QPushButton* button : {BitBtn4, BitBtn7, BitBtn5, BitBtn8}) {
        button->setMinimumHeight(32);
        button->setAutoDefault(false);
    }
    output->addWidget(Edit7, 2, 0);
    output->addWidget(Edit8, 2, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(filters, 1);
    top->addLayout(commands);
    top->addSpacing(12);
    top->addLayout(output);

    auto* grids = new QHBoxLayout;
    for (auto [caption, grid] :
         {std::pair{"应收款结账历史记录", DBGridEh1}, std::pair{"应付款结账历史记录", DBGridEh2}}) {
        auto* group = new QGroupBox(QString::fromUtf8(caption));
        auto* groupLayout = new QVBoxLayout(group);
        groupLayout->addWidget(grid);
        grids->addWidget(group, 1);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grids, 1);
    resize(1100, 680);
}

// The three lists are refilled on every opening, and the query runs once with all dates checked.
void Tlishijilu::FormShow() {
    DateTimePicker1->setDate(ui::today());
    DateTimePicker2->setDate(ui::today());
    fillJournalList(*ComboBox1, journalMerchants, true);
    fillJournalList(*ComboBox2, journalBranches, true);
    fillJournalList(*ComboBox3, journalAccounts, true);
    CheckBox1->setChecked(true);
    BitBtn1Click();
}

void Tlishijilu::BitBtn1Click() {
    HistoryFilter filter;
    filter.account = ui::filterValue(*ComboBox3);
    filter.branch = ui::filterValue(*ComboBox2);
    filter.merchant = ui::filterValue(*ComboBox1);
    filter.dates = ui::chosenDates(*DateTimePicker1, *DateTimePicker2, *CheckBox1);
    // Both sides are read with the same filter, so the two grids always answer the same question.
    DM1.ADOQuery4.open(settlementHistoryStatement(ledger::receivables(), filter));
    DM1.ADOQuery5.open(settlementHistoryStatement(ledger::payables(), filter));
}

void Tlishijilu::BitBtn4Click() {
    output::print(output::layouts::receivableSettlements(), *Edit7, DM1.ADOQuery4);
}

void Tlishijilu::BitBtn7Click() {
    output::print(output::layouts::payableSettlements(), *Edit8, DM1.ADOQuery5);
}

void Tlishijilu::BitBtn5Click() {
    exporter_.run(*DBGridEh1, QStringLiteral("应收款结账记录"));
}

void Tlishijilu::BitBtn8Click() {
    exporter_.run(*DBGridEh2, QStringLiteral("应付款结账记录"));
}

void Tlishijilu::N1Click() {
    reverse(ledger::receivables(), *DBGridEh1, QStringLiteral("应收款结账记录删除成功！"));
}

void Tlishijilu::N2Click() {
    reverse(ledger::payables(), *DBGridEh2, QStringLiteral("应付款结账记录删除成功！"));
}

// The checks run in order: the administrator first, then a current row on an open model, then the
// three questions. Any refusal returns with nothing changed.
void Tlishijilu::reverse(const ledger::SettlementSide& side, ui::DataGrid& grid, const QString& done) {
    if (!operators::administratorOnly(
            QStringLiteral("只有系统管理员有删除的权限！请用系统管理员身份登陆后进行删除操作！")))
        return;
    // An empty list has nothing to reverse.
    if (grid.currentRow() < 0 || !grid.model() || !grid.model()->isOpen())
        return;
    // askEach returning false means one of the three questions was declined, and no reversal
    // happens.
    if (!ui::askEach(reversalQuestions(side.entryTable), QStringLiteral("郑重提醒")))
        return;
    try {
        // The grid's current row of its own model is reversed, dated today.
        reverseSettlement(side, *grid.model(), grid.currentRow(), ui::today());
    } catch (const RecordGone& gone) {
        // Both queries are reread so that neither grid keeps showing the vanished record. The
        // success message is then skipped.
        DM1.ADOQuery4.requery();
        DM1.ADOQuery5.requery();
        ui::tell(gone.message(), QStringLiteral("提示"), ui::Icon::Error);
        return;
    }
    ui::tell(done, QStringLiteral("提示"), ui::Icon::Information);
}

} // namespace reports
