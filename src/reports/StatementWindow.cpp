/*
 * Builds the account statement dialog for one merchant on one side, receivable or payable: the
 * conditions at the top, the open entries and the period's settlements side by side, and the total
 * with its age buckets below. showStatement reads the conditions through currentFilter, loads the
 * statement into statement_ and reopens the two grid queries. clearStatement empties all of this
 * and disables the output buttons. Printing, PDF, pictures and exports go through shownStatement,
 * which throws a UserError when nothing is shown. FormShow applies a filter handed over by prepare
 * once, and otherwise opens on receivables as of today.
 */
#include "reports/StatementWindow.h"

#include "output/PageImage.h"
#include "output/ReportPreview.h"
#include "reports/AmountInWords.h"
#include "settings/SettingsFile.h"
#include "store/TDM1.h"
#include "ui/ButtonRow.h"
#include "ui/CaptionButtons.h"
#include "ui/DataGrid.h"
#include "ui/DatePickers.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/Handler.h"
#include "ui/Named.h"
#include "ui/PinyinSearchBox.h"
#include "ui/RedText.h"
#include "ui/RefillingComboBox.h"
#include "ui/RequiredFields.h"
#include "ui/SaveFileFlow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>

namespace reports {

using store::DM1;
using ui::named;

namespace {

// This is the first entry of the branch list, and currentFilter turns it back into an empty
// branch, the same value FormShow reads as leaving this entry selected.
const QString allBranches = QStringLiteral("全部分店");

// The settlements of the last three calendar months up to the as-of date.
QDate periodStart(QDate asOf) {
    // Example: an as-of date on the 15th of month 5 gives the 1st of month 3, so months 3, 4 and 5
    // are covered; month 1 gives the 1st of month 11 of the year before.
    return QDate(asOf.year(), asOf.month(), 1).addMonths(-2);
}

} // namespace

// Each widget gets an object name through named, and both queries share the DM1 connection;
// buildLayout hands the queries to the grids as their models.
StatementWindow::StatementWindow(QWidget* parent)
    : TaskWindow(parent)
    , sideBox(named(new QComboBox, "sideBox"))
    , merchantBox(named(new ui::PinyinSearchBox, "merchantBox"))
    , asOfDate(ui::datePicker("asOfDate"))
    , branchBox(named(new ui::RefillingComboBox, "branchBox"))
    , fromDate(ui::datePicker("fromDate"))
    , toDate(ui::datePicker("toDate"))
    , showButton(named(new QPushButton(QStringLiteral("生成对账单")), "showButton"))
    , detailsLabel(named(new QLabel, "detailsLabel"))
    , entriesGrid(named(new ui::DataGrid, "entriesGrid"))
    , settlementsGrid(named(new ui::DataGrid, "settlementsGrid"))
    , totalLabel(named(new QLabel, "totalLabel"))
    , bucketsLabel(named(new QLabel, "bucketsLabel"))
    , noteLabel(named(new QLabel, "noteLabel"))
    , printButton(named(new QPushButton(QStringLiteral("打印")), "printButton"))
    , pdfButton(named(new QPushButton(QStringLiteral("保存为PDF")), "pdfButton"))
    , pictureButton(named(new QPushButton(QStringLiteral("保存为图片")), "pictureButton"))
    , exportEntriesButton(named(new QPushButton(QStringLiteral("导出未结款项")), "exportEntriesButton"))
    , exportSettlementsButton(named(new QPushButton(QStringLiteral("导出结账记录")), "exportSettlementsButton"))
    , closeButton(named(new QPushButton(QStringLiteral("退出")), "closeButton"))
    , entries_(DM1.ADOConnection1)
    , settlements_(DM1.ADOConnection1) {
    setObjectName(QStringLiteral("StatementWindow"));
    setWindowTitle(QStringLiteral("对账单"));
    ui::setCaptionButtons(this, ui::CaptionButton::SystemMenu | ui::CaptionButton::Minimise |
                                    ui::CaptionButton::Maximise | ui::CaptionButton::Close);
    buildLayout();

    // These handlers all reach shownStatement, which throws when no statement is shown;
    // clearStatement also keeps these buttons disabled in that state.
    ui::onClick(showButton, this, &StatementWindow::showStatement);
    ui::onClick(printButton, this, &StatementWindow::print);
    ui::onClick(pdfButton, this, &StatementWindow::saveAsPdf);
    ui::onClick(pictureButton, this, &StatementWindow::saveAsPictures);
    ui::onClick(exportEntriesButton, this, &StatementWindow::exportEntries);
    ui::onClick(exportSettlementsButton, this, &StatementWindow::exportSettlements);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in any condition shows the statement at once.
    for (QWidget* field : std::initializer_list<QWidget*>{sideBox, merchantBox, asOfDate, branchBox, fromDate, toDate})
        ui::onEnter(field, [this] { showStatement(); });
    // The names of the chosen side, offered as the user types (by characters or pinyin) and in the list.
    auto merchantNames = [this] {
        // Index 1 is 应付款, as buildLayout adds it; any other index, including -1 for an empty box,
        // counts as receivable.
        const Side side = sideBox->currentIndex() == 1 ? Side::Payable : Side::Receivable;
        // The names are read afresh on every call, so a side changed after the window opened is
        // honoured.
        return DM1.ADOall.values(merchantNamesStatement(side), QStringLiteral("商家"));
    };
    merchantBox->setNameSource(merchantNames);
    merchantBox->setSorted(true);
    // The names are read again each time the list is about to drop down, wrapped in ui::guarded
    // like the branch list below.
    connect(merchantBox, &ui::RefillingComboBox::aboutToShowPopup, this,
            [this, merchantNames] { ui::guarded([&] { merchantBox->refill(merchantNames()); }); });
    connect(branchBox, &ui::RefillingComboBox::aboutToShowPopup, this, [this] {
        ui::guarded([this] {
            // 全部分店 is kept at index 0, ahead of the names read from 分店名称, matching what FormShow
            // sets.
            branchBox->refill(QStringList{allBranches} +
                              DM1.ADOall.values(store::Statement("select * from 分店名称 order by 分店名称 "),
                                                QStringLiteral("分店名称")));
        });
    });
}

StatementWindow::~StatementWindow() {
    // The grids outlive the window's own members; they must not read the queries after those are gone.
    entriesGrid->setModel(nullptr);
    settlementsGrid->setModel(nullptr);
}

void StatementWindow::buildLayout() {
    // The order matters: index 0 is receivable and index 1 is payable, as FormShow, currentFilter
    // and the merchant name source all assume.
    sideBox->addItems({QStringLiteral("应收款"), QStringLiteral("应付款")});
    merchantBox->setMinimumContentsLength(14);
    branchBox->setMinimumContentsLength(8);
    auto* conditions = new QGroupBox(QStringLiteral("对账条件"));
    auto* grid = new QGridLayout(conditions);
    // Each label gets its field as buddy, so the letter marked with & moves focus to that field.
    auto label = [](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text));
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label("类别(&L)", sideBox), 0, 0);
    grid->addWidget(sideBox, 0, 1);
    grid->addWidget(label("商家(&M)", merchantBox), 0, 2);
    grid->addWidget(merchantBox, 0, 3);
    grid->addWidget(label("截止日期(&D)", asOfDate), 0, 4);
    grid->addWidget(asOfDate, 0, 5);
    grid->addWidget(label("分店(&B)", branchBox), 1, 0);
    grid->addWidget(branchBox, 1, 1);
    grid->addWidget(label("结账期间(&P)", fromDate), 1, 2);
    auto* period = new QHBoxLayout;
    period->addWidget(fromDate);
    period->addWidget(new QLabel(QStringLiteral("至")));
    period->addWidget(toDate);
    period->addStretch();
    grid->addLayout(period, 1, 3);
    showButton->setMinimumHeight(30);
    grid->addWidget(showButton, 1, 4, 1, 2);
    grid->setColumnStretch(3, 1);
    detailsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(detailsLabel, 2, 0, 1, 6);

    // Each column gives its field, a caption when it differs, a width and a footer: the row count
    // sits under the second column and the sum under 金额, with fixed captions beside them.
    entriesGrid->setColumns({
        {QStringLiteral("日期"), {}, 90, ui::Footer::fixed(QStringLiteral("合计笔数"))},
        {QStringLiteral("分店"), {}, 90, ui::Footer::rowCount()},
        {QStringLiteral("账龄天数"), QStringLiteral("账龄(天)"), 70, ui::Footer::fixed(QStringLiteral("合计金额"))},
        {QStringLiteral("金额"), {}, 100, ui::Footer::sum()},
        {QStringLiteral("说明"), {}, 160, {}},
    });
    // From here on the grid reads entries_; the destructor detaches it again.
    entriesGrid->setModel(&entries_);
    settlementsGrid->setColumns({
        {QStringLiteral("日期"), {}, 95, ui::Footer::fixed(QStringLiteral("合计笔数"))},
        {QStringLiteral("银行账户"), {}, 100, ui::Footer::rowCount()},
        {QStringLiteral("金额"), QStringLiteral("结账金额"), 90, ui::Footer::sum()},
        {QStringLiteral("说明"), {}, 140, {}},
        {QStringLiteral("经手人"), {}, 80, {}},
    });
    settlementsGrid->setModel(&settlements_);
    auto* entries = new QGroupBox(QStringLiteral("未结款项"));
    (new QVBoxLayout(entries))->addWidget(entriesGrid);
    auto* settlements = new QGroupBox(QStringLiteral("本期结账记录"));
    (new QVBoxLayout(settlements))->addWidget(settlementsGrid);
    auto* lists = new QHBoxLayout;
    lists->addWidget(entries, 1);
    lists->addWidget(settlements, 1);

    auto* summary = new QGroupBox(QStringLiteral("合计与账龄"));
    auto* summaryLayout = new QVBoxLayout(summary);
    QFont bold = totalLabel->font();
    bold.setBold(true);
    totalLabel->setFont(bold);
    totalLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui::redText(*noteLabel);
    summaryLayout->addWidget(totalLabel);
    summaryLayout->addWidget(bucketsLabel);
    summaryLayout->addWidget(noteLabel);

    // The same list sizes the buttons and lays them out, each 16 pixels wider than its size hint
    // and at least 30 high.
    const auto buttons = {printButton, pdfButton, pictureButton, exportEntriesButton, exportSettlementsButton,
                          closeButton};
    for (QPushButton* button : buttons)
        button->setMinimumSize(button->sizeHint().width() + 16, 30);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(conditions);
    layout->addLayout(lists, 1);
    layout->addWidget(summary);
    layout->addLayout(ui::centredButtons(buttons));
    resize(1180, 660);
}

