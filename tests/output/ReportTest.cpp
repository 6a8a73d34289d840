/*
 * Checks report and statement output by writing PDFs and Excel files into the test folder and
 * reading them back. Page text comes through pdfPages and rendered pixels through the pdftoppm
 * tool. ReportRenderer takes a layout, an open query and values for named boxes.
 * TableDocumentRenderer takes tables and closing lines. print opens the preview window, whose save
 * actions the tests trigger through the onModal hook of the dialogs helper. The cases cover
 * pagination, wrapping of long remarks, fonts, clipping of title glyphs, preview size, overwrite
 * confirmation and cancelling.
 */
#include "ExportFileReaders.h"
#include "LedgerRows.h"
#include "PdfText.h"
#include "TestSupport.h"
#include "output/ReportPreview.h"
#include "output/ReportRenderer.h"
#include "output/TableDocument.h"
#include "store/TDM1.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QScreen>
#include <QStringEncoder>
#include <QTest>
#include <QToolBar>

using output::ReportRenderer;
using store::DM1;
using store::Statement;

namespace {

// Shared fixture: closes both queries the tests open before the folder goes, renders a first page,
// and opens receivable rows.
class ReportTest : public testing_support::ProgramFolderTest {
protected:
    void TearDown() override {
        DM1.ADOQuery8.close();
        DM1.ADOQuery15.close();
        ProgramFolderTest::TearDown();
    }
    // The first page at 150 dpi, as a user would look at it.
    static QImage firstPage(const QString& fileName) {
        // -singlefile makes pdftoppm write exactly prefix.png instead of a page-numbered name; -f
        // 1 -l 1 limit it to page one.
        const QString prefix = fileName + QStringLiteral("-page");
        QProcess pdftoppm;
        pdftoppm.start(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"),
                        QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                        fileName, prefix});
        // A missing tool or a failed render shows as a failed expectation and then a null image.
        EXPECT_TRUE(pdftoppm.waitForFinished(30000));
        EXPECT_EQ(pdftoppm.exitCode(), 0);
        return QImage(prefix + QStringLiteral(".png"));
    }
    // Adds the given number of ledger rows and opens them ordered by date, so their remarks 第0笔,
    // 第1笔 and so on print in that order.
    void openReceivables(int rows) {
        testing_support::addReceivables(rows);
        DM1.ADOQuery8.setSql(Statement("select * from 应收款 order by 日期"));
        DM1.ADOQuery8.open();
    }
};

// Rows to print and the page count the PDF must have.
struct PaginationCase {
    int rows;
    int pages;
};

class PaginationTest : public ReportTest, public testing::WithParamInterface<PaginationCase> {};

// Page one holds 43 rows below the title, later pages 44; the total needs its own room after the last row.
TEST_P(PaginationTest, EveryPageHasCaptionsAndPageOfPagesTheLastTheTotal) {
    openReceivables(GetParam().rows);
    const ReportRenderer renderer(output::layouts::receivables(), DM1.ADOQuery8,
                                  {{QStringLiteral("Memo1"), QStringLiteral("金源商行应收款")}});
    const QString fileName = path(QStringLiteral("report.pdf"));
    renderer.writePdf(fileName);

    const QStringList pages = testing_support::pdfPages(fileName);
    ASSERT_EQ(pages.size(), GetParam().pages);
    const QString total = DM1.ADOQuery8.sum(QStringLiteral("金额")).toDisplayString();
    int printedRows = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const QString& page = pages[p];
        SCOPED_TRACE(page.toStdString());
        EXPECT_TRUE(page.contains(QStringLiteral("序号 分店 商家 日期 金额 说明")));
        EXPECT_TRUE(page.contains(QStringLiteral("%1 of %2").arg(p + 1).arg(pages.size())));
        EXPECT_TRUE(page.contains(QStringLiteral("2026-03-04 09:30:00")));
        EXPECT_EQ(page.contains(QStringLiteral("金源商行应收款")), p == 0);
        // The trailing space keeps a longer number that starts with the same digits from matching.
        EXPECT_EQ(page.contains(QStringLiteral("合计金额： ") + total + u' '), p == pages.size() - 1);
        // Counts 第0笔, 第1笔 and so on page by page while they follow without a gap, so a missing or
        // reordered row stops the count short of the row total.
        while (page.contains(QStringLiteral(" 第%1笔 ").arg(printedRows)))
            ++printedRows;
    }
    EXPECT_EQ(printedRows, GetParam().rows) << "every row on some page, in order";
}

