/*
 * Drives the aging window and its statement window end to end against a ledger seeded in SetUp,
 * with asOf fixed at 2026-03-04. The fixture writes receivables and a payable at set ages, one
 * receivable dated after asOf, a duplicate merchant and two settlements, then creates the
 * AgingWindow. Each test shows it through open() and reads the grids back as pipe-joined rows.
 * StatementWindowTest reuses the same seed and prepares a statement for one merchant. File prompts
 * and modal windows are answered through dialogs, so each answer or handler is set up before the
 * click that asks for it.
 */
#include "AgingTestSupport.h"
#include "PdfText.h"

#include "access/PermissionFlags.h"
#include "access/Tloginform.h"
#include "ledger/OpeningBalances.h"
#include "output/ReportPreview.h"
#include "output/TableDocument.h"
#include "reports/AgingWindow.h"
#include "reports/AgingWindows.h"
#include "reports/StatementWindow.h"
#include "settings/SettingsFile.h"
#include "ui/DataGrid.h"
#include "ui/MainWindowHooks.h"
#include "ui/MenuRegistry.h"
#include "ui/PinyinSearchBox.h"
#include "ui/RefillingComboBox.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

using reports::AgingWindow;
using reports::Side;
using reports::StatementWindow;
using store::DM1;

// Every age is counted from this date; for example, asOf.addDays(-200) is 2025-08-16 and lands in
// the 180天以上 bucket.
const QDate asOf(2026, 3, 4); // the tests' today

// A grid's rows as its cells joined by '|', in the grid's order.
QStringList gridRows(const ui::DataGrid& grid) {
    QStringList rows;
    const store::QueryModel& model = *grid.model();
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        // Cells come from the model's own text for each column's field, so rows read 2000 and 0,
        // not the footer's two-decimal form.
        for (const ui::GridColumn& column : grid.columns())
            cells << model.text(row, column.field);
        rows << cells.join(u'|');
    }
    return rows;
}

// One cell per grid column, in column order, from footerText; the two-decimal totals and the
// merchant count appear here.
QStringList footer(const ui::DataGrid& grid) {
    QStringList cells;
    for (int c = 0; c < grid.columns().size(); ++c)
        cells << grid.footerText(c);
    return cells;
}

class AgingWindowTest : public aging_testing::AgingLedgerTest {
protected:
    void SetUp() override {
        AgingLedgerTest::SetUp();
        settings::writeSetting(settings::key::storeName, QStringLiteral("金源商行"));
        addMerchant("甲", "客户", "张三", "0571-1", "西湖路1号");
        // A second 商家 row for 甲 with other contact details; the grid still shows one 甲 row with 张三
        // and 0571-1.
        addMerchant("甲", "客户", "重复", "0571-9");
        addMerchant("乙", "供应商", "李四", "0571-2");
        // Seeds one entry per bucket at asOf. The 234.56 is 3 days old (0–30), 乙's 2000 is 40
        // (31–60), 丙's 5 is 70 (61–90), the payable 88 is 95 (91–180) and the 1000 is 200
        // (180天以上).
        addEntry("应收款", "甲", "1000", asOf.addDays(-200), "总店", "货款一");
        addEntry("应收款", "甲", "234.56", asOf.addDays(-3), "城东店", "货款二");
        addEntry("应收款", "乙", "2000", asOf.addDays(-40), "城东店", "运费");
        // 丙 has no 商家 row, so its contact and phone cells stay empty.
        addEntry("应收款", "丙", "5", asOf.addDays(-70));
        // Dated 3 days after asOf, so this 8 is left out of every figure and counted only in the
        // note.
        addEntry("应收款", "丙", "8", asOf.addDays(3), "总店", "预订");
        addEntry("应付款", "乙", "88", asOf.addDays(-95));
        // Settlements do not lower the aging figures: 甲 still shows 1234.56. The 300 falls inside
        // the statement period, and the 2025-11-30 one falls before it.
        addSettlement("应收款结帐", "甲", "300", asOf.addDays(-20), "工商银行", "收货款");
        addSettlement("应收款结帐", "甲", "1", QDate(2025, 11, 30));
        window = std::make_unique<AgingWindow>();
    }
    void TearDown() override {
        window.reset();
        AgingLedgerTest::TearDown();
    }

