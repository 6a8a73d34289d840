/*
 * Lists the operation log in a filtered, newest-first grid and shows the current row's 改前 and 改后
 * in full below it. operationLogStatement turns a LogFilter into SQL. BitBtn1Click builds that
 * filter from the date pickers, the checkbox and the three lists, then reopens rows_. Selection
 * changes and each new result go through showCurrentChange. The operator and operation lists stay
 * empty until their popups open and then read the log. The merchant list reads the 商家 table in
 * FormShow. FormShow resets every filter and runs the first query. Printing uses rows_ with the
 * hidden Edit7 as title, export uses the grid, and 校验 walks the log's chain.
 */
#include "reports/Tcaozuorizhi.h"

#include "output/Layout.h"
#include "output/ReportPreview.h"
#include "store/OperationLog.h"
#include "store/TDM1.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/FilterList.h"
#include "ui/Handler.h"
#include "ui/Named.h"
#include "ui/PinyinSearchBox.h"
#include "ui/RedText.h"
#include "ui/RefillingComboBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace reports {

using store::DM1;
using store::Statement;
using ui::named;

namespace {

// The first item every filter list is reset or refilled with.
const QString allItem = QStringLiteral("全部");

// The distinct values of a log column, refilled into its filter list as it opens: read then, not at every opening
// of the window, since a long log takes a moment to go through.
void refillFromLog(QComboBox& list, const char* column) {
    // Runs on the shared connection each time a popup opens, so values written since the last
    // opening appear. Empty values are left out and the list is sorted.
    store::Query query(DM1.ADOConnection1);
    const QString field = QString::fromUtf8(column);
    ui::refillFilterList(
        list, allItem,
        query.values(Statement(QStringLiteral("select distinct %1 from 操作日志 where %1<>'' order by %1").arg(field)),
                     field));
}

// Walking a long chain takes a moment.
struct WaitCursor {
    // Changes the cursor only for this object's lifetime. The override is restored on every way
    // out, including a throw from the chain check.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Copying is refused so that each override is restored exactly once.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

Statement operationLogStatement(const LogFilter& filter) {
    QString sql = QStringLiteral(
        "select 序号, 本地时间 as 时间, 操作员, 电脑, 操作, 数据表, 行键, 商家, 改前, 改后 from 操作日志 where 1=1");
    // Each condition is added only when its filter member is set, so an empty LogFilter lists the
    // whole log.
    if (filter.dates)
        sql += QStringLiteral(" and 本地时间>='{from}' and 本地时间<'{after}'");
    if (filter.operatorName)
        sql += QStringLiteral(" and 操作员='{operator}'");
    if (filter.operation)
        sql += QStringLiteral(" and 操作='{operation}'");
    if (filter.merchant)
        sql += QStringLiteral(" and 商家='{merchant}'");
    // Sorting by 序号 descending puts the largest sequence number first.
    Statement statement(sql + QStringLiteral(" order by 序号 desc"));
    if (filter.dates)
        statement.date(QStringLiteral("from"), filter.dates->from)
            .date(QStringLiteral("after"), filter.dates->to.addDays(1));
    // Every name is bound even when its condition was not added to the SQL; then the empty value
    // is simply unused.
    statement.text(QStringLiteral("operator"), filter.operatorName.value_or(QString()))
        .text(QStringLiteral("operation"), filter.operation.value_or(QString()))
        .text(QStringLiteral("merchant"), filter.merchant.value_or(QString()));
    return statement;
}

// A dialog frame with its own system menu, minimise/maximise and close buttons. rows_ reads
// through the shared connection.
Tcaozuorizhi::Tcaozuorizhi(QWidget* parent)
    : TaskWindow(parent,
                 Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , DateTimePicker1(ui::datePicker("DateTimePicker1"))
    , DateTimePicker2(ui::datePicker("DateTimePicker2"))
    , CheckBox1(named(new QCheckBox(QStringLiteral("查询全部日期")), "CheckBox1"))
    , ComboBox1(ui::filterList<ui::RefillingComboBox>("ComboBox1"))
    , ComboBox2(ui::filterList<ui::RefillingComboBox>("ComboBox2"))
    , ComboBox3(ui::filterList<ui::PinyinSearchBox>("ComboBox3"))
    , BitBtn1(named(new QPushButton(QStringLiteral("查询")), "BitBtn1"))
    , BitBtn2(named(new QPushButton(QStringLiteral("校验")), "BitBtn2"))
    , BitBtn3(named(new QPushButton(QStringLiteral("打印")), "BitBtn3"))
    , BitBtn4(named(new QPushButton(QStringLiteral("导出")), "BitBtn4"))
    , BitBtn5(named(new QPushButton(QStringLiteral("退出")), "BitBtn5"))
    , DBGridEh1(named(new ui::DataGrid, "DBGridEh1"))
    , Edit7(named(new QLineEdit(QStringLiteral("操作日志")), "Edit7"))
    , beforeText(named(new QPlainTextEdit, "beforeText"))
    , afterText(named(new QPlainTextEdit, "afterText"))
    , rows_(DM1.ADOConnection1) {
    // ComboBox3 is created as a ui::PinyinSearchBox above, which is what makes this cast valid.
    ui::searchOwnItems(*static_cast<ui::PinyinSearchBox*>(ComboBox3));
    setObjectName(QStringLiteral("Tcaozuorizhi"));
    setWindowTitle(QStringLiteral("操作日志"));
    // Footers put the label 合计条数 under 序号 and the row count under 时间. The widths are in pixels.
    DBGridEh1->setColumns({
        {QStringLiteral("序号"), {}, 50, ui::Footer::fixed(QStringLiteral("合计条数"))},
        {QStringLiteral("时间"), {}, 130, ui::Footer::rowCount()},
        {QStringLiteral("操作员"), {}, 70, {}},
        {QStringLiteral("电脑"), {}, 70, {}},
        {QStringLiteral("操作"), {}, 90, {}},
        {QStringLiteral("数据表"), {}, 80, {}},
        {QStringLiteral("行键"), {}, 60, {}},
        {QStringLiteral("商家"), {}, 90, {}},
        {QStringLiteral("改前"), {}, 220, {}},
        {QStringLiteral("改后"), {}, 220, {}},
    });
    // The short columns show whole; 改前 and 改后 share the rest and stand whole below the grid.
    DBGridEh1->keepWhole({QStringLiteral("时间"), QStringLiteral("操作员"), QStringLiteral("电脑"),
                          QStringLiteral("操作"), QStringLiteral("数据表"), QStringLiteral("行键"),
                          QStringLiteral("商家")});
    // The model must be set before the selection-model connection below. A Qt item view builds a
    // new selection model when given a model, so a connection to the earlier one would never fire.
    DBGridEh1->setModel(&rows_);
    buildLayout();
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showCurrentChange(); });

