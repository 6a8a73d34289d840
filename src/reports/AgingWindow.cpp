/*
 * Shows the aging overview of both ledger sides at once, one tab and grid per side, each grid
 * reading a query model over its side's temporary table. runQuery rebuilds both tables from the
 * date and branch conditions, fills each side's note about entries dated after the as-of date, and
 * gives each model a refill that repeats the same work for the filter then shown. A double click
 * or Enter on a row passes the current side, conditions and merchant to the one statement window.
 * prepare may set the conditions before the window is shown; FormShow uses them once.
 */
#include "reports/AgingWindow.h"

#include "output/Layout.h"
#include "output/ReportPreview.h"
#include "reports/AccountStatement.h"
#include "reports/StatementWindow.h"
#include "store/TDM1.h"
#include "ui/CaptionButtons.h"
#include "ui/DataGrid.h"
#include "ui/DatePickers.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/Handler.h"
#include "ui/Named.h"
#include "ui/RedText.h"
#include "ui/RefillingComboBox.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <tuple>

namespace reports {

using output::Band;
using output::BandKind;
using output::Box;
using store::DM1;
using ui::named;

namespace {

// The first item of the branch box and the printed branch for an empty filter; currentFilter turns
// this text back into an empty branch, meaning every branch.
const QString allBranches = QStringLiteral("全部分店");
// Shown beside the conditions unless runQuery replaces it with the history note; print copies
// whatever the label holds into the printed conditions.
const QString figuresHint = QStringLiteral("金额为截止日期当天的未结金额，账龄按款项日期计算至截止日期");

// One printed column: caption heads it in the page header, field is bracketed into the data and
// sum boxes, width is in the units of the 267-wide printable area.
struct PrintedColumn {
    QString caption;
    QString field;
    double width;
};

// A4 landscape: the merchants with their open totals and age buckets, the totals after the last row.
output::Layout overviewLayout(Side side) {
    output::Layout layout;
    layout.titleSuffix = QString::fromUtf8(namesOf(side).overviewTitle);
    layout.orientation = QPageLayout::Landscape;
    layout.margins = QMarginsF(15, 12, 15, 12);
    constexpr Qt::Alignment centred = Qt::AlignCenter;
    constexpr Qt::Alignment leftMiddle = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr Qt::Alignment rightMiddle = Qt::AlignRight | Qt::AlignVCenter;

    // The widths fill the page exactly: 11+50+24+32+30 = 147, plus five buckets at 24 = 120,
    // giving 267, which is 297 less the two side margins of 15.
    QList<PrintedColumn> columns{{QStringLiteral("序号"), QStringLiteral("_RM_Line"), 11},
                                 {QStringLiteral("商家"), QStringLiteral("商家"), 50},
                                 {QStringLiteral("联系人"), QStringLiteral("联系人"), 24},
                                 {QStringLiteral("联系电话"), QStringLiteral("联系电话"), 32},
                                 {QStringLiteral("未结金额"), QStringLiteral("未结金额"), 30}};
    for (const AgeBucket& bucket : ageBuckets)
        columns << PrintedColumn{QString::fromUtf8(bucket.caption), QString::fromUtf8(bucket.field), 24};

    Band title{BandKind::ReportTitle, 9, {}};
    title.boxes << Box{QStringLiteral("Memo1"), 0, 0, 267, 7, 16, true, Qt::AlignHCenter | Qt::AlignTop, false,
                       layout.titleSuffix};
    // The band carries the conditions line at the top and, from 6.4 down, one row of column
    // captions; it is 13 high to hold both.
    Band header{BandKind::PageHeader, 13, {}};
    header.boxes << Box{QStringLiteral("conditions"), 0, 0.5, 267, 5, 10, false, leftMiddle, false, {}};
    Band master{BandKind::MasterData, 5.8, {}};
    Band summary{BandKind::ReportSummary, 13, {}};
    double x = 0;
    double amountsStart = 0;
    // x is each column's left edge. At the first amount column the summary gets its 合计 box
    // spanning every column before it; with 未结金额 first, that box is 11+50+24+32 = 117 wide.
    for (const PrintedColumn& c : columns) {
        const bool amount = store::isMoneyColumn(c.field);
        if (amount && amountsStart == 0) {
            amountsStart = x;
            summary.boxes << Box{{}, 0, 0, x, 5.8, 10, true, centred, true, QStringLiteral("合计")};
        }
        header.boxes << Box{{}, x, 6.4, c.width, 5.8, 10, true, centred, true, c.caption};
        master.boxes << Box{{},    x,
                            0,     c.width,
                            5.8,   10,
                            false, amount ? rightMiddle : (c.width < 12 ? centred : leftMiddle),
                            true,  u'[' + c.field + u']'};
        if (amount)
            summary.boxes << Box{{}, x,    0,           c.width, 5.8,
                                 10, true, rightMiddle, true,    QStringLiteral("[Sum(%1)]").arg(c.field)};
        x += c.width;
    }
    // Below the totals row, filled at print with the side's note on entries left out.
    summary.boxes << Box{QStringLiteral("note"), 0, 7, 267, 5, 9, false, leftMiddle, false, {}};
    Band footer{BandKind::PageFooter, 5, {}};
    constexpr Qt::Alignment leftTop = Qt::AlignLeft | Qt::AlignTop;
    // The page number box starts at 227 and is 40 wide, so it ends at the right edge, 267.
    footer.boxes << Box{{}, 0, 0, 60, 4.8, 9, false, leftTop, false, QStringLiteral("[_RM_DateTime]")}
                 << Box{{},    227,
                        0,     40,
                        4.8,   9,
                        false, Qt::AlignRight | Qt::AlignTop,
                        false, QStringLiteral("第 [_RM_Page] 页 共 [_RM_TotalPages] 页")};
    layout.bands = {title, header, master, summary, footer};
    return layout;
}

// Runs the later-entries count and sum on the main connection and shows the label only when
// laterEntriesNote gives text, so a side with no such entries shows nothing under its grid.
void fillNote(QLabel* label, const store::Statement& laterEntries) {
    store::Query query(DM1.ADOConnection1);
    query.setSql(laterEntries);
    query.open();
    const QString note =
        laterEntriesNote(int(query.integer(QStringLiteral("笔数"))), query.money(QStringLiteral("金额")));
    query.close();
    label->setText(note);
    label->setVisible(!note.isEmpty());
}

} // namespace

// The statement window is built once here and prepared afresh on each openStatement; both query
// models read the main connection.
AgingWindow::AgingWindow(QWidget* parent)
    : TaskWindow(parent)
    , asOfDate(ui::datePicker("asOfDate"))
    , branchBox(named(new ui::RefillingComboBox, "branchBox"))
    , queryButton(named(new QPushButton(QStringLiteral("查询")), "queryButton"))
    , hintLabel(named(new QLabel(figuresHint), "hintLabel"))
    , tabs(named(new QTabWidget, "tabs"))
    , receivablesGrid(named(new ui::DataGrid, "receivablesGrid"))
    , payablesGrid(named(new ui::DataGrid, "payablesGrid"))
    , receivablesNote(named(new QLabel, "receivablesNote"))
    , payablesNote(named(new QLabel, "payablesNote"))
    , statementButton(named(new QPushButton(QStringLiteral("对账单")), "statementButton"))
    , printButton(named(new QPushButton(QStringLiteral("打印")), "printButton"))
    , exportButton(named(new QPushButton(QStringLiteral("导出")), "exportButton"))
    , closeButton(named(new QPushButton(QStringLiteral("退出")), "closeButton"))
    , titleBox(named(new QLineEdit, "titleBox"))
    , statementWindow(new StatementWindow(this))
    , receivables_(DM1.ADOConnection1)
    , payables_(DM1.ADOConnection1) {
    setObjectName(QStringLiteral("AgingWindow"));
    setWindowTitle(QStringLiteral("对账单与账龄分析"));
    ui::setCaptionButtons(this, ui::CaptionButton::SystemMenu | ui::CaptionButton::Minimise |
                                    ui::CaptionButton::Maximise | ui::CaptionButton::Close);
    buildLayout();

    ui::onClick(queryButton, this, &AgingWindow::runQuery);
    ui::onClick(statementButton, this, &AgingWindow::openStatement);
    ui::onClick(printButton, this, &AgingWindow::print);
    ui::onClick(exportButton, this, &AgingWindow::exportGrid);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the date or branch box runs the query without the button.
    ui::onEnter(asOfDate, [this] { runQuery(); });
    ui::onEnter(branchBox, [this] { runQuery(); });
    // The branch list is read again each time its popup opens, so branches added meanwhile appear;
    // it always starts with allBranches.
    connect(branchBox, &ui::RefillingComboBox::aboutToShowPopup, this, [this] {
        ui::guarded([this] {
            branchBox->refill(QStringList{allBranches} +
                              DM1.ADOall.values(store::Statement("select * from 分店名称 order by 分店名称 "),
                                                QStringLiteral("分店名称")));
        });
    });
    for (ui::DataGrid* grid : {receivablesGrid, payablesGrid}) {
        connect(grid, &ui::DataGrid::cellDoubleClicked, this, [this] { ui::guarded([this] { openStatement(); }); });
        // Enter on a row opens its statement, as a double click does.
        ui::onEnter(grid->view(), [this] { openStatement(); });
    }
}

AgingWindow::~AgingWindow() {
    // The grids outlive the window's own members; they must not read the queries after those are gone.
    receivablesGrid->setModel(nullptr);
    payablesGrid->setModel(nullptr);
}

void AgingWindow::buildLayout() {
    branchBox->setMinimumContentsLength(10);
    auto* asOfLabel = new QLabel(QStringLiteral("截止日期(&D)"));
    asOfLabel->setBuddy(asOfDate);
    auto* branchLabel = new QLabel(QStringLiteral("分店(&B)"));
    branchLabel->setBuddy(branchBox);
    ui::redText(*hintLabel);
    hintLabel->setWordWrap(true);
    auto* conditions = new QGroupBox(QStringLiteral("查询条件"));
    auto* conditionsLayout = new QHBoxLayout(conditions);
    conditionsLayout->addWidget(asOfLabel);
    conditionsLayout->addWidget(asOfDate);
    conditionsLayout->addSpacing(12);
    conditionsLayout->addWidget(branchLabel);
    conditionsLayout->addWidget(branchBox);
    conditionsLayout->addWidget(queryButton);
    conditionsLayout->addSpacing(12);
    conditionsLayout->addWidget(hintLabel, 1);

    auto* commands = new QGroupBox(QStringLiteral("操作"));
    auto* commandsLayout = new QHBoxLayout(commands);
    for (QPushButton* button : {statementButton, printButton, exportButton, closeButton}) {
        button->setMinimumSize(button->sizeHint().width() + 16, 30);
        commandsLayout->addWidget(button);
    }
    commandsLayout->addWidget(titleBox);
    titleBox->hide();
    queryButton->setMinimumHeight(30);

    // The footer reads 合计, then 商家数 and the row count beside it, then the sums of the amount
    // columns.
    QList<ui::GridColumn> columns{
        {QStringLiteral("商家"), {}, 180, ui::Footer::fixed(QStringLiteral("合计"))},
        {QStringLiteral("联系人"), {}, 80, ui::Footer::fixed(QStringLiteral("商家数"))},
        {QStringLiteral("联系电话"), {}, 110, ui::Footer::rowCount()},
        {QStringLiteral("未结金额"), {}, 100, ui::Footer::sum()},
    };
    for (const AgeBucket& bucket : ageBuckets)
        columns << ui::GridColumn{QString::fromUtf8(bucket.field), QString::fromUtf8(bucket.caption), 90,
                                  ui::Footer::sum()};
    // Both pages share the column list; each grid is bound to its own model and note, and the
    // returned page belongs to the tab it is added to.
    auto page = [&](ui::DataGrid* grid, store::QueryModel* model, QLabel* note) {
        grid->setColumns(columns);
        grid->setModel(model);
        grid->setHint(QStringLiteral("单击列头可实现排序，双击一行或按回车键打开该商家的对账单"));
        ui::redText(*note);
        note->hide();
        auto* widget = new QWidget;
        auto* layout = new QVBoxLayout(widget);
        layout->addWidget(grid, 1);
        layout->addWidget(note);
        return widget;
    };
    // Receivables at index 0 and payables at index 1: currentSide reads the side from this order.
    tabs->addTab(page(receivablesGrid, &receivables_, receivablesNote), QStringLiteral("应收款"));
    tabs->addTab(page(payablesGrid, &payables_, payablesNote), QStringLiteral("应付款"));

    auto* top = new QHBoxLayout;
    top->addWidget(conditions, 1);
    top->addWidget(commands);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabs, 1);
    resize(1100, 620);
}

