/*
 * Runs the daily income and expense report over the shared query DM1.ADOQuery15. FormShow refills
 * the four filter lists from the database, sets the kind to id 0, ticks all dates, puts today in
 * both pickers, and then shows every booking through BitBtn3Click. BitBtn1Click turns the controls
 * into a CashBookFilter and reopens the query. Both query paths end in showResult, which turns
 * sorting back on. The hidden Edit1, Edit2 and Edit7 carry the date range and the title into the
 * printed cash-book layout. Deleting goes through BitBtn6 or the row menu and needs the
 * administrator plus three confirmations.
 */
#include "reports/Tshouzhibaobiao.h"

#include "access/CurrentOperator.h"
#include "output/Layout.h"
#include "output/ReportPreview.h"
#include "reports/CashBookDeletion.h"
#include "reports/CashBookStatements.h"
#include "store/TDM1.h"
#include "ui/DataGrid.h"
#include "ui/DatePickers.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/FilterList.h"
#include "ui/Handler.h"
#include "ui/Named.h"
#include "ui/RedText.h"
#include "ui/RowMenu.h"

#include <QButtonGroup>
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
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace reports {

using store::DM1;
using store::Statement;
using ui::named;

namespace {

// FormShow puts this entry in every filter list, and chosen matches it to mean the filter is not
// applied.
const QString all = QStringLiteral("查询全部");
// Edit1 and Edit2 take this text after a show-all, so the printout states the range it covers.
const QString allDates = QStringLiteral("全部日期");

// The caption comes from UTF-8, so every literal passed here must be UTF-8.
QGroupBox* framed(const char* caption, QWidget* content) {
    auto* group = new QGroupBox(QString::fromUtf8(caption));
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(content);
    return group;
}

// A filter is "all" on exactly the text "查询全部"; anything else is a value, inserted without its blanks.
std::optional<QString> chosen(const QComboBox& list) {
    // The test uses the untrimmed text. BitBtn1Click trims the person and description lists before
    // this runs, but not the branch and account lists.
    if (list.currentText() == all)
        return std::nullopt;
    return list.currentText().trimmed();
}

// Writes the text back only when trimming changed it, so the user sees the exact value the query
// used.
void trimInPlace(QComboBox& list) {
    const QString trimmed = list.currentText().trimmed();
    if (trimmed != list.currentText())
        list.setEditText(trimmed);
}

} // namespace

// The window flags give a dialog with a title bar and a close button but no minimize or maximize
// buttons.
Tshouzhibaobiao::Tshouzhibaobiao(QWidget* parent)
    : TaskWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , DateTimePicker1(ui::datePicker("DateTimePicker1"))
    , DateTimePicker2(ui::datePicker("DateTimePicker2"))
    , CheckBox1(named(new QCheckBox(QStringLiteral("查询全部日期")), "CheckBox1"))
    , ComboBox4(ui::filterList("ComboBox4", 10))
    , ComboBox3(ui::filterList("ComboBox3", 10))
    , ComboBox2(ui::filterList("ComboBox2", 10))
    , ComboBox1(ui::filterList("ComboBox1", 10))
    , RadioGroup1(named(new QGroupBox(QStringLiteral("类别")), "RadioGroup1"))
    , RadioGroup1Items(new QButtonGroup(this))
    , BitBtn1(named(new QPushButton(QStringLiteral("查询")), "BitBtn1"))
    , BitBtn3(named(new QPushButton(QStringLiteral("显示全部")), "BitBtn3"))
    , BitBtn5(named(new QPushButton(QStringLiteral("打印")), "BitBtn5"))
    , BitBtn4(named(new QPushButton(QStringLiteral("EXCEL")), "BitBtn4"))
    , BitBtn6(named(new QPushButton(QStringLiteral("删除")), "BitBtn6"))
    , BitBtn2(named(new QPushButton(QStringLiteral("退出")), "BitBtn2"))
    , Label4(named(new QLabel(QStringLiteral("注意：正数代表收入，负数代表支出！")), "Label4"))
    , DBGridEh2(named(new ui::DataGrid, "DBGridEh2"))
    , PopupMenu1(named(new QMenu(this), "PopupMenu1"))
    , N1(named(PopupMenu1->addAction(QStringLiteral("删除记录")), "N1"))
    , Edit1(named(new QLineEdit, "Edit1"))
    , Edit2(named(new QLineEdit, "Edit2"))
    , Edit7(named(new QLineEdit(QStringLiteral("日常收入/支出报表")), "Edit7")) {
    setObjectName(QStringLiteral("Tshouzhibaobiao"));
    setWindowTitle(QStringLiteral("日常收入/支出报表"));
    buildLayout();

    ui::onClick(BitBtn1, this, &Tshouzhibaobiao::BitBtn1Click);
    ui::onClick(BitBtn3, this, &Tshouzhibaobiao::BitBtn3Click);
    ui::onClick(BitBtn5, this, &Tshouzhibaobiao::BitBtn5Click);
    ui::onClick(BitBtn4, this, &Tshouzhibaobiao::BitBtn4Click);
    ui::onClick(BitBtn6, this, &Tshouzhibaobiao::BitBtn6Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The row menu's 删除记录 runs the same handler as the 删除 button, so it passes the same
    // administrator check and confirmations.
    ui::onTriggered(N1, this, &Tshouzhibaobiao::BitBtn6Click);
    ui::attachRowMenu(*DBGridEh2->view(), *PopupMenu1);
    // Enter in a filter runs the query.
    for (QWidget* field : {static_cast<QWidget*>(DateTimePicker1), static_cast<QWidget*>(DateTimePicker2),
                           static_cast<QWidget*>(ComboBox2), static_cast<QWidget*>(ComboBox1),
                           static_cast<QWidget*>(ComboBox3), static_cast<QWidget*>(ComboBox4)})
        ui::onEnter(field, [this] { BitBtn1Click(); });
}

// Lays out the top row (dates, the four framed lists, the kind radios and the commands) above the
// framed grid.
void Tshouzhibaobiao::buildLayout() {
    ui::redBold(*CheckBox1);
    ui::redBold(*Label4);
    // These edits are never shown. They only hold the values that BitBtn5Click passes to the print
    // layout.
    for (QLineEdit* hidden : {Edit1, Edit2, Edit7})
        hidden->hide();

    auto* dates = new QGroupBox(QStringLiteral("查询条件"));
    auto* dateLayout = new QGridLayout(dates);
    dateLayout->addWidget(new QLabel(QStringLiteral("从")), 0, 0);
    dateLayout->addWidget(DateTimePicker1, 0, 1);
    dateLayout->addWidget(new QLabel(QStringLiteral("到")), 1, 0);
    dateLayout->addWidget(DateTimePicker2, 1, 1);
    dateLayout->addWidget(CheckBox1, 2, 0, 1, 2);

    auto* kindLayout = new QVBoxLayout(RadioGroup1);
    const char* const kinds[] = {"全部", "收入", "支出"};
    // The button ids 0 to 2 are the values BitBtn1Click casts to CashKind, so their order must
    // match that enum.
    for (int id = 0; id < 3; ++id) {
        auto* radio = new QRadioButton(QString::fromUtf8(kinds[id]));
        radio->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(id));
        RadioGroup1Items->addButton(radio, id);
        kindLayout->addWidget(radio);
    }

    auto* lists = new QGridLayout;
    lists->addWidget(framed("提款人/交款人", ComboBox2), 0, 0);
    lists->addWidget(framed("收入/支出说明", ComboBox1), 1, 0);
    lists->addWidget(framed("分店", ComboBox3), 0, 1);
    lists->addWidget(framed("银行账户", ComboBox4), 1, 1);

    auto* buttons = new QGridLayout;
    const QList<QPushButton*> all{BitBtn1, BitBtn3, BitBtn5, BitBtn4, BitBtn6, BitBtn2};
    // Places six buttons in two rows of three: row i/3, column i%3. For example, i=4 (BitBtn6)
    // goes to row 1, column 1. Turning off auto-default leaves BitBtn1 as the only default button
    // for Enter.
    for (int i = 0; i < all.size(); ++i) {
        all[i]->setMinimumSize(96, 34);
        all[i]->setAutoDefault(false);
        buttons->addWidget(all[i], i / 3, i % 3);
    }
    BitBtn1->setDefault(true);
    auto* commands = new QVBoxLayout;
    commands->addLayout(buttons);
    commands->addWidget(Label4, 0, Qt::AlignCenter);
    commands->addStretch();
    commands->addWidget(Edit1);
    commands->addWidget(Edit2);
    commands->addWidget(Edit7);

    auto* top = new QHBoxLayout;
    top->addWidget(dates);
    top->addLayout(lists, 1);
    top->addWidget(RadioGroup1);
    top->addSpacing(12);
    top->addLayout(commands);

    // The footer pairs a caption with an aggregate in the next column: "总金额" sits left of the
    // amount sum, and "合计笔数" sits left of the row count.
    DBGridEh2->setColumns({
        {QStringLiteral("日期"), {}, 80, {}},
        {QStringLiteral("时间"), {}, 80, ui::Footer::fixed(QStringLiteral("总金额"))},
        {QStringLiteral("支出金额"), QStringLiteral("收入/支出金额"), 90, ui::Footer::sum()},
        {QStringLiteral("提款人"), QStringLiteral("提款人/交款人"), 90, {}},
        {QStringLiteral("经手人"), {}, 80, ui::Footer::fixed(QStringLiteral("合计笔数"))},
        {QStringLiteral("支出说明"), QStringLiteral("支出/收入说明"), 141, ui::Footer::rowCount()},
        {QStringLiteral("分店"), {}, 90, {}},
        {QStringLiteral("银行账户"), {}, 90, {}},
    });
    DBGridEh2->setModel(&DM1.ADOQuery15);
    // Sorting stays off until a query has run. showResult turns it on.
    DBGridEh2->setSortingEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(framed("日常收支报表", DBGridEh2), 1);
    resize(1060, 680);
}

int Tshouzhibaobiao::kindIndex() const {
    // QButtonGroup gives -1 when no radio is checked. BitBtn1Click clamps that to 0.
    return RadioGroup1Items->checkedId();
}

void Tshouzhibaobiao::setKindIndex(int index) {
    // An id outside 0 to 2 has no button, so the current selection stays as it is.
    if (QAbstractButton* button = RadioGroup1Items->button(index))
        button->setChecked(true);
}

void Tshouzhibaobiao::FormShow() {
    // Pairs each list with the statement that yields its values and the column to read from the
    // result.
    const std::pair<QComboBox*, std::pair<const QString*, const char*>> lists[] = {
        {ComboBox1, {&cashBookDescriptionList, "支出说明"}},
        {ComboBox2, {&cashBookPersonList, "提款人"}},
        {ComboBox3, {&cashBookBranchList, "分店"}},
        {ComboBox4, {&cashBookAccountList, "银行账户"}},
    };
    // The lists are rebuilt on every show, with the 查询全部 entry passed as their all-value.
    for (const auto& [list, source] : lists)
        ui::resetFilterList(*list, all, DM1.ADOall.values(Statement(*source.first), QString::fromUtf8(source.second)));
    setKindIndex(0);
    CheckBox1->setChecked(true);
    DateTimePicker1->setDate(ui::today());
    DateTimePicker2->setDate(ui::today());
    DM1.ADOQuery15.close();
    // Sorting is turned off before the reopen, and showResult turns it back on.
    DBGridEh2->setSortingEnabled(false);
    BitBtn3Click();
}

void Tshouzhibaobiao::BitBtn1Click() {
    trimInPlace(*ComboBox2);
    trimInPlace(*ComboBox1);
    CashBookFilter filter;
    // qBound keeps the cast inside the three ids. An unchecked group (-1) becomes 0, and any id
    // above 2 becomes 2.
    filter.kind = static_cast<CashKind>(qBound(0, kindIndex(), 2));
    filter.account = chosen(*ComboBox4);
    filter.branch = chosen(*ComboBox3);
    filter.person = chosen(*ComboBox2);
    filter.description = chosen(*ComboBox1);
    // chosenDates takes the range from the two pickers and the all-dates check box.
    filter.dates = ui::chosenDates(*DateTimePicker1, *DateTimePicker2, *CheckBox1);
    DM1.ADOQuery15.open(cashBookStatement(filter));
    showResult();
    // The printed range is the pickers' even when every date was listed, written short as the report's dates.
    Edit1->setText(DateTimePicker1->date().toString(QStringLiteral("yyyy-M-d")));
    Edit2->setText(DateTimePicker2->date().toString(QStringLiteral("yyyy-M-d")));
}

// Opens a fixed statement and ignores every filter control, which keep their current values.
void Tshouzhibaobiao::BitBtn3Click() {
    DM1.ADOQuery15.open(Statement(cashBookShowAll));
    showResult();
    Edit1->setText(allDates);
    Edit2->setText(allDates);
}

void Tshouzhibaobiao::showResult() {
    DBGridEh2->setSortingEnabled(true);
    DBGridEh2->setHint(QStringLiteral("单击列头可实现排序"));
}

void Tshouzhibaobiao::BitBtn5Click() {
    // Memo17 and Memo20 in the layout receive the range texts from Edit1 and Edit2. The title
    // comes from Edit7.
    output::print(output::layouts::cashBook(), *Edit7, DM1.ADOQuery15,
                  {{QStringLiteral("Memo17"), Edit1->text()}, {QStringLiteral("Memo20"), Edit2->text()}});
}

void Tshouzhibaobiao::BitBtn4Click() {
    exporter_.run(*DBGridEh2, QStringLiteral("日常收入支出报表"));
}

void Tshouzhibaobiao::BitBtn6Click() {
    // Nothing below runs unless administratorOnly reports true.
    if (!operators::administratorOnly(QStringLiteral("对不起，只有系统管理员有删除的权限！")))
        return;
    // An empty list has nothing to delete.
    if (DBGridEh2->currentRow() < 0 || !DM1.ADOQuery15.isOpen())
        return;
    // Every one of the three prompts must be confirmed. Refusing any of them returns before
    // anything is deleted.
    if (!ui::askEach(
            {QStringLiteral("确实删除日常收入支出历史记录？该操作不可恢复(只有系统管理员可以进行此操作)！"),
             QStringLiteral("再次核对：确实删除日常收入支出历史记录？该操作不可恢复(只有系统管理员可以进行此操作)！"),
             QStringLiteral(
                 "第三次核对：确实删除日常收入支出历史记录？该操作不可恢复(只有系统管理员可以进行此操作)！")},
            QStringLiteral("提示")))
        return;
    try {
        // Removes the booking at the grid's current row of the open query.
        deleteBooking(DM1.ADOQuery15, DBGridEh2->currentRow());
    } catch (const RecordGone& gone) {
        // Requeries so the grid shows the table as it is now, then reports the message carried by
        // the exception.
        DM1.ADOQuery15.requery();
        ui::tell(gone.message(), QStringLiteral("提示"), ui::Icon::Error);
        return;
    }
    ui::tell(QStringLiteral("日常收入支出历史记录删除完毕！"), QStringLiteral("提示"), ui::Icon::Information);
}

} // namespace reports