// 41 rows and the total fit page one; 42 rows leave no room for the total, which moves to page
// two. 100 rows split as 43 + 44 + 13 over three pages. Zero rows still give one page.
INSTANTIATE_TEST_SUITE_P(Rows, PaginationTest,
                         testing::Values(PaginationCase{0, 1}, PaginationCase{41, 1}, PaginationCase{42, 2},
                                         PaginationCase{100, 3}),
                         [](const testing::TestParamInfo<PaginationCase>& info) {
                             // Test names must be identifiers, so the row count forms the suffix.
                             return "rows_" + std::to_string(info.param.rows);
                         });

TEST_F(ReportTest, CashBookShowsItsDatesAndTheNetTotal) {
    // Two records on one day, one of them negative, so the total is 500 − 120.5 = 379.5, printed
    // as 379.50; the ids are 1 and 2 in the same order.
    for (const auto& [amount, person] : {std::pair{"500", "张三"}, std::pair{"-120.5", "李四"}}) {
        DM1.ADOall.setSql(
            Statement("insert into 日常支出记录 (ID,分店,银行账户,支出金额,提款人,经手人,支出说明,日期,时间) "
                      "values ({id},'总店','现金账户',{amount},'{person}','王五','备用金','{date}','09:30:00')")
                .integer("id", person == std::string("张三") ? 1 : 2)
                .number("amount", amount)
                .text("person", person)
                .date("date", QDate(2026, 3, 2)));
        DM1.ADOall.execSql();
    }
    DM1.ADOQuery15.setSql(Statement("SELECT  *  FROM   日常支出记录  order by 提款人,日期"));
    DM1.ADOQuery15.open();
    const ReportRenderer renderer(output::layouts::cashBook(), DM1.ADOQuery15,
                                  {{QStringLiteral("Memo1"), QStringLiteral("日常收入/支出报表")},
                                   {QStringLiteral("Memo17"), QStringLiteral("2026-3-1")},
                                   {QStringLiteral("Memo20"), QStringLiteral("2026-3-4")}});
    const QString fileName = path(QStringLiteral("cash.pdf"));
    renderer.writePdf(fileName);

    const QStringList pages = testing_support::pdfPages(fileName);
    ASSERT_EQ(pages.size(), 1);
    // Dates short as the shop writes them, amounts with two decimals.
    for (const QString& expected : {QStringLiteral("开始日期： 2026-3-1"), QStringLiteral("结束日期： 2026-3-4"),
                                    QStringLiteral("收入/支出金额"), QStringLiteral("打印日期： 2026-3-4 09:30:00"),
                                    QStringLiteral("合计： 379.50"), QStringLiteral("1 2026-3-2 09:30:00 500.00 张三"),
                                    QStringLiteral("2 2026-3-2 09:30:00 -120.50 李四"), QStringLiteral("1 of 1")})
        EXPECT_TRUE(pages[0].contains(expected)) << expected.toStdString() << " in " << pages[0].toStdString();
    // No zero-padded month or day appears anywhere on the page.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("2026-03-0")));
}

// The characters of `text` as they stand on the page, in reading order: a text printed over several lines
// reads back whole, provided no other text on the page shares its characters.
QString readBack(const QString& page, const QString& text) {
    // Keeps each page character that also occurs in text, in page order, so lines of a wrapped
    // text join back up.
    QString read;
    for (const QChar c : page)
        if (text.contains(c))
            read += c;
    return read;
}