Side AgingWindow::currentSide() const {
    return tabs->currentIndex() == 1 ? Side::Payable : Side::Receivable;
}

ui::DataGrid* AgingWindow::currentGrid() const {
    return currentSide() == Side::Payable ? payablesGrid : receivablesGrid;
}

// The merchant is left empty here; only openStatement fills it, from the grid's current row.
AgingFilter AgingWindow::currentFilter(Side side) const {
    AgingFilter filter;
    filter.side = side;
    filter.asOf = asOfDate->date();
    const QString branch = branchBox->currentText().trimmed();
    filter.branch = branch == allBranches ? QString() : branch;
    return filter;
}

// Kept for the next FormShow only, which clears it after use.
void AgingWindow::prepare(const AgingFilter& filter) {
    prepared_ = filter;
}

void AgingWindow::FormShow() {
    // Without a prepared filter: receivables, as of today, every branch.
    const AgingFilter filter = prepared_.value_or(AgingFilter{Side::Receivable, ui::today(), {}, {}});
    prepared_.reset();
    asOfDate->setDate(filter.asOf);
    // Until its popup first opens, the box holds only allBranches; a prepared branch is set as
    // edit text, so it need not be in that list.
    branchBox->refill(QStringList{allBranches});
    branchBox->setCurrentIndex(0);
    if (!filter.branch.isEmpty())
        branchBox->setEditText(filter.branch);
    tabs->setCurrentIndex(filter.side == Side::Payable ? 1 : 0);
    runQuery();
    currentGrid()->view()->setFocus();
}