// Only stores the filter; FormShow applies it the next time the window is shown and then drops it.
void StatementWindow::prepare(const AgingFilter& filter) {
    prepared_ = filter;
}

void StatementWindow::FormShow() {
    // With no prepared filter, the window opens on receivables as of today, with no branch and no
    // merchant.
    const AgingFilter filter = prepared_.value_or(AgingFilter{Side::Receivable, ui::today(), {}, {}});
    // The filter is reset at once, so a later plain opening does not reuse an old handover.
    prepared_.reset();
    sideBox->setCurrentIndex(filter.side == Side::Payable ? 1 : 0);
    // The merchant list is filled for the side just set, before the merchant text is put in.
    merchantBox->refill(DM1.ADOall.values(merchantNamesStatement(filter.side), QStringLiteral("商家")));
    merchantBox->setEditText(filter.merchant);
    asOfDate->setDate(filter.asOf);
    // Only 全部分店 is loaded here. The branch names come when the list drops down, and a handed-over
    // branch is put in as edit text.
    branchBox->refill(QStringList{allBranches});
    branchBox->setCurrentIndex(0);
    if (!filter.branch.isEmpty())
        branchBox->setEditText(filter.branch);
    // The settlement period resets to the three calendar months ending at the as-of date.
    fromDate->setDate(periodStart(filter.asOf));
    toDate->setDate(filter.asOf);
    // Anything shown before is cleared, so a filter without a merchant leaves an empty statement
    // with focus on the merchant box.
    clearStatement();
    if (filter.merchant.isEmpty()) {
        merchantBox->setFocus();
        return;
    }
    // When a merchant was handed over, the statement is shown at once and focus moves to the open
    // entries.
    showStatement();
    entriesGrid->view()->setFocus();
}