const QString longRemark = QStringLiteral(
    "这是一段很长的备注要看看纸面上是否完整折成几段显示而不是截断再加上省略符请核对每个字都在纸上无误了");

// A remark wider than its column goes on over more lines of its row instead of being cut, and the row grows:
// the rows below it follow on, and one that no longer fits moves to the next page.
TEST_F(ReportTest, ALongRemarkWrapsOntoMoreLinesOfItsRow) {
    // 49 characters, so the remark needs several lines of its column.
    ASSERT_EQ(longRemark.size(), 49);
    // 3 rows leave room to spare; 41 rows exactly fill one page when each row takes one line.
    for (int rows : {3, 41}) {
        SCOPED_TRACE(rows);
        DM1.ADOQuery8.close();
        DM1.ADOall.setSql(Statement("delete from 应收款"));
        DM1.ADOall.execSql();
        testing_support::addReceivables(rows);
        // The second row's remark 第1笔 is replaced, so that row no longer prints it.
        DM1.ADOall.setSql(Statement("update 应收款 set 说明='{r}' where 说明='第1笔'").text("r", longRemark));
        DM1.ADOall.execSql();
        DM1.ADOQuery8.setSql(Statement("select * from 应收款 order by 日期"));
        DM1.ADOQuery8.open();
        const ReportRenderer renderer(output::layouts::receivables(), DM1.ADOQuery8,
                                      {{QStringLiteral("Memo1"), QStringLiteral("晨光应收款")}});
        const QString fileName = path(QStringLiteral("remark.pdf"));
        renderer.writePdf(fileName);

        const QStringList pages = testing_support::pdfPages(fileName);
        ASSERT_FALSE(pages.isEmpty());
        const QString& first = pages[0];
        EXPECT_EQ(readBack(first, longRemark), longRemark) << first.toStdString();
        // U+2026 is the ellipsis a cut text would end with.
        EXPECT_FALSE(first.contains(QChar(0x2026))) << "nothing cut";
        EXPECT_LT(first.indexOf(longRemark.right(1)), first.indexOf(QStringLiteral("第2笔")))
            << "the next row stands below the remark's last line";
        // 41 rows and their total fill one page when each row takes one line; the taller row pushes the
        // total on to a second page. Every other row is printed.
        EXPECT_EQ(pages.size(), rows == 3 ? 1 : 2);
        EXPECT_TRUE(pages.last().contains(QStringLiteral("合计金额：")));
        const QString all = pages.join(u' ');
        for (int row = 0; row < rows; ++row)
            EXPECT_EQ(all.contains(QStringLiteral(" 第%1笔 ").arg(row)), row != 1) << row;
    }
    // The page as a reader sees it, for whoever looks: remark.pdf-page.png.
    EXPECT_FALSE(firstPage(path(QStringLiteral("remark.pdf"))).isNull());
}

// The statement's tables wrap the same way.
TEST_F(ReportTest, ALongRemarkWrapsInADocumentTable) {
    output::TableDocument document;
    document.title = QStringLiteral("晨光账单");
    output::DocumentTable table;
    table.heading = QStringLiteral("甲、款项");
    // Each column is a title and a width; 说明 gets 40, and the 49-character remark must wrap within
    // it.
    table.columns = {{QStringLiteral("序号"), 9}, {QStringLiteral("金额"), 22}, {QStringLiteral("说明"), 40}};
    table.rows = {{QStringLiteral("1"), QStringLiteral("960.00"), longRemark},
                  {QStringLiteral("2"), QStringLiteral("4988.60"), QStringLiteral("运费")}};
    document.tables = {table};
    const QString fileName = path(QStringLiteral("document.pdf"));
    output::TableDocumentRenderer(document).writePdf(fileName);

    const QString page = testing_support::pdfPages(fileName).value(0);
    EXPECT_EQ(readBack(page, longRemark), longRemark) << page.toStdString();
    EXPECT_FALSE(page.contains(QChar(0x2026)));
    // The remark's last character stands before the next row's amount, so the second row follows
    // all of the remark's lines.
    EXPECT_LT(page.indexOf(longRemark.right(1)), page.indexOf(QStringLiteral("4988.60")));
}