// Both sides are rebuilt each time, into separately named temporary tables so one does not replace
// the other.
void AgingWindow::runQuery() {
    const std::tuple<Side, store::QueryModel*, QString> sides[] = {
        {Side::Receivable, &receivables_, QStringLiteral("aging_receivables")},
        {Side::Payable, &payables_, QStringLiteral("aging_payables")}};
    for (const auto& [side, model, table] : sides) {
        // Closed first because prepareOverview drops and recreates the very table the model reads.
        model->close();
        const AgingFilter filter = currentFilter(side);
        QLabel* note = side == Side::Receivable ? receivablesNote : payablesNote;
        model->open(prepareOverview(DM1.ADOConnection1, filter, table));
        fillNote(note, laterEntriesStatement(filter, false));
        // Another seat's change is read into the same figures, for the filter shown.
        model->setRefill([filter, table, note] {
            prepareOverview(DM1.ADOConnection1, filter, table);
            fillNote(note, laterEntriesStatement(filter, false));
        });
    }
    // For an as-of date before the ledger kept paid-off entries, the warning takes the hint's
    // place; otherwise the hint returns.
    const QString history = settledHistoryNote(asOfDate->date(), settledHistoryStart(DM1.ADOConnection1));
    hintLabel->setText(history.isEmpty() ? figuresHint : history);
}

