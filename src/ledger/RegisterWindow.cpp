/*
 * The register window of one kind. It lists entries from the kind's query model in DM1, searches
 * by one chosen column, and shows the merchant of the clicked row. FormShow resets the window and
 * runs the search once. Each change of the search text runs it again, and 显示全部 runs the kind's
 * show-all statement instead. 新增 and 修改 open the forms set by setEntryWindows; while none is set,
 * those buttons do nothing. 删除 checks the period lock and asks three times. Print and export work
 * on the same list and grid.
 */
#include "ledger/RegisterWindow.h"

#include "ledger/RegisterForms.h"
#include "output/ReportPreview.h"
#include "store/OperationLog.h"
#include "store/PeriodLock.h"
#include "store/TDM1.h"
#include "ui/AmountEdit.h"
#include "ui/CaptionButtons.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/Handler.h"
#include "ui/Named.h"
#include "ui/PinyinSearchBox.h"
#include "ui/RefillingComboBox.h"
#include "ui/RowMenu.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace ledger {

using store::DM1;
using store::Statement;
using ui::named;

RegisterWindow::RegisterWindow(const RegisterKind& kind, const QString& className, QWidget* parent)
    : TaskWindow(parent)
    , BitBtn1(named(new QPushButton(QStringLiteral("新增")), "BitBtn1"))
    , BitBtn2(named(new QPushButton(QStringLiteral("修改")), "BitBtn2"))
    , BitBtn3(named(new QPushButton(QStringLiteral("删除")), "BitBtn3"))
    , BitBtn4(named(new QPushButton(QStringLiteral("打印")), "BitBtn4"))
    , BitBtn5(named(new QPushButton(QStringLiteral("导出到EXCEL")), "BitBtn5"))
    , BitBtn6(named(new QPushButton(QStringLiteral("退出")), "BitBtn6"))
    , ComboBox1(named(new QComboBox, "ComboBox1"))
    , Label7(named(new QLabel(QStringLiteral("包含")), "Label7"))
    , Edit6(named(new QLineEdit, "Edit6"))
    , BitBtn7(named(new QPushButton(QStringLiteral("显示全部")), "BitBtn7"))
    , DBGridEh1(named(new ui::DataGrid, "DBGridEh1"))
    , Edit1(named(new QLineEdit, "Edit1"))
    , Edit2(named(new QLineEdit, "Edit2"))
    , Edit3(named(new QLineEdit, "Edit3"))
    , Edit4(named(new QLineEdit, "Edit4"))
    , Edit5(named(new QLineEdit, "Edit5"))
    , Memo1(named(new QPlainTextEdit, "Memo1"))
    , Edit7(named(new QLineEdit, "Edit7"))
    , PopupMenu1(named(new QMenu(this), "PopupMenu1"))
    , N1(named(PopupMenu1->addAction(QStringLiteral("修改")), "N1"))
    , N2(named(PopupMenu1->addAction(QStringLiteral("删除")), "N2"))
    , kind_(kind) {
    setObjectName(className);
    ui::setCaptionButtons(this, ui::CaptionButton::SystemMenu | ui::CaptionButton::Minimise | ui::CaptionButton::Close);
    setWindowTitle(QString::fromUtf8(kind.registerCaption));
    buildLayout();

    ui::onClick(BitBtn1, this, &RegisterWindow::BitBtn1Click);
    ui::onClick(BitBtn2, this, &RegisterWindow::BitBtn2Click);
    ui::onClick(BitBtn3, this, &RegisterWindow::BitBtn3Click);
    ui::onClick(BitBtn4, this, &RegisterWindow::BitBtn4Click);
    ui::onClick(BitBtn5, this, &RegisterWindow::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &QDialog::reject);
    ui::onClick(BitBtn7, this, &RegisterWindow::BitBtn7Click);
    // The row menu reuses the buttons' handlers, so the same checks apply there.
    ui::onTriggered(N1, this, &RegisterWindow::BitBtn2Click);
    ui::onTriggered(N2, this, &RegisterWindow::BitBtn3Click);
    // Every keystroke runs the search again, through guarded, so a refused search does not escape
    // the signal.
    connect(Edit6, &QLineEdit::textChanged, this, [this] { ui::guarded([this] { Edit6Change(); }); });
    connect(DBGridEh1, &ui::DataGrid::cellClicked, this,
            [this](int row) { ui::guarded([this, row] { DBGridEh1CellClick(row); }); });
    ui::attachRowMenu(*DBGridEh1->view(), *PopupMenu1);
}