// A statement's closing lines (its total in words and the signature) never stand alone on its last page: for
// row counts that put them at the foot of the first page, a page of their own, or after the last table moved
// over by itself, the last three rows of the tables go over with them.
TEST_F(ReportTest, TheClosingLinesKeepTheLastThreeRowsWithThem) {
    // Each row count gets its own file and its own failure message, naming the count.
    for (int rows = 29; rows <= 36; ++rows) {
        output::TableDocument document;
        document.title = QStringLiteral("晨光对账单");
        output::DocumentTable entries;
        entries.heading = QStringLiteral("一、未结款项");
        entries.columns = {{QStringLiteral("说明"), 40}, {QStringLiteral("金额"), 22}};
        for (int row = 1; row <= rows; ++row)
            entries.rows << QStringList{QStringLiteral("第%1行").arg(row), QStringLiteral("%1.00").arg(row)};
        // The closing row prints after the rows and carries the count, so finding it shows where
        // the end of the table went.
        entries.closingRow = {QStringLiteral("合计"), QStringLiteral("%1 笔").arg(rows)};
        output::DocumentTable aging;
        aging.heading = QStringLiteral("二、账龄分析");
        aging.columns = {{QStringLiteral("30天以内"), 20}, {QStringLiteral("合计"), 20}};
        aging.rows = {{QStringLiteral("账龄金额"), QStringLiteral("账龄合计")}};
        document.tables = {entries, aging};
        document.closingLines = {QStringLiteral("未结金额合计：人民币（大写）壹元整"), QStringLiteral("注：说明一"),
                                 QStringLiteral("注：说明二"), QString(), QStringLiteral("商家确认（签章）：")};
        const QString fileName = path(QStringLiteral("closing%1.pdf").arg(rows));
        output::TableDocumentRenderer(document).writePdf(fileName);

        const QStringList pages = testing_support::pdfPages(fileName);
        ASSERT_FALSE(pages.isEmpty());
        const QString& last = pages.last();
        // Last entry row, closing row, the aging table and the signature must all be on the last
        // page.
        for (const QString& kept : {QStringLiteral("第%1行").arg(rows), QStringLiteral("%1 笔").arg(rows),
                                    QStringLiteral("账龄金额"), QStringLiteral("商家确认（签章）")})
            EXPECT_TRUE(last.contains(kept)) << rows << " rows: " << kept.toStdString() << "\n" << last.toStdString();
        const QString all = pages.join(u' ');
        for (int row = 1; row <= rows; ++row)
            EXPECT_EQ(all.count(QStringLiteral(" 第%1行 ").arg(row)), 1) << rows << " rows: row " << row;
    }
}