// With no current row the merchant stays empty and the statement window is still prepared and
// shown.
void AgingWindow::openStatement() {
    AgingFilter filter = currentFilter(currentSide());
    ui::DataGrid* grid = currentGrid();
    if (grid->currentRow() >= 0)
        filter.merchant = grid->currentText(QStringLiteral("商家"));
    statementWindow->prepare(filter);
    ui::showModal(*statementWindow);
}

void AgingWindow::print() {
    const Side side = currentSide();
    const AgingFilter filter = currentFilter(side);
    QLabel* note = side == Side::Payable ? payablesNote : receivablesNote;
    // The conditions line joins date, branch and the hint label's text with ideographic spaces, so
    // a history warning shown on screen is printed too.
    const QString conditions = QStringLiteral("截止日期：%1　　分店：%2　　%3")
                                   .arg(filter.asOf.toString(Qt::ISODate),
                                        filter.branch.isEmpty() ? allBranches : filter.branch, hintLabel->text());
    // Prints the current grid's model rows; the note box gets the side's label text, which is
    // empty when there were no later entries.
    output::print(overviewLayout(side), *titleBox, *currentGrid()->model(),
                  {{QStringLiteral("conditions"), conditions}, {QStringLiteral("note"), note->text()}});
}

void AgingWindow::exportGrid() {
    // The export is named by the side's overview title.
    exporter_.run(*currentGrid(), QString::fromUtf8(namesOf(currentSide()).overviewTitle));
}

} // namespace reports