    void open() {
        window->show();
        // Lets the work queued by show run before the test reads the grids.
        QApplication::processEvents();
    }

    std::unique_ptr<AgingWindow> window;
};

TEST_F(AgingWindowTest, OpensOnReceivablesLargestOpenTotalFirstWithFootersAndTheLeftOutNote) {
    open();
    EXPECT_EQ(window->windowTitle(), "对账单与账龄分析");
    EXPECT_EQ(window->asOfDate->date(), asOf);
    EXPECT_EQ(window->branchBox->currentText(), "全部分店");
    EXPECT_EQ(window->tabs->currentIndex(), 0);
    EXPECT_EQ(window->tabs->tabText(0), "应收款");
    // Rows are sorted by open total, descending: 2000, 1234.56, 5. The columns are name, contact,
    // phone and open total, then the five buckets from 0–30 to 180天以上.
    EXPECT_EQ(gridRows(*window->receivablesGrid),
              (QStringList{"乙|李四|0571-2|2000|0|2000|0|0|0", "甲|张三|0571-1|1234.56|234.56|0|0|0|1000",
                           "丙|||5|0|0|5|0|0"}));
    // 3239.56 is 2000 + 1234.56 + 5, and the third cell counts the three merchants.
    EXPECT_EQ(footer(*window->receivablesGrid),
              (QStringList{"合计", "商家数", "3", "3239.56", "234.56", "2000.00", "5.00", "0.00", "1000.00"}));
    EXPECT_TRUE(window->receivablesNote->isVisibleTo(window.get()));
    // At asOf only 丙's future 8 is left out, hence 1 entry totalling 8.00.
    EXPECT_EQ(window->receivablesNote->text(), "另有 1 笔日期晚于截止日期的款项（合计 8.00 元）未计入。");

    window->tabs->setCurrentIndex(1);
    EXPECT_EQ(gridRows(*window->payablesGrid), QStringList{"乙|李四|0571-2|88|0|0|0|88|0"});
    // The payable is dated before asOf, so the payables tab leaves nothing out and hides its note.
    EXPECT_FALSE(window->payablesNote->isVisibleTo(window.get()));
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

TEST_F(AgingWindowTest, AsOfDateAndBranchRunTheQueryOnEnterAndSortingTakesAnyColumn) {
    open();
    // Ten days earlier the 234.56 is not yet due and falls out; the 1000 is 190 days old.
    window->asOfDate->setFocus();
    window->asOfDate->setDate(asOf.addDays(-10));
    QTest::keyClick(window->asOfDate, Qt::Key_Return);
    // At 2026-02-22, 乙's entry is 30 days old and moves to 0–30, and 丙's 5 is 60 days old and
    // moves to 31–60.
    EXPECT_EQ(
        gridRows(*window->receivablesGrid),
        (QStringList{"乙|李四|0571-2|2000|2000|0|0|0|0", "甲|张三|0571-1|1000|0|0|0|0|1000", "丙|||5|0|5|0|0|0"}));
    // Both the 8 and the 234.56 dated 2026-03-01 now fall after the as-of date: 2 entries, 8 +
    // 234.56 = 242.56.
    EXPECT_EQ(window->receivablesNote->text(), "另有 2 笔日期晚于截止日期的款项（合计 242.56 元）未计入。");

    window->branchBox->setEditText("城东店");
    QTest::keyClick(window->branchBox, Qt::Key_Return);
    // 城东店 keeps only 乙's 2000, since 甲's 城东店 entry is still after the as-of date.
    EXPECT_EQ(gridRows(*window->receivablesGrid), QStringList{"乙|李四|0571-2|2000|2000|0|0|0|0"});

    window->branchBox->setEditText("全部分店");
    window->queryButton->click();
    window->receivablesGrid->clickTitle(8); // 180天以上, ascending
    // 甲's 1000 is the only non-zero 180天以上 amount, so ascending order puts it last, at row 2.
    EXPECT_EQ(window->receivablesGrid->model()->text(2, "商家"), "甲");
    window->receivablesGrid->clickTitle(0); // 商家
    // Sorting by the name column puts 丙 first, the same order the statement's merchant list shows.
    EXPECT_EQ(gridRows(*window->receivablesGrid).value(0).section('|', 0, 0), "丙");
}

// An as-of date before the ledger kept its paid-off entries says that its figures miss them; later dates say
// what the figures are.
TEST_F(AgingWindowTest, TheHintSaysWhenTheAsOfDateIsBeforePaidOffEntriesWereKept) {
    testing_support::execute("insert into 已结账款起点 (日期) values ('2026-03-01')");
    open();
    EXPECT_EQ(window->hintLabel->text(), "金额为截止日期当天的未结金额，账龄按款项日期计算至截止日期");
    window->asOfDate->setFocus();
    window->asOfDate->setDate(QDate(2026, 2, 28));
    QTest::keyClick(window->asOfDate, Qt::Key_Return);
    // One day before the kept-from date, the hint becomes settledHistoryNote, which names
    // 2026-03-01.
    EXPECT_EQ(window->hintLabel->text(), reports::settledHistoryNote(QDate(2026, 2, 28), QDate(2026, 3, 1)));
    EXPECT_TRUE(window->hintLabel->text().contains("2026-03-01"));
    window->asOfDate->setDate(QDate(2026, 3, 1));
    window->queryButton->click();
    // On the kept-from date itself the ordinary hint returns, so the boundary day counts as
    // covered.
    EXPECT_EQ(window->hintLabel->text(), "金额为截止日期当天的未结金额，账龄按款项日期计算至截止日期");
}

// After a login the main window asks whether the opening balances were entered, through the shared query; a
// ledger that has them leaves that query on its first row. The window's every later query must still work.
TEST_F(AgingWindowTest, QueriesAgainAndAgainAfterTheLoginCheckedTheOpeningBalances) {
    // Opening balances are saved so that the simulated check below finds a 期初应收款收入 row and leaves
    // the shared query positioned on it.
    ledger::saveOpeningBalances(*store::Money::parse("100"), *store::Money::parse("50"), QStringLiteral("现金账户"),
                                QDate(2026, 1, 1), QStringLiteral("系统管理员"));
    int checks = 0;
    // Replaces the main window's first-run step, which the login triggers. checks counts only a
    // check that found a row.
    ui::mainWindowHooks().startFirstRunTimer = [&checks] {
        // What the main window's first-run check does once its timer fires.
        DM1.ADOall.close();
        DM1.ADOall.setSql(store::Statement("select * from 应收款还款记录 where 类别='期初应收款收入'"));
        DM1.ADOall.open();
        checks += DM1.ADOall.eof() ? 0 : 1;
    };
    {
        operators::Tloginform login;
        login.show();
        QApplication::processEvents();
        login.cbusername->setCurrentIndex(login.cbusername->findText(QStringLiteral("系统管理员")));
        login.edtpassword->clear();
        // Logs in as 系统管理员 with an empty password; the form is destroyed when this block ends.
        login.button1->click();
    }
    // Clears the hooks so nothing later in the test calls back into the lambda and its captured
    // counter.
    ui::mainWindowHooks() = {};
    ASSERT_EQ(checks, 1) << "the login ran the check and found the opening balances";

    open();
    const QStringList today = gridRows(*window->receivablesGrid);
    EXPECT_EQ(today.size(), 3);
    window->queryButton->click();
    // The button reruns the same query over the query the check left open, and it must give the
    // same three rows.
    EXPECT_EQ(gridRows(*window->receivablesGrid), today);
    window->asOfDate->setFocus();
    window->asOfDate->setDate(asOf.addDays(-10));
    QTest::keyClick(window->asOfDate, Qt::Key_Return);
    // These are the same figures as the earlier as-of test, now reached after the login's check.
    EXPECT_EQ(
        gridRows(*window->receivablesGrid),
        (QStringList{"乙|李四|0571-2|2000|2000|0|0|0|0", "甲|张三|0571-1|1000|0|0|0|0|1000", "丙|||5|0|5|0|0|0"}));
    // At asOf - 10 the payable is 85 days old and sits in 61–90.
    EXPECT_EQ(gridRows(*window->payablesGrid), QStringList{"乙|李四|0571-2|88|0|0|88|0|0"});
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

TEST_F(AgingWindowTest, DoubleClickAndEnterOpenTheStatementOfTheRow) {
    open();
    QStringList seen;
    // Records the merchant, side and total line of each statement opened as a modal.
    auto look = [&seen](QDialog& shown) {
        auto& statement = static_cast<StatementWindow&>(shown);
        seen << statement.merchantBox->currentText() + '|' + statement.sideBox->currentText() + '|' +
                    statement.totalLabel->text();
    };
    // A handler is registered before each action that opens a statement; the second registration
    // precedes the payables Enter.
    dialogs->onModal("StatementWindow", look);
    QTableView* view = window->receivablesGrid->view();
    const QPoint second = view->visualRect(view->model()->index(1, 0)).center();
    // Row 1 is 甲, second by open total. The single click selects it before the double click opens
    // its statement.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, second);

    dialogs->onModal("StatementWindow", look);
    window->tabs->setCurrentIndex(1);
    window->payablesGrid->setCurrentRow(0);
    window->payablesGrid->view()->setFocus();
    // Enter on the view, with row 0 selected, opens 乙's payable statement.
    QTest::keyClick(window->payablesGrid->view(), Qt::Key_Return);

    // 甲's 1234.56 matches its open total in the grid, and each total is repeated in words after
    // 人民币（大写）.
    EXPECT_EQ(seen, (QStringList{"甲|应收款|未结金额合计：1234.56 元　　人民币（大写）壹仟贰佰叁拾肆元伍角陆分",
                                 "乙|应付款|未结金额合计：88.00 元　　人民币（大写）捌拾捌元整"}));
}

TEST_F(AgingWindowTest, ExportsTheShownTabUnderItsTitle) {
    open();
    const QString file = path("账龄.csv");
    // The file answer is queued before the export click asks for it.
    dialogs->nextFile(ui::FileDialogResult{file, 2});
    window->exportButton->click();
    // The suggested file name is the shown tab's report title.
    EXPECT_EQ(dialogs->fileRequests.value(0).directory, "应收账款账龄分析表");
    EXPECT_EQ(dialogs->only().text, "导出数据成功！");
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains("商家,联系人,联系电话,未结金额,0–30天,31–60天,61–90天,91–180天,180天以上"))
        << text.toStdString();
    // The CSV writes amounts with two decimals, unlike the grid's 0 and 2000 cells, and includes
    // the footer row.
    EXPECT_TRUE(text.contains("甲,张三,0571-1,1234.56,234.56,0.00,0.00,0.00,1000.00")) << text.toStdString();
    EXPECT_TRUE(text.contains("合计,商家数,3,3239.56,234.56,2000.00,5.00,0.00,1000.00")) << text.toStdString();
}

// The printed overview (here saved from its preview as PDF) is landscape with every merchant and the totals.
TEST_F(AgingWindowTest, PrintedOverviewCarriesTitleConditionsRowsAndTotals) {
    open();
    const QString file = path("overview.pdf");
    dialogs->onModal("reportPreview", [&](QDialog& preview) {
        // The preview is modal, so the save is driven from its handler, and the PDF file answer is
        // queued just before saveAsPdf asks.
        dialogs->nextFile(ui::FileDialogResult{file, 1});
        static_cast<output::ReportPreview&>(preview).saveAsPdf();
    });
    window->printButton->click();

    // The print title is the storeName setting 金源商行 followed by the report title.
    EXPECT_EQ(window->titleBox->text(), "金源商行应收账款账龄分析表");
    const QStringList pages = testing_support::pdfPages(file);
    ASSERT_EQ(pages.size(), 1);
    for (const char* expected :
         {"金源商行应收账款账龄分析表", "截止日期：2026-03-04", "分店：全部分店",
          "序号 商家 联系人 联系电话 未结金额 0–30天 31–60天 61–90天 91–180天 180天以上",
          "1 乙 李四 0571-2 2000.00 0.00 2000.00 0.00 0.00 0.00",
          "2 甲 张三 0571-1 1234.56 234.56 0.00 0.00 0.00 1000.00", "合计 3239.56 234.56 2000.00 5.00 0.00 1000.00",
          "另有 1 笔日期晚于截止日期的款项", "第 1 页 共 1 页"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(expected))) << expected << "\n" << pages[0].toStdString();
}

class StatementWindowTest : public AgingWindowTest {
protected:
    void openStatement(const char* merchant, Side side = Side::Receivable) {
        statement.prepare({side, asOf, {}, QString::fromUtf8(merchant)});
        statement.show();
        // Prepares the statement for the merchant and side at asOf, shows it, then lets pending
        // events run.
        QApplication::processEvents();
    }
    StatementWindow statement;
};

// The PDF's text reads back as written: the face the statement is set in extracts cleanly.
TEST_F(StatementWindowTest, PdfCarriesTitleMerchantRowsSettlementsBucketsAndTotalInWords) {
    openStatement("甲");
    EXPECT_EQ(statement.windowTitle(), "对账单");
    // 甲's first 商家 row supplies the contact, phone and address, and the duplicate row's 重复 does
    // not appear.
    EXPECT_EQ(statement.detailsLabel->text(), "联系人：张三　　联系电话：0571-1　　地址：西湖路1号");
    // The columns are date, branch, age in days, amount and remark; 200 and 3 are the days from
    // each entry's date to asOf.
    EXPECT_EQ(gridRows(*statement.entriesGrid),
              (QStringList{"2025-08-16|总店|200|1000|货款一", "2026-03-01|城东店|3|234.56|货款二"}));
    // Only the 300 settlement lies in the 2026-01-01 to asOf period; the 2025-11-30 one is before
    // it.
    EXPECT_EQ(gridRows(*statement.settlementsGrid), QStringList{"2026-02-12|工商银行|300|收货款|系统管理员"});
    // With asOf 2026-03-04 the period starts on 2026-01-01.
    EXPECT_EQ(statement.fromDate->date(), QDate(2026, 1, 1));

    const QString file = path("对账单");
    dialogs->nextFile(ui::FileDialogResult{file, 1});
    statement.pdfButton->click();
    // The suggested name is the merchant, the side, then asOf as 20260304, then .pdf.
    EXPECT_EQ(dialogs->fileRequests.value(0).directory, "甲应收款对账单20260304.pdf");
    // The chosen path has no extension, so the saved file and the message carry it with .pdf
    // appended.
    EXPECT_EQ(dialogs->only().text, "对账单已保存：" + file + ".pdf");
    const QStringList pages = testing_support::pdfPages(file + ".pdf");
    ASSERT_EQ(pages.size(), 1);
    for (const char* expected : {"金源商行应收款对账单",
                                 "商家：甲",
                                 "截止日期：2026-03-04",
                                 "联系人：张三",
                                 "联系电话：0571-1",
                                 "地址：西湖路1号",
                                 "一、未结款项（截至 2026-03-04）",
                                 "序号 日期 分店 账龄(天) 金额 说明",
                                 "1 2025-08-16 总店 200 1000.00 货款一",
                                 "2 2026-03-01 城东店 3 234.56 货款二",
                                 "合计 2 笔 1234.56",
                                 "二、本期结账记录（2026-01-01 至 2026-03-04）",
                                 "1 2026-02-12 工商银行 300.00 收货款 系统管理员",
                                 "合计 1 笔 300.00",
                                 "三、账龄分析",
                                 "0–30天 31–60天 61–90天 91–180天 180天以上 合计",
                                 "234.56 0.00 0.00 0.00 1000.00 1234.56",
                                 "人民币（大写）壹仟贰佰叁拾肆元伍角陆分",
                                 "（小写）¥1234.56",
                                 "第 1 页 共 1 页"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(expected))) << expected << "\n" << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains("2025-11-30")) << "a settlement before the period";
}