TEST_F(ReportTest, PrintPutsTheStoreNameIntoTheTitleBoxAndShowsThePreview) {
    openReceivables(3);
    QLineEdit Edit7;
    // With no store name in settings, the title box takes only the suffix; print shows the preview
    // as a modal window.
    output::print(output::layouts::receivables(), Edit7, DM1.ADOQuery8);
    EXPECT_EQ(Edit7.text(), QStringLiteral("应收款")) << "no store name: the suffix alone";
    EXPECT_EQ(dialogs->modalWindows, QStringList{"reportPreview"});

    // Settings go in the system encoding with CRLF line ends, giving the store name the next print
    // puts into the title.
    writeSettingsBytes(
        QStringEncoder(QStringEncoder::System).encode(QStringLiteral("[程序参数]\r\n店铺名称=金源商行\r\n")));
    // Inside the preview, save once as PDF and once as Excel; each save asks for a file and is
    // answered by the queued results in order.
    dialogs->onModal(QStringLiteral("reportPreview"), [](QDialog& preview) {
        static_cast<output::ReportPreview&>(preview).saveAsPdf();
        static_cast<output::ReportPreview&>(preview).saveAsExcel();
    });
    // Entry 1 of each dialog: PDF for the first, XLS for the second. The name has no extension, so
    // each save appends its own.
    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("预览")), 1});
    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("预览")), 1});
    output::print(output::layouts::receivables(), Edit7, DM1.ADOQuery8);

    EXPECT_EQ(Edit7.text(), QStringLiteral("金源商行应收款"));
    // The PDF dialog suggests the title plus .pdf.
    EXPECT_EQ(dialogs->fileRequests.first().directory, QStringLiteral("金源商行应收款.pdf"));
    EXPECT_TRUE(testing_support::pdfPages(path(QStringLiteral("预览.pdf")))
                    .value(0)
                    .contains(QStringLiteral("金源商行应收款")));
    // Captions, the three rows, and a total row with the label under 日期 and 0.25 + 1.25 + 2.25 =
    // 3.75 under 金额.
    const QList<QStringList> expected{{"序号", "分店", "商家", "日期", "金额", "说明"},
                                      {"1", "总店", "商家0", "2025-01-01", "0.25", "第0笔"},
                                      {"2", "总店", "商家1", "2025-01-02", "1.25", "第1笔"},
                                      {"3", "总店", "商家2", "2025-01-03", "2.25", "第2笔"},
                                      {"", "", "", "合计金额：", "3.75"}};
    EXPECT_EQ(testing_support::asText(testing_support::readXls(path(QStringLiteral("预览.xls")))), expected);
    // The Excel save offers only the two Excel types.
    EXPECT_EQ(dialogs->fileRequests[1].filter, QStringLiteral("EXCEL表格|*.XLS|EXCEL 2007表格|*.XLSX"));

    // The second type of the Excel choice writes .xlsx, and is offered first the next time.
    dialogs->onModal(QStringLiteral("reportPreview"), [](QDialog& preview) {
        static_cast<output::ReportPreview&>(preview).saveAsExcel();
        static_cast<output::ReportPreview&>(preview).saveAsExcel();
    });
    // Entry 2 writes 预览.xlsx. The second Excel save is cancelled, and its dialog must offer entry
    // 2.
    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("预览")), 2});
    dialogs->nextFile(std::nullopt);
    output::print(output::layouts::receivables(), Edit7, DM1.ADOQuery8);
    EXPECT_EQ(dialogs->fileRequests.last().filterIndex, 2);
    const testing_support::SheetLayout sheet = testing_support::readXlsxLayout(path(QStringLiteral("预览.xlsx")));
    EXPECT_EQ(testing_support::asText(sheet.cells), expected);
    // Row 4 is the total row (titles at 0, data at 1 to 3), and column 4 holds its amount.
    EXPECT_TRUE(sheet.formats.value(4).value(4).bold) << "the total row is set apart";
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
}

} // namespace