AgingFilter StatementWindow::currentFilter() const {
    AgingFilter filter;
    filter.side = sideBox->currentIndex() == 1 ? Side::Payable : Side::Receivable;
    filter.asOf = asOfDate->date();
    const QString branch = branchBox->currentText().trimmed();
    // Both 全部分店 and a blank box become an empty branch.
    filter.branch = branch == allBranches ? QString() : branch;
    filter.merchant = merchantBox->currentText().trimmed();
    return filter;
}

// Returns to the state with no statement: shownStatement will throw, both grid queries are closed
// and the output buttons are disabled.
void StatementWindow::clearStatement() {
    statement_.reset();
    entries_.close();
    settlements_.close();
    detailsLabel->setText(QStringLiteral("联系人：　　联系电话：　　地址："));
    totalLabel->setText(QStringLiteral("未结金额合计："));
    bucketsLabel->clear();
    noteLabel->clear();
    noteLabel->hide();
    for (QPushButton* button : {printButton, pdfButton, pictureButton, exportEntriesButton, exportSettlementsButton})
        button->setEnabled(false);
}

// The checks run in order: merchant first, then the period. A missing merchant clears the window,
// while a reversed period returns before clearing, so a statement already shown stays.
void StatementWindow::showStatement() {
    if (!ui::requiredFilled({{.field = merchantBox, .message = QStringLiteral("请选择或输入商家！")}})) {
        clearStatement();
        return;
    }
    const AgingFilter filter = currentFilter();
    if (fromDate->date() > toDate->date()) {
        ui::tell(QStringLiteral("结账期间的开始日期不能晚于结束日期！"), QStringLiteral("提示"), ui::Icon::Error);
        fromDate->setFocus();
        return;
    }
    clearStatement();
    // Writes back the trimmed name the statement is read for.
    merchantBox->setEditText(filter.merchant);
    // The details, totals, buckets and notes come from loadStatement, using the store name from
    // settings; the two grids are read separately through their own statements with the same
    // conditions.
    AccountStatement statement = loadStatement(DM1.ADOConnection1, filter, fromDate->date(), toDate->date(),
                                               settings::readSetting(settings::key::storeName, {}));
    entries_.open(openEntriesStatement(filter));
    settlements_.open(settlementsStatement(filter, fromDate->date(), toDate->date()));

    const MerchantDetails& m = statement.merchant;
    detailsLabel->setText(QStringLiteral("联系人：%1　　联系电话：%2　　地址：%3").arg(m.contact, m.phone, m.address));
    // The figure is rounded to cents for display, while amountInWords is given the unrounded
    // total.
    totalLabel->setText(
        QStringLiteral("未结金额合计：%1 元　　人民币（大写）%2")
            .arg(statement.openTotal.roundedToCents().toDisplayString(), amountInWords(statement.openTotal)));
    QStringList buckets;
    // Captions come from ageBuckets and amounts from statement.buckets, paired by index, so
    // buckets needs at least as many entries as ageBuckets.
    for (std::size_t i = 0; i < ageBuckets.size(); ++i)
        buckets << QStringLiteral("%1：%2").arg(QString::fromUtf8(ageBuckets[i].caption),
                                                statement.buckets[i].toDisplayString());
    bucketsLabel->setText(QStringLiteral("账龄　") + buckets.join(QStringLiteral("　　")));
    // The notes go one per line, and the red label is hidden when there are none.
    const QString note = statementNotes(statement).join(u'\n');
    noteLabel->setText(note);
    noteLabel->setVisible(!note.isEmpty());
    // statement_ is set only after every step above succeeded. A throw partway leaves the window
    // cleared, with the buttons disabled.
    statement_ = std::move(statement);
    for (QPushButton* button : {printButton, pdfButton, pictureButton, exportEntriesButton, exportSettlementsButton})
        button->setEnabled(true);
}