// One picture per page, each the size of an A4 page at 150 dpi; the PDF has as many pages.
TEST_F(StatementWindowTest, PicturesOnePerPageOfThePageSize) {
    openStatement("甲");
    dialogs->nextFile(ui::FileDialogResult{path("甲.png"), 1});
    statement.pictureButton->click();
    // A one-page statement is saved under exactly the chosen name.
    EXPECT_EQ(dialogs->only().text, "对账单已保存为图片（每页一张）：\n" + path("甲.png"));
    QImage picture(path("甲.png"));
    ASSERT_FALSE(picture.isNull());
    // A4 at 150 dpi: about 8.27 in × 150 = 1240 by 11.69 in × 150 = 1754 pixels.
    EXPECT_EQ(picture.size(), QSize(1240, 1754));
    // dotsPerMeterX times 0.0254 metres per inch gives the dots per inch stored in the file.
    EXPECT_EQ(qRound(picture.dotsPerMeterX() * 0.0254), 150);

    // 90 entries, dated from asOf back to asOf - 89, join 丙's 5. With the future 8 left out, that
    // makes 91 rows.
    for (int i = 0; i < 90; ++i)
        addEntry("应收款", "丙", "1.5", asOf.addDays(-i), "总店", "零星货款");
    dialogs->clear();
    statement.merchantBox->setFocus();
    statement.merchantBox->setEditText("丙");
    QTest::keyClick(statement.merchantBox, Qt::Key_Return);
    EXPECT_EQ(statement.entriesGrid->model()->rowCount(), 91);
    // The expected page count comes from rendering the same statement document, so the test fixes
    // no number.
    const int pages = output::TableDocumentRenderer(reports::statementDocument(*statement.statement())).pageCount();
    ASSERT_GE(pages, 2);
    dialogs->nextFile(ui::FileDialogResult{path("丙"), 1});
    statement.pictureButton->click();
    dialogs->only();
    for (int page = 1; page <= pages; ++page) {
        const QImage image(path(QStringLiteral("丙-%1.png").arg(page)));
        // A multi-page statement is saved as 丙-1.png, 丙-2.png and so on, one per page.
        EXPECT_EQ(image.size(), QSize(1240, 1754)) << page;
    }
    // No file is written past the last page.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("丙-%1.png").arg(pages + 1))));
    dialogs->nextFile(ui::FileDialogResult{path("丙.pdf"), 1});
    statement.pdfButton->click();
    const QStringList pdf = testing_support::pdfPages(path("丙.pdf"));
    ASSERT_EQ(pdf.size(), pages);
    // Continuation pages repeat the section title with （续） and the table header.
    EXPECT_TRUE(pdf[1].contains("一、未结款项（截至 2026-03-04）（续）")) << pdf[1].toStdString();
    EXPECT_TRUE(pdf[1].contains("序号 日期 分店 账龄(天) 金额 说明"));
    EXPECT_TRUE(pdf.last().contains(QStringLiteral("第 %1 页 共 %1 页").arg(pages)));
}