namespace {

struct FontCase {
    const char* family; // as the layouts and windows name it
    const char* face;   // what stands in for it here
};

class ReportFontTest : public ReportTest, public testing::WithParamInterface<FontCase> {};

// A saved report must be searchable: every character reads back as itself, not as a look-alike radical.
TEST_P(ReportFontTest, PdfTextReadsBackAsWritten) {
    // Fails first if the system does not map the family to the expected face, so an unexpected
    // fallback font cannot pass unseen.
    EXPECT_EQ(QFontInfo(QFont(QString::fromUtf8(GetParam().family))).family(), QString::fromUtf8(GetParam().face));

    output::Layout layout = output::layouts::receivables();
    // Every box of every band gets the family under test.
    for (output::Band& band : layout.bands)
        for (output::Box& box : band.boxes)
            box.font = QString::fromUtf8(GetParam().family);
    openReceivables(2);
    const QString text = QStringLiteral("晨光文具店一月小页");
    const ReportRenderer renderer(layout, DM1.ADOQuery8, {{QStringLiteral("Memo1"), text}});
    const QString fileName = path(QStringLiteral("fonts.pdf"));
    renderer.writePdf(fileName);

    const QString page = testing_support::pdfPages(fileName).value(0);
    for (const QString& expected :
         {text, QStringLiteral("序号 分店 商家 日期 金额 说明"), QStringLiteral("合计金额：")})
        EXPECT_TRUE(page.contains(expected)) << expected.toStdString() << " in " << page.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Families, ReportFontTest,
                         testing::Values(FontCase{"宋体", "AR PL UMing CN"}, FontCase{"楷体_GB2312", "AR PL UKai CN"}),
                         [](const testing::TestParamInfo<FontCase>& info) {
                             return std::string(info.index == 0 ? "song" : "kai");
                         });

class TitleTest : public ReportTest, public testing::WithParamInterface<const char*> {};

// The 16 pt title's line is taller than its band: no stroke may be cut off at the box, in the program's face
// or in the taller fallback face.
TEST_P(TitleTest, TitleGlyphsAreWholeThoughTallerThanTheirBox) {
    openReceivables(3);
    const QHash<QString, QString> title{
        {QStringLiteral("Memo1"), QStringLiteral("Happy Shop 晨光文具店（一月）应收款")}};
    output::Layout layout = output::layouts::receivables();
    // Only the title box, the first box of the first band, gets the face under test.
    layout.bands[0].boxes[0].font = QString::fromUtf8(GetParam());
    ReportRenderer(layout, DM1.ADOQuery8, title).writePdf(path(QStringLiteral("title.pdf")));
    // The same page with a title box so tall that nothing could be cut.
    output::Layout roomy = layout;
    // A height of 40 gives the title all the room it could use. Any pixel that differs above the
    // captions means the normal box cut a stroke.
    roomy.bands[0].boxes[0].height = 40;
    ReportRenderer(roomy, DM1.ADOQuery8, title).writePdf(path(QStringLiteral("roomy.pdf")));

    const QImage page = firstPage(path(QStringLiteral("title.pdf")));
    const QImage reference = firstPage(path(QStringLiteral("roomy.pdf")));
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(page.size(), reference.size());
    // 150 dpi over 25.4 mm per inch is about 5.9 px per mm. The 15 mm margin is 88 px, the box
    // bottom at 20.8 mm is 122 px, and the captions at 21.9 mm start at 129 − 2 = 127 px.
    const double pixelsPerMm = 150 / 25.4;
    const int margin = int(15 * pixelsPerMm);
    const int boxBottom = int((15 + 5.8) * pixelsPerMm);
    const int captionsTop = int((15 + 5.8 + 1.1) * pixelsPerMm) - 2; // the ruled caption row below the title
    int lowestInk = -1;
    // Above the captions the two renderings must match pixel for pixel; lowestInk keeps the lowest
    // row with dark ink there.
    for (int y = 0; y < captionsTop; ++y) {
        for (int x = 0; x < page.width(); ++x) {
            ASSERT_EQ(page.pixel(x, y), reference.pixel(x, y)) << "title differs at " << x << "," << y;
            if (qGray(page.pixel(x, y)) < 128)
                lowestInk = y;
        }
    }
    EXPECT_GT(lowestInk, margin);
    EXPECT_GT(lowestInk, boxBottom) << "the strokes reach below the box, so a cut would show";
    // The top margin stays blank: no stroke rises above it.
    for (int y = 0; y < margin; ++y)
        for (int x = 0; x < page.width(); ++x)
            ASSERT_GE(qGray(page.pixel(x, y)), 128) << "ink above the top margin at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Faces, TitleTest, testing::Values("宋体", "Noto Serif CJK SC"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.index == 0 ? "song" : "noto");
                         });

} // namespace