    // Only the operator and operation lists refill from the log. The merchant list is filled once
    // per showing, in FormShow. The lambda captures the list pointer and column name by value, so
    // each connection keeps its own pair.
    for (auto [list, column] : {std::pair{ComboBox1, "操作员"}, std::pair{ComboBox2, "操作"}})
        connect(static_cast<ui::RefillingComboBox*>(list), &ui::RefillingComboBox::aboutToShowPopup, this,
                [list, column] { ui::guarded([&] { refillFromLog(*list, column); }); });
    ui::onClick(BitBtn1, this, &Tcaozuorizhi::BitBtn1Click);
    ui::onClick(BitBtn2, this, &Tcaozuorizhi::BitBtn2Click);
    ui::onClick(BitBtn3, this, &Tcaozuorizhi::BitBtn3Click);
    ui::onClick(BitBtn4, this, &Tcaozuorizhi::BitBtn4Click);
    // 退出 closes the window as a rejected dialog.
    connect(BitBtn5, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in a filter runs the query.
    for (QWidget* field :
         {static_cast<QWidget*>(DateTimePicker1), static_cast<QWidget*>(DateTimePicker2),
          static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ComboBox2), static_cast<QWidget*>(ComboBox3)})
        ui::onEnter(field, [this] { BitBtn1Click(); });
}

Tcaozuorizhi::~Tcaozuorizhi() {
    // The grid outlives the window's own members; it must not read the list after that is gone.
    DBGridEh1->setModel(nullptr);
}

void Tcaozuorizhi::buildLayout() {
    ui::redBold(*CheckBox1);
    // Edit7 stays hidden but still carries the title BitBtn3Click prints.
    Edit7->hide();

    auto* filters = new QGroupBox(QStringLiteral("设置查询条件"));
    auto* filterLayout = new QGridLayout(filters);
    filterLayout->addWidget(new QLabel(QStringLiteral("开始日期")), 0, 0);
    filterLayout->addWidget(DateTimePicker1, 0, 1);
    filterLayout->addWidget(new QLabel(QStringLiteral("结束日期")), 0, 2);
    filterLayout->addWidget(DateTimePicker2, 0, 3);
    filterLayout->addWidget(CheckBox1, 0, 4);
    filterLayout->addWidget(new QLabel(QStringLiteral("操作员")), 1, 0);
    filterLayout->addWidget(ComboBox1, 1, 1);
    filterLayout->addWidget(new QLabel(QStringLiteral("操作")), 1, 2);
    filterLayout->addWidget(ComboBox2, 1, 3);
    filterLayout->addWidget(new QLabel(QStringLiteral("商家")), 1, 4);
    filterLayout->addWidget(ComboBox3, 1, 5);
    filterLayout->setColumnStretch(1, 1);
    filterLayout->setColumnStretch(3, 1);
    filterLayout->setColumnStretch(5, 1);

    auto* commands = new QGridLayout;
    int at = 0;
    // With three columns, positions 0 to 4 land at (0,0), (0,1), (0,2), (1,0), (1,1), leaving
    // (1,2) for Edit7.
    for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5}) {
        button->setMinimumHeight(30);
        // autoDefault is switched off on all five buttons before BitBtn1 is made the default.
        // Enter therefore always runs the query, whichever button had focus.
        button->setAutoDefault(false);
        commands->addWidget(button, at / 3, at % 3);
        ++at;
    }
    commands->addWidget(Edit7, 1, 2);
    BitBtn1->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(filters, 1);
    top->addLayout(commands);

    auto* change = new QHBoxLayout;
    for (auto [text, caption] : {std::pair{beforeText, "改前"}, std::pair{afterText, "改后"}}) {
        text->setReadOnly(true);
        // Five text lines tall plus 12 pixels for the frame, whatever the font.
        text->setFixedHeight(5 * fontMetrics().lineSpacing() + 12);
        auto* box = new QGroupBox(QString::fromUtf8(caption));
        (new QVBoxLayout(box))->addWidget(text);
        change->addWidget(box, 1);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(change);
    resize(1180, 680);
}

