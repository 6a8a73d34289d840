/*
 * Shows the open entries of the configured grid query in a tickable list on the right. On the left
 * it shows the entry chosen by double-click or the row menu, with the date, amount, remark and
 * account to settle it with. BitBtn1 hands that one entry to settleEntry and BitBtn6 hands every
 * ticked row to settleEntries; both then reload the list through BitBtn2Click and clear the left
 * panel. Edit7 mirrors the model's ticked total through tickedTotalChanged, except where a handler
 * writes its earlier text back. The hidden Edit2 carries the operator name into every settlement.
 */
#include "ledger/SettlementWindow.h"

#include "access/CurrentOperator.h"
#include "ledger/TickableEntries.h"
#include "store/QueryModel.h"
#include "store/TDM1.h"
#include "ui/AmountEdit.h"
#include "ui/CaptionButtons.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/Handler.h"
#include "ui/MenuRegistry.h"
#include "ui/Named.h"
#include "ui/PinyinSearchBox.h"
#include "ui/RefillingComboBox.h"
#include "ui/RequiredFields.h"
#include "ui/RowMenu.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledger {

using store::DM1;
using store::Statement;

using ui::named;

namespace {

QLineEdit* readOnlyEdit(const char* name) {
    auto* edit = named(new QLineEdit, name);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

SettlementWindow::SettlementWindow(const SettlementWindowConfig& config, QWidget* parent)
    : TaskWindow(parent)
    , config_(config) {
    setObjectName(config.objectName);
    ui::setCaptionButtons(this, ui::CaptionButton::SystemMenu | ui::CaptionButton::Minimise | ui::CaptionButton::Close);
    setWindowTitle(config.caption);
    // The model must exist before buildLayout, which hands it to the table view. The six field
    // names are both the column headers and the names text() looks cells up by, and buildLayout
    // sets one width for each of them.
    entries_ = new TickableEntries(config.query,
                                   {QStringLiteral("编号"), QStringLiteral("日期"), QStringLiteral("商家"),
                                    QStringLiteral("金额"), QStringLiteral("说明"), QStringLiteral("分店")},
                                   this);
    buildLayout();

    ui::onClick(BitBtn1, this, &SettlementWindow::BitBtn1Click);
    ui::onClick(BitBtn2, this, &SettlementWindow::BitBtn2Click);
    // Exit closes the dialog straight through reject, with no handler of its own.
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    ui::onClick(BitBtn4, this, &SettlementWindow::BitBtn4Click);
    ui::onClick(BitBtn5, this, &SettlementWindow::BitBtn5Click);
    ui::onClick(BitBtn6, this, &SettlementWindow::BitBtn6Click);
    ui::onClick(CheckBox1, this, &SettlementWindow::CheckBox1Click);
    ui::onClick(SpeedButton1, this, &SettlementWindow::SpeedButton1Click);
    // The row menu's item and a double-click on a row run the same chooser, so either one fills
    // the left panel.
    ui::onTriggered(N1, this, &SettlementWindow::DBAdvListView1DblClick);
    connect(DBAdvListView1, &QTableView::doubleClicked, this,
            [this] { ui::guarded([this] { DBAdvListView1DblClick(); }); });
    connect(ComboBox1, &ui::RefillingComboBox::aboutToShowPopup, this,
            [this] { ui::guarded([this] { ComboBox1DropDown(); }); });
    connect(ComboBox2, &ui::RefillingComboBox::aboutToShowPopup, this,
            [this] { ui::guarded([this] { ComboBox2DropDown(); }); });
    // Every tick change rewrites the total box, including the resets the model does when the query
    // reloads.
    connect(entries_, &TickableEntries::tickedTotalChanged, this, &SettlementWindow::showTotal);
    // Enter walks date → amount → remark → account box (or, for payables, the settle button).
    ui::onEnter(DateTimePicker1, [this] { Edit1->setFocus(); });
    ui::onEnter(Edit1, [this] { Memo1->setFocus(); });
    // Tfujiezhang sets remarkEnterGoesToSettle, so in the payables window Enter in the remark
    // jumps to the settle button and skips the account box.
    ui::onEnter(Memo1, [this] {
        if (config_.remarkEnterGoesToSettle)
            BitBtn1->setFocus();
        else
            ComboBox2->setFocus();
    });
}

void SettlementWindow::buildLayout() {
    Edit3 = readOnlyEdit("Edit3");
    Edit4 = readOnlyEdit("Edit4");
    Edit5 = readOnlyEdit("Edit5");
    Edit6 = readOnlyEdit("Edit6");
    Memo2 = named(new QPlainTextEdit, "Memo2");
    Memo2->setReadOnly(true);
    Memo2->setMaximumHeight(60);
    Edit8 = readOnlyEdit("Edit8");
    DateTimePicker1 = named(new QDateEdit, "DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Edit1 = named(new ui::AmountEdit, "Edit1");
    Memo1 = named(new QPlainTextEdit, "Memo1");
    Memo1->setMaximumHeight(60);
    Memo1->setTabChangesFocus(true);
    ComboBox2 = named(new ui::RefillingComboBox, "ComboBox2");
    ComboBox2->setSorted(true);
    SpeedButton1 = named(new QToolButton, "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("设置银行账户"));
    SpeedButton1->setAutoRaise(true);
    Edit2 = readOnlyEdit("Edit2");
    Edit2->hide();
    BitBtn1 = named(new QPushButton(QStringLiteral("结账")), "BitBtn1");
    BitBtn1->setMinimumHeight(40);
    BitBtn2 = named(new QPushButton(QStringLiteral("刷新")), "BitBtn2");
    BitBtn3 = named(new QPushButton(QStringLiteral("退出")), "BitBtn3");
    CheckBox1 = named(new QCheckBox, "CheckBox1");
    CheckBox1->setToolTip(QStringLiteral("全部选中/全部取消"));
    ComboBox1 = named(new ui::PinyinSearchBox, "ComboBox1");
    // The search box draws its names from the same merchant statement that ComboBox1DropDown
    // refills it with.
    ComboBox1->setNameSource(
        [this] { return DM1.ADOall.values(Statement(config_.merchantListStatement), QStringLiteral("商家")); });
    ComboBox1->setMinimumWidth(160);
    BitBtn4 = named(new QPushButton(QStringLiteral("检索")), "BitBtn4");
    BitBtn5 = named(new QPushButton(QStringLiteral("显示全部")), "BitBtn5");
    Edit7 = readOnlyEdit("Edit7");
    Edit7->setAlignment(Qt::AlignRight);
    BitBtn6 = named(new QPushButton(QStringLiteral("批量结账")), "BitBtn6");

    DBAdvListView1 = named(new QTableView, "DBAdvListView1");
    DBAdvListView1->setModel(entries_);
    DBAdvListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBAdvListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBAdvListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBAdvListView1->setShowGrid(true);
    DBAdvListView1->verticalHeader()->hide();
    DBAdvListView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBAdvListView1->verticalHeader()->setDefaultSectionSize(22);
    // One width per column, in the order of the fields given to TickableEntries; the loop's bound
    // of six must match that list.
    const int widths[] = {100, 120, 200, 120, 100, 100};
    for (int column = 0; column < 6; ++column)
        DBAdvListView1->setColumnWidth(column, widths[column]);
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    N1 = named(PopupMenu1->addAction(QStringLiteral("进行单笔结账")), "N1");
    ui::attachRowMenu(*DBAdvListView1, *PopupMenu1);

    // Left: the chosen entry, then what to settle it with.
    auto* entryPanel = new QGridLayout;
    int row = 0;
    // Each call puts its label in column 0, the field in column 1 and an optional unit in column
    // 2, then advances the shared row counter, so the panel's rows come in call order.
    auto addField = [&](QGridLayout* grid, const QString& label, QWidget* field, const QString& unit = {}) {
        grid->addWidget(new QLabel(label), row, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(field, row, 1);
        if (!unit.isEmpty())
            grid->addWidget(new QLabel(unit), row, 2);
        ++row;
    };
    addField(entryPanel, QStringLiteral("账单编号"), Edit3);
    addField(entryPanel, QStringLiteral("记账日期"), Edit4);
    addField(entryPanel, QStringLiteral("商家"), Edit5);
    addField(entryPanel, QStringLiteral("金额"), Edit6, QStringLiteral("元"));
    addField(entryPanel, QStringLiteral("说明"), Memo2);
    addField(entryPanel, QStringLiteral("分店"), Edit8);
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    // The separator spans all three columns on a row of its own.
    entryPanel->addWidget(separator, row++, 0, 1, 3);
    addField(entryPanel, QStringLiteral("结账日期"), DateTimePicker1);
    addField(entryPanel, QStringLiteral("结账金额"), Edit1, QStringLiteral("元"));
    addField(entryPanel, QStringLiteral("结账说明"), Memo1);
    addField(entryPanel, QStringLiteral("银行账户"), ComboBox2);
    entryPanel->addWidget(SpeedButton1, row++, 1, Qt::AlignRight);

    auto* settleGroup = new QGroupBox(config_.caption);
    auto* settleLayout = new QVBoxLayout(settleGroup);
    settleLayout->addLayout(entryPanel);
    settleLayout->addStretch();
    settleLayout->addWidget(BitBtn1);
    auto* smallButtons = new QHBoxLayout;
    smallButtons->addWidget(BitBtn2);
    smallButtons->addWidget(BitBtn3);
    settleLayout->addLayout(smallButtons);
    settleGroup->setFixedWidth(300);

    // Right: tick-all, search, total and batch, then the list.
    auto* searchGroup = new QGroupBox(QStringLiteral("按商家检索"));
    auto* searchLayout = new QHBoxLayout(searchGroup);
    searchLayout->addWidget(new QLabel(QStringLiteral("商家")));
    searchLayout->addWidget(ComboBox1, 1);
    searchLayout->addWidget(BitBtn4);
    searchLayout->addWidget(BitBtn5);
    auto* totalGroup = new QGroupBox(QStringLiteral("合计金额"));
    auto* totalLayout = new QHBoxLayout(totalGroup);
    totalLayout->addWidget(Edit7);
    auto* top = new QHBoxLayout;
    top->addWidget(CheckBox1, 0, Qt::AlignBottom);
    top->addWidget(searchGroup, 1);
    top->addWidget(totalGroup);
    top->addWidget(BitBtn6, 0, Qt::AlignBottom);
    auto* listGroup = new QGroupBox(config_.listCaption);
    auto* listLayout = new QVBoxLayout(listGroup);
    listLayout->addWidget(DBAdvListView1);
    auto* right = new QVBoxLayout;
    right->addLayout(top);
    right->addWidget(listGroup, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(settleGroup);
    layout->addLayout(right, 1);
    // Edit2 is hidden but still placed in the layout; it holds the operator name.
    layout->addWidget(Edit2);
    resize(1024, 672);
}

// Warns and clicks the same menu item as SpeedButton1 (设置银行账户) when the 银行账户 table has no rows,
// but goes on regardless. It then reloads every entry, resets the inputs to today and an amount of
// 0, and records the current operator in Edit2. Both combo boxes are emptied and fill again on
// drop-down.
void SettlementWindow::FormShow() {
    // ADOall is a shared query, so it is closed before its SQL is replaced.
    DM1.ADOall.close();
    DM1.ADOall.setSql(Statement(QStringLiteral("select * from 银行账户 ")));
    DM1.ADOall.open();
    if (DM1.ADOall.eof()) {
        ui::tell(QStringLiteral("请设置您的银行账户！"), QStringLiteral("提示"), ui::Icon::Error);
        ui::clickMenuItem(QStringLiteral("N22"));
    }
    BitBtn5Click();
    DateTimePicker1->setDate(ui::today());
    Edit1->setText(QStringLiteral("0"));
    Memo1->clear();
    ComboBox1->empty();
    Edit2->setText(operators::currentOperator().name);
    DateTimePicker1->setFocus();
    clearEntryPanel();
    ComboBox2->empty();
}

// Closes the list's query, swaps in the statement and reopens it; the model's ticks are rebuilt
// from whichever reset signals the query emits on the way. The merchant is bound as the text
// parameter merchant only when it is non-null. The default empty QString of the show-all call
// therefore binds nothing, while a search fills the {merchant} slot of searchStatement.
void SettlementWindow::loadList(const QString& statement, const QString& merchant) {
    config_.query.close();
    Statement sql(statement);
    if (!merchant.isNull())
        sql.text(QStringLiteral("merchant"), merchant);
    config_.query.setSql(sql);
    config_.query.open();
}

void SettlementWindow::showTotal() {
    Edit7->setText(entries_->tickedTotal().toDisplayString());
}

// A full reload also clears the tick-all box and shows the total afresh.
void SettlementWindow::BitBtn5Click() {
    loadList(config_.showAllStatement);
    CheckBox1->setChecked(false);
    showTotal();
}

// Refuses to search with an empty merchant box; otherwise it lists only that merchant's entries
// and, like BitBtn5Click, clears the tick-all box and total.
void SettlementWindow::BitBtn4Click() {
    if (!ui::requiredFilled({{.field = ComboBox1, .message = QStringLiteral("请输入检索条件！")}}))
        return;
    loadList(config_.searchStatement, ComboBox1->currentText());
    CheckBox1->setChecked(false);
    showTotal();
}

// Used after every settlement. Whatever the reload does to the model's ticks, Edit7 gets back the
// text it showed before, so it can differ from tickedTotal until the next tick change.
void SettlementWindow::BitBtn2Click() {
    // A reload keeps the tick-all box and the total as they were.
    const QString total = Edit7->text();
    loadList(config_.showAllStatement);
    Edit7->setText(total);
}

// Ticks or unticks every row to match the box; the model sums the amounts and signals the total.
void SettlementWindow::CheckBox1Click() {
    entries_->tickAll(CheckBox1->isChecked());
}

void SettlementWindow::SpeedButton1Click() {
    ui::clickMenuItem(QStringLiteral("N22"));
}

void SettlementWindow::ComboBox1DropDown() {
    ComboBox1->refill(DM1.ADOall.values(Statement(config_.merchantListStatement), QStringLiteral("商家")));
}

void SettlementWindow::ComboBox2DropDown() {
    ComboBox2->refill(DM1.ADOall.values(Statement(config_.accountListStatement), QStringLiteral("银行账户")));
}

// Only a row that is both current and selected can be chosen. Choosing leaves that row as the only
// one ticked, so a batch settlement right after it would settle just this row. It then fills the
// left panel from the row's display texts. The settle amount starts at the full open amount, which
// settleEntry treats as a full settlement that deletes the entry.
void SettlementWindow::DBAdvListView1DblClick() {
    const QModelIndex current = DBAdvListView1->selectionModel()->currentIndex();
    if (!current.isValid() || !DBAdvListView1->selectionModel()->isRowSelected(current.row())) {
        ui::tell(QStringLiteral("请鼠标双击要单笔结账的记录！"), QStringLiteral("提示"), ui::Icon::Error);
        return;
    }
    const int row = current.row();
    // Choosing does not change the total shown.
    const QString total = Edit7->text();
    entries_->tickAll(false);
    entries_->setTicked(row, true);
    Edit7->setText(total);
    Edit3->setText(entries_->text(row, QStringLiteral("编号")));
    Edit4->setText(entries_->text(row, QStringLiteral("日期")));
    Edit5->setText(entries_->text(row, QStringLiteral("商家")));
    // The amount's display text has at least two decimals, which chosenEntry parses back to the
    // exact open amount.
    Edit6->setText(entries_->text(row, QStringLiteral("金额")));
    Memo2->setPlainText(entries_->text(row, QStringLiteral("说明")));
    Edit8->setText(entries_->text(row, QStringLiteral("分店")));
    Edit1->setText(Edit6->text());
    DateTimePicker1->setFocus();
}

// Built from the left panel in ChosenEntry's field order; the merchant and branch are already
// trimmed by TickableEntries::text. Edit6 is filled together with Edit3, which BitBtn1Click
// requires before calling this.
ChosenEntry SettlementWindow::chosenEntry() const {
    return {Edit3->text(), Edit8->text(), Edit5->text(), store::Money::parseOrThrow(Edit6->text()),
            Memo2->toPlainText()};
}

// Trims the operator and the remark in place before checking. Example: with an open amount of
// 100.00, a settle amount of 120.00 asks first, since the entry would go negative. A settle amount
// of 100.00 deletes the entry and 40.00 only lowers it. If settleEntry throws, none of the reload,
// message or clearing below runs, so the inputs stay for another try.
void SettlementWindow::BitBtn1Click() {
    Edit2->setText(Edit2->text().trimmed());
    Memo1->setPlainText(Memo1->toPlainText().trimmed());
    if (!ui::requiredFilled(
            {{.field = Edit1, .message = QStringLiteral("请填写结账金额！")},
             {.field = ComboBox2, .message = QStringLiteral("请选择银行账户！")},
             {.field = Edit3, .message = QStringLiteral("请鼠标双击要单笔结账的记录！"), .focus = DBAdvListView1}}))
        return;
    const store::Money amount = store::Money::parseOrThrow(Edit1->text());
    const ChosenEntry entry = chosenEntry();
    if (amount > entry.openAmount &&
        !ui::ask(QStringLiteral(
                     "本次结账金额大于欠账金额。结账后欠账金额会产生负数。您确定要这样结账吗？点击“确定”进行结账，"
                     "点击“取消”不结账直接退出！"),
                 QStringLiteral("提示")))
        return;
    settleEntry(config_.side, entry,
                {amount, ComboBox2->currentText(), DateTimePicker1->date(), Memo1->toPlainText(), Edit2->text()});
    BitBtn2Click();
    ui::tell(config_.doneMessage, QStringLiteral("提示"), ui::Icon::Information);
    DateTimePicker1->setFocus();
    Edit1->clear();
    Memo1->clear();
    clearEntryPanel();
    ComboBox2->empty();
}

// Asks before anything else, then needs an account; the date and operator come from the same
// inputs as a single settlement. Each ticked row is settled at its full amount, read straight from
// the query as Money rather than from display text. Its remark is empty, since the batch journal
// statement takes none. The account is trimmed here.
void SettlementWindow::BitBtn6Click() {
    if (!ui::ask(QStringLiteral("确实对选中的记录做批量结账？该操作不可恢复！请认真核对！"), QStringLiteral("询问")))
        return;
    if (!ui::requiredFilled({{.field = ComboBox2, .message = QStringLiteral("请选择银行账户！")}}))
        return;
    QList<ChosenEntry> ticked;
    for (const int row : entries_->tickedRows())
        ticked.append({entries_->text(row, QStringLiteral("编号")),
                       entries_->text(row, QStringLiteral("分店")),
                       entries_->text(row, QStringLiteral("商家")),
                       config_.query.value(row, QStringLiteral("金额")).value<store::Money>(),
                       {}});
    settleEntries(config_.side, ticked, ComboBox2->currentText().trimmed(), DateTimePicker1->date(), Edit2->text());
    BitBtn2Click();
    ui::tell(config_.doneMessage, QStringLiteral("提示"), ui::Icon::Information);
    // Focus goes back to the merchant search rather than to the date, unlike after a single
    // settlement.
    ComboBox1->setFocus();
    Edit1->clear();
    Memo1->clear();
    clearEntryPanel();
    ComboBox2->empty();
}

// Clearing Edit3 makes BitBtn1 refuse until another row is chosen.
void SettlementWindow::clearEntryPanel() {
    for (QLineEdit* edit : {Edit3, Edit4, Edit5, Edit6, Edit8})
        edit->clear();
    Memo2->clear();
}

} // namespace ledger