namespace {

// At Qt's own size the A4 page shows at 39 %, unreadable, and the Excel command hides behind the tool bar's
// overflow arrow.
TEST_F(ReportTest, PreviewOpensLargeWithThePageFittedToItsWidthAndEveryCommandVisible) {
    openReceivables(3);
    QLineEdit Edit7;
    dialogs->onModal(QStringLiteral("reportPreview"), [](QDialog& preview) {
        const QRect screen = preview.screen()->availableGeometry();
        // Opens maximized, or at least nine tenths of the screen's width.
        EXPECT_TRUE(preview.isMaximized() || preview.width() >= screen.width() * 9 / 10);
        // As on a 1280×800 screen.
        preview.showNormal();
        preview.resize(1280, 760);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        auto* page = preview.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(page, nullptr);
        // Fit-to-width on a 1280-wide window must zoom the page above 100 %.
        EXPECT_EQ(page->zoomMode(), QPrintPreviewWidget::FitToWidth);
        EXPECT_GT(page->zoomFactor(), 1.0);
        // Each non-separator action must have a visible button, none left in an overflow menu.
        for (QToolBar* toolBar : preview.findChildren<QToolBar*>()) {
            for (QAction* action : toolBar->actions()) {
                if (action->isSeparator())
                    continue;
                const QWidget* button = toolBar->widgetForAction(action);
                EXPECT_TRUE(button && button->isVisible()) << action->text().toStdString();
            }
        }
    });
    output::print(output::layouts::receivables(), Edit7, DM1.ADOQuery8);
    EXPECT_EQ(dialogs->modalWindows, QStringList{"reportPreview"});
}

// The dialog asked about the name as typed; a file that only exists with the extension appended is replaced
// only when the user agrees.
TEST_F(ReportTest, PreviewSavesOverAFileOfTheAppendedNameOnlyWhenConfirmed) {
    openReceivables(3);
    QLineEdit Edit7;
    // Each QFile closes when it goes out of scope at the end of its iteration, leaving old in both
    // files.
    for (const char* name : {"预览.pdf", "预览.xls"}) {
        QFile existing(path(QString::fromUtf8(name)));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("old");
    }
    dialogs->onModal(QStringLiteral("reportPreview"), [](QDialog& preview) {
        static_cast<output::ReportPreview&>(preview).saveAsPdf();
        static_cast<output::ReportPreview&>(preview).saveAsExcel();
    });
    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("预览")), 1});
    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("预览")), 1});
    // Refuse the PDF overwrite, accept the XLS one.
    dialogs->answer({false, true});
    output::print(output::layouts::receivables(), Edit7, DM1.ADOQuery8);

    ASSERT_EQ(dialogs->shown.size(), 2);
    EXPECT_TRUE(dialogs->shown[0].text.contains(QStringLiteral("预览.pdf")));
    EXPECT_TRUE(dialogs->shown[1].text.contains(QStringLiteral("预览.xls")));
    QFile pdf(path(QStringLiteral("预览.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.readAll(), QByteArray("old")) << "refused: kept as it was";
    // Titles, three rows and the total make 5 rows.
    EXPECT_EQ(testing_support::readXls(path(QStringLiteral("预览.xls"))).size(), 5) << "agreed: replaced";
}

TEST_F(ReportTest, StoppedPdfLeavesNoFile) {
    openReceivables(100);
    const ReportRenderer renderer(output::layouts::receivables(), DM1.ADOQuery8, {});
    QList<qint64> pages;
    // The callback gets each page number and returns whether to go on. Page 1 continues, page 2
    // stops, and writePdf throws ExportCancelled.
    EXPECT_THROW(renderer.writePdf(path(QStringLiteral("停.pdf")),
                                   [&](qint64 page) {
                                       pages << page;
                                       return page < 2;
                                   }),
                 output::ExportCancelled);
    EXPECT_EQ(pages, (QList<qint64>{1, 2}));
    // No file ending in .pdf is left behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).filter(QStringLiteral(".pdf")), QStringList{});
}

} // namespace