void RegisterWindow::buildLayout() {
    paintBackground(*this, kind_);
    // 新增's text is blue; the 包含 label is red, bold and enlarged.
    QPalette blue = BitBtn1->palette();
    blue.setColor(QPalette::ButtonText, Qt::blue);
    BitBtn1->setPalette(blue);
    QPalette red = Label7->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label7->setPalette(red);
    QFont larger = Label7->font();
    // The program's font is set in pixels, a test's in points.
    if (larger.pixelSize() > 0)
        larger.setPixelSize(larger.pixelSize() * 7 / 5);
    else
        larger.setPointSizeF(larger.pointSizeF() * 1.4);
    larger.setBold(true);
    Label7->setFont(larger);

    auto* commands = new QGroupBox(QStringLiteral("操作导航"));
    auto* commandsLayout = new QHBoxLayout(commands);
    for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6}) {
        button->setMinimumHeight(36);
        commandsLayout->addWidget(button);
    }
    // Edit7 sits in the layout but stays hidden; printing reads it.
    commandsLayout->addWidget(Edit7);
    Edit7->hide();

    ComboBox1->setEditable(true);
    // NoInsert keeps typed field names out of the list. Edit6Change passes the chosen text
    // together with the table's searchable columns.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumContentsLength(4);
    auto* search = new QGroupBox(QStringLiteral("快速检索"));
    auto* searchLayout = new QHBoxLayout(search);
    searchLayout->addWidget(ComboBox1);
    searchLayout->addWidget(Label7);
    searchLayout->addWidget(Edit6, 1);
    searchLayout->addWidget(BitBtn7);

    // The footers: the 日期 column labels the count and 分店 shows the row count; 商家 labels the sum
    // and 金额 shows the sum. The merchant width comes from the kind, 240 or 200.
    DBGridEh1->setColumns({
        {QStringLiteral("日期"), {}, 90, ui::Footer::fixed(QStringLiteral("合计条数"))},
        {QStringLiteral("分店"), {}, 65, ui::Footer::rowCount()},
        {QStringLiteral("商家"), {}, kind_.merchantColumnWidth, ui::Footer::fixed(QStringLiteral("合计金额"))},
        {QStringLiteral("金额"), {}, 80, ui::Footer::sum()},
        {QStringLiteral("说明"), {}, 200, {}},
    });
    // The grid shows DM1's model itself, so runList and the forms' requery change what it
    // displays.
    DBGridEh1->setModel(&list());

    Edit1->setReadOnly(true);
    Memo1->setTabChangesFocus(true);
    auto* merchant = new QGroupBox(QStringLiteral("商家基本情况"));
    auto* merchantLayout = new QFormLayout(merchant);
    merchantLayout->addRow(QStringLiteral("名称"), Edit1);
    merchantLayout->addRow(QStringLiteral("联系人"), Edit2);
    merchantLayout->addRow(QStringLiteral("电话"), Edit3);
    merchantLayout->addRow(QStringLiteral("地址"), Edit4);
    merchantLayout->addRow(QStringLiteral("类别"), Edit5);
    merchantLayout->addRow(QStringLiteral("备注"), Memo1);
    merchant->setFixedWidth(230);

    auto* top = new QHBoxLayout;
    top->addWidget(commands);
    top->addWidget(search, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DBGridEh1, 1);
    bottom->addWidget(merchant);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom, 1);
    resize(kind_.registerSize);
}

// Either pointer may be null; the matching button then does nothing.
void RegisterWindow::setEntryWindows(RegisterEntryForm* entry, RegisterChangeForm* change) {
    entry_ = entry;
    change_ = change;
}

store::QueryModel& RegisterWindow::list() const {
    return DM1.*kind_.query;
}

void RegisterWindow::FormShow() {
    ComboBox1->clear();
    ComboBox1->addItems({QStringLiteral("分店"), QStringLiteral("商家"), QStringLiteral("说明")});
    // Index 1 makes 商家 the default search field.
    ComboBox1->setCurrentIndex(1);
    list().close();
    for (QLineEdit* detail : {Edit1, Edit2, Edit3, Edit4, Edit5})
        detail->clear();
    Memo1->clear();
    {
        // The blocker stops clear from starting a search. The explicit call below then runs it
        // exactly once, whether or not the text changed.
        const QSignalBlocker quiet(Edit6);
        Edit6->clear();
    }
    // The list appears at once, also when the search box was empty already.
    Edit6Change();
}