TEST_F(StatementWindowTest, WithoutMerchantOrWithAReversedPeriodNothingIsShown) {
    openStatement("");
    // With no merchant, focus is expected on the merchant box unless the window is not active.
    EXPECT_TRUE(statement.merchantBox->hasFocus() || !statement.isActiveWindow());
    EXPECT_FALSE(statement.pdfButton->isEnabled());
    statement.showButton->click();
    const auto refusal = dialogs->only();
    EXPECT_EQ(refusal.text, "请选择或输入商家！");
    // The refusal is a message with the error icon.
    EXPECT_EQ(refusal.icon, ui::Icon::Error);

    dialogs->clear();
    statement.merchantBox->setEditText("甲");
    statement.fromDate->setDate(asOf.addDays(1));
    statement.showButton->click();
    EXPECT_EQ(dialogs->only().text, "结账期间的开始日期不能晚于结束日期！");
    // A period start one day after asOf is refused, and no statement is held.
    EXPECT_FALSE(statement.statement().has_value());
}

// A name no longer in 商家 still has its statement; the merchant list holds it beside the 商家 names.
TEST_F(StatementWindowTest, MerchantListHoldsEveryNameAndExportWritesTheRows) {
    openStatement("丙");
    // 丙 has no 商家 row, so the labels stay but every value is empty.
    EXPECT_EQ(statement.detailsLabel->text(), "联系人：　　联系电话：　　地址：");
    QStringList items;
    for (int i = 0; i < statement.merchantBox->count(); ++i)
        items << statement.merchantBox->itemText(i);
    EXPECT_EQ(items, (QStringList{"丙", "甲", "乙"})); // Chinese order
    // 丙's future 8 is left out here as in the aging window.
    EXPECT_EQ(statement.noteLabel->text(), "另有 1 笔日期晚于截止日期的款项（合计 8.00 元）未计入。");

    const QString file = path("rows.csv");
    dialogs->nextFile(ui::FileDialogResult{file, 2});
    statement.exportEntriesButton->click();
    EXPECT_EQ(dialogs->only().text, "导出数据成功！");
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains("日期,分店,账龄(天),金额,说明")) << text.toStdString();
    // 70 is the age of 丙's 5 at asOf; the remark column is empty.
    EXPECT_TRUE(text.contains("2025-12-24,总店,70,5.00,")) << text.toStdString();

    // Found by pinyin: the first Enter takes the match, the next one shows its statement.
    statement.merchantBox->setFocus();
    statement.merchantBox->lineEdit()->selectAll();
    QTest::keyClicks(statement.merchantBox, "jia");
    // Typing pinyin opens the match list, and Down moves onto 甲 so the first Enter only fills the
    // box.
    ASSERT_TRUE(statement.merchantBox->matchesShown());
    QTest::keyClick(statement.merchantBox, Qt::Key_Down);
    QTest::keyClick(statement.merchantBox, Qt::Key_Return);
    EXPECT_EQ(statement.merchantBox->currentText(), "甲");
    QTest::keyClick(statement.merchantBox, Qt::Key_Return);
    EXPECT_EQ(statement.statement()->merchant.name, "甲");
}

// The menu item opens the window and follows the bill query's permission flag.
TEST_F(AgingWindowTest, MenuItemOpensTheWindowAndFollowsTheBillQueryFlag) {
    QObject menu;
    for (const char* name : {"N15", "N32"})
        ui::registerMenuItem(QString::fromLatin1(name), new QAction(QString::fromLatin1(name), &menu));
    QWidget owner;
    reports::createAgingWindows(&owner);
    ui::clickMenuItem("N32");
    // Clicking N32 opens an AgingWindow as a modal window.
    EXPECT_EQ(dialogs->modalWindows, QStringList{"AgingWindow"});

    operators::Flags flags{};
    operators::applyPermissions(flags);
    // With every flag false, N32 is disabled.
    EXPECT_FALSE(ui::menuItem("N32")->isEnabled());
    flags[9] = true; // 账单查询
    operators::applyPermissions(flags);
    EXPECT_TRUE(ui::menuItem("N32")->isEnabled());
    // N15 is enabled under the same flags.
    EXPECT_TRUE(ui::menuItem("N15")->isEnabled());
}

} // namespace