// This is the gate for every output and export: with no statement shown it throws a UserError
// asking the user to pick a merchant and generate the statement first.
const AccountStatement& StatementWindow::shownStatement() const {
    if (!statement_)
        throw store::UserError(QStringLiteral("请先选择商家并生成对账单！"));
    return *statement_;
}

// The name joins the merchant, the side's statement title and the as-of date as yyyyMMdd.
// Characters not allowed in Windows file names, and control characters, become underscores, so a
// merchant "A/B" yields "A_B".
QString StatementWindow::proposedFileName() const {
    const AccountStatement& s = shownStatement();
    static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|\x00-\x1f])"));
    QString name = s.merchant.name + QString::fromUtf8(namesOf(s.filter.side).statementTitle) +
                   s.filter.asOf.toString(QStringLiteral("yyyyMMdd"));
    return name.replace(unsafe, QStringLiteral("_"));
}

// The print callback captures renderer by reference, so it is only valid while print is still
// running.
void StatementWindow::print() {
    const output::TableDocumentRenderer renderer(statementDocument(shownStatement()));
    output::showPagePreview(renderer.document().pageLayout(), QStringLiteral("statementPreview"), this,
                            [&renderer](QPrinter& printer) { renderer.render(printer); });
}

void StatementWindow::saveAsPdf() {
    const output::TableDocumentRenderer renderer(statementDocument(shownStatement()));
    ui::FileDialogRequest request;
    request.caption = QStringLiteral("保存为PDF");
    request.directory = proposedFileName() + QStringLiteral(".pdf");
    request.filter = QStringLiteral("PDF文件|*.PDF");
    // chooseFileToSave is given .pdf as the extension, and the suggested name goes in through the
    // request's directory.
    const auto file = ui::chooseFileToSave(request, QStringLiteral(".pdf"));
    if (!file)
        return;
    const QString& fileName = file->fileName;
    try {
        // A UserError while writing is shown, and no save is reported; other exceptions pass on.
        renderer.writePdf(fileName);
    } catch (const store::UserError& error) {
        ui::showError(error.message());
        return;
    }
    ui::tell(QStringLiteral("对账单已保存：%1").arg(QDir::toNativeSeparators(fileName)), QStringLiteral("提示"),
             ui::Icon::Information);
}