void RegisterWindow::runList(const Statement& statement) {
    list().open(statement);
}

void RegisterWindow::Edit6Change() {
    // A refused search leaves the list empty.
    list().close();
    // Only the table's own columns, minus the money ones, are offered to identifier as allowed
    // names for the field.
    QStringList searchable = DM1.ADOConnection1.columnsOf(QString::fromUtf8(kind_.table));
    // The amounts are stored in ten-thousandths, so matching their digits as text would find the wrong rows.
    searchable.removeIf(store::isMoneyColumn);
    // Example: field 商家 and text abc fill the receivables statement to select * from 应收款 where 商家
    // like '%abc%'.
    runList(Statement(QString::fromUtf8(kind_.searchStatement))
                .identifier(QStringLiteral("field"), ComboBox1->currentText(), searchable)
                .text(QStringLiteral("text"), Edit6->text()));
}

void RegisterWindow::BitBtn7Click() {
    runList(Statement(QString::fromUtf8(kind_.showAllStatement)));
}

void RegisterWindow::DBGridEh1CellClick(int row) {
    // The merchant of the clicked row is looked up by name on the shared ADOall. When no merchant
    // has that name, all six fields are emptied.
    DM1.ADOall.close();
    DM1.ADOall.setSql(Statement("select * from 商家 where 商家名称='{merchant}'")
                          .text(QStringLiteral("merchant"), list().text(row, QStringLiteral("商家"))));
    DM1.ADOall.open();
    const bool found = !DM1.ADOall.eof();
    auto field = [found](const char* name) { return found ? DM1.ADOall.text(QString::fromUtf8(name)) : QString(); };
    Edit1->setText(field("商家名称"));
    Edit2->setText(field("联系人"));
    Edit3->setText(field("联系电话"));
    Edit4->setText(field("地址"));
    Edit5->setText(field("类别"));
    Memo1->setPlainText(field("备注"));
}

void RegisterWindow::BitBtn1Click() {
    if (entry_)
        ui::showModal(*entry_);
}

void RegisterWindow::BitBtn2Click() {
    // Nothing happens without a current row or a change form.
    if (DBGridEh1->currentRow() < 0 || !change_)
        return;
    RegisterChangeForm& form = *change_;
    form.showEntry(DBGridEh1->currentText(QStringLiteral("编号")),
                   {.branch = DBGridEh1->currentText(QStringLiteral("分店")),
                    .date = QDate::fromString(DBGridEh1->currentText(QStringLiteral("日期")).left(10), Qt::ISODate),
                    .merchant = DBGridEh1->currentText(QStringLiteral("商家")),
                    .amount = DBGridEh1->currentText(QStringLiteral("金额")),
                    .remark = DBGridEh1->currentText(QStringLiteral("说明"))});
    ui::showModal(form);
}

void RegisterWindow::BitBtn3Click() {
    if (DBGridEh1->currentRow() < 0)
        return;
    // An entry of the closed period is refused before the questions; the deletion itself checks again.
    store::requireOpenPeriod(store::DM1.ADOConnection1,
                             QDate::fromString(DBGridEh1->currentText(QStringLiteral("日期")), Qt::ISODate));
    // Any "no" among the three questions ends without deleting.
    for (const char* question : kind_.deleteQuestions)
        if (!ui::ask(QString::fromUtf8(question), QStringLiteral("郑重提醒")))
            return;
    // The operation lives until the function returns, so the grid's deletion happens within it,
    // named after the table plus 删除.
    const store::LoggedOperation operation(QString::fromUtf8(kind_.table) + QStringLiteral("删除"));
    DBGridEh1->deleteCurrentRow();
}

void RegisterWindow::BitBtn4Click() {
    // Prints the kind's layout over the current list, with the hidden Edit7 passed along.
    output::print(kind_.layout(), *Edit7, list());
}

void RegisterWindow::BitBtn5Click() {
    // Exports the grid under the kind's export name.
    exporter_.run(*DBGridEh1, QString::fromUtf8(kind_.exportName));
}

} // namespace ledger