// Every opening starts again from today's date with all dates checked. The operator and operation
// lists start empty, to be filled when they open.
void Tcaozuorizhi::FormShow() {
    DateTimePicker1->setDate(ui::today());
    DateTimePicker2->setDate(ui::today());
    CheckBox1->setChecked(true);
    ui::resetFilterList(*ComboBox1, allItem, {});
    ui::resetFilterList(*ComboBox2, allItem, {});
    store::Query merchants(DM1.ADOConnection1);
    ui::resetFilterList(*ComboBox3, allItem,
                        merchants.values(Statement(QStringLiteral("select 商家名称 from 商家 order by 商家名称")),
                                         QStringLiteral("商家名称")));
    // Shows the unfiltered log at once, rather than an empty grid.
    BitBtn1Click();
}

void Tcaozuorizhi::BitBtn1Click() {
    LogFilter filter;
    // The date range comes from both pickers and CheckBox1 together.
    filter.dates = ui::chosenDates(*DateTimePicker1, *DateTimePicker2, *CheckBox1);
    filter.operatorName = ui::filterValue(*ComboBox1);
    filter.operation = ui::filterValue(*ComboBox2);
    filter.merchant = ui::filterValue(*ComboBox3);
    // Opening replaces the previous result, so the grid and both change boxes follow the new rows.
    rows_.open(operationLogStatement(filter));
    // A result without rows moves no current row.
    showCurrentChange();
}

void Tcaozuorizhi::showCurrentChange() {
    // A negative current row means no row, as after an empty result; both boxes are then cleared
    // rather than left showing the old row.
    const bool onRow = DBGridEh1->currentRow() >= 0;
    beforeText->setPlainText(onRow ? DBGridEh1->currentText(QStringLiteral("改前")) : QString());
    afterText->setPlainText(onRow ? DBGridEh1->currentText(QStringLiteral("改后")) : QString());
}

void Tcaozuorizhi::BitBtn2Click() {
    const WaitCursor waiting;
    // Reads the whole chain on the shared connection while the wait cursor is up.
    const store::ChainCheck check = store::checkChain(DM1.ADOConnection1);
    // brokenAt is set only when the chain fails. It gives the first failing row, shown together
    // with check.problem. Otherwise check.rows gives the count of rows found consistent.
    if (check.brokenAt)
        ui::tell(QStringLiteral("操作日志校验没有通过：从第 %1 条起，日志已不是本程序写下的样子。\n%2")
                     .arg(*check.brokenAt)
                     .arg(check.problem),
                 QStringLiteral("校验"), ui::Icon::Error);
    else
        ui::tell(QStringLiteral("操作日志校验通过：共 %1 条记录，都与本程序写下的一致。").arg(check.rows),
                 QStringLiteral("校验"), ui::Icon::Information);
}

void Tcaozuorizhi::BitBtn3Click() {
    // Prints exactly the rows of the last query, under the text of Edit7.
    output::print(output::layouts::operationLog(), *Edit7, rows_);
}

void Tcaozuorizhi::BitBtn4Click() {
    // Exports what the grid shows, with 操作日志 as the proposed name.
    exporter_.run(*DBGridEh1, QStringLiteral("操作日志"));
}

} // namespace reports