void StatementWindow::saveAsPictures() {
    const output::TableDocumentRenderer renderer(statementDocument(shownStatement()));
    ui::FileDialogRequest request;
    request.caption = QStringLiteral("保存为图片");
    request.directory = proposedFileName() + QStringLiteral(".png");
    request.filter = QStringLiteral("PNG图片|*.PNG");
    // The dialog's own overwrite question covers only the typed name; the other page files are
    // checked below.
    const auto chosen = ui::saveFileName(request);
    if (!chosen)
        return;
    const QString fileName = ui::withExtension(chosen->fileName, QStringLiteral(".png"));
    // The dialog asked about the name typed; the pages of a longer statement get names of their own, and a
    // single page may have got ".png" appended.
    const QStringList names = output::pageFileNames(fileName, renderer.pageCount());
    QStringList existing;
    // The typed name is skipped because the dialog already asked about it. Any other page file
    // that already exists is listed for one question.
    for (const QString& name : names)
        if (name != chosen->fileName && QFileInfo::exists(name))
            existing << QDir::toNativeSeparators(name);
    // Declining stops the save before any file is written.
    if (!existing.isEmpty() &&
        !ui::ask(QStringLiteral("以下文件已存在：\n%1\n要替换它们吗？").arg(existing.join(u'\n')),
                 QStringLiteral("确认另存为")))
        return;
    QStringList written;
    try {
        // writePngs returns the names it actually wrote, and those are what the final message
        // lists.
        written = renderer.writePngs(fileName);
    } catch (const store::UserError& error) {
        ui::showError(error.message());
        return;
    }
    for (QString& name : written)
        name = QDir::toNativeSeparators(name);
    ui::tell(QStringLiteral("对账单已保存为图片（每页一张）：\n%1").arg(written.join(u'\n')), QStringLiteral("提示"),
             ui::Icon::Information);
}

void StatementWindow::exportEntries() {
    // This call only checks that a statement is shown before the grid is exported. The grid's rows
    // come from entries_, read for the same conditions.
    shownStatement();
    entriesExporter_.run(*entriesGrid, proposedFileName() + QStringLiteral("未结款项"));
}

void StatementWindow::exportSettlements() {
    // This is the same check as for the entries; the rows are the period's settlements from
    // settlements_.
    shownStatement();
    settlementsExporter_.run(*settlementsGrid, proposedFileName() + QStringLiteral("结账记录"));
}

} // namespace reports
