/*
 * Drives the bill query window through its widgets against a ledger seeded by the fixture: four
 * receivable and two payable entries across two branches and four merchants. Each test shows the
 * window, sets the merchant and branch combo boxes, the date pickers and the all-dates box, clicks
 * the query button, and checks the resulting rows, footers, dialogs and files. Filtering and
 * exporting are table-driven through parameterised suites whose cases print and are named by their
 * `name` field. The fixture owns the window and destroys it before the base fixture's own teardown
 * runs.
 */
#include "BillQueryFixture.h"

#include "output/ReportPreview.h"
#include "reports/ReportWindows.h"
#include "reports/Tzhangdanchaxun.h"
#include "reports/Tzhichubaobiao.h"
#include "ui/MenuRegistry.h"
#include "ui/RefillingComboBox.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTableView>

namespace {

using reports::Tzhangdanchaxun;
using store::DM1;

// Column titles both grids are expected to show, left to right; the width check below pairs with
// them one to one.
const QStringList shownFields{"日期", "分店", "商家", "金额", "说明"};

class TzhangdanchaxunTest : public testing_support::BillQueryTest {
protected:
    // The rows added here fix every expected list in this file: receivables 甲 100, 乙 250.5,
    // O'Brien -20 and 甲 7; payables 丙 40 and 甲 60. The O'Brien rows feed the cases that filter on
    // a name containing a quote.
    void SetUp() override {
        BillQueryTest::SetUp();
        for (const char* name : {"甲", "乙", "丙", "O'Brien"})
            addMerchant(name);
        addBranch("城东店");
        addEntry("应收款", "总店", QDate(2026, 3, 1), "甲", "100", "货款");
        addEntry("应收款", "城东店", QDate(2026, 2, 28), "乙", "250.5", "运费");
        addEntry("应收款", "总店", QDate(2026, 3, 4), "O'Brien", "-20");
        addEntry("应收款", "城东店", QDate(2026, 3, 5), "甲", "7");
        addEntry("应付款", "总店", QDate(2026, 3, 2), "丙", "40");
        addEntry("应付款", "城东店", QDate(2026, 3, 4), "甲", "60");
        // The window is built only after the ledger rows exist.
        window = std::make_unique<Tzhangdanchaxun>();
    }
    // The window is reset first, so it is gone before the base fixture's teardown runs.
    void TearDown() override {
        window.reset();
        BillQueryTest::TearDown();
    }
    // Because ASSERT_TRUE sits in a helper, a failure ends only this helper and the calling test
    // keeps running.
    void showActive() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // "日期|商家" of each row of a grid, in its order.
    static QStringList listed(const ui::DataGrid& grid) { return rows(grid, {"日期", "商家"}); }

    std::unique_ptr<Tzhangdanchaxun> window;
};

TEST_F(TzhangdanchaxunTest, EveryShowingResetsTheFiltersAndListsAllOpenEntriesByDate) {
    showActive();
    EXPECT_EQ(window->objectName(), QStringLiteral("Tzhangdanchaxun"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("账单查询"));
    EXPECT_EQ(items(*window->ComboBox1), (QStringList{"全部商家", "O'Brien", "丙", "甲", "乙"}));
    EXPECT_EQ(items(*window->ComboBox2), (QStringList{"全部分店", "城东店", "总店"}));
    // Rows come in date order, not insertion order: the 2026-02-28 entry was added second but is
    // listed first.
    EXPECT_EQ(listed(*window->DBGridEh1),
              (QStringList{"2026-02-28|乙", "2026-03-01|甲", "2026-03-04|O'Brien", "2026-03-05|甲"}));
    EXPECT_EQ(listed(*window->DBGridEh2), (QStringList{"2026-03-02|丙", "2026-03-04|甲"}));
    for (const ui::DataGrid* grid : {window->DBGridEh1, window->DBGridEh2}) {
        EXPECT_EQ(titles(*grid), shownFields);
        EXPECT_EQ(widths(*grid), (QList<int>{80, 70, 130, 70, 90}));
    }
    // 100 + 250.5 - 20 + 7 = 337.50 over four rows; the payables footer below is 40 + 60 = 100.00.
    EXPECT_EQ(footer(*window->DBGridEh1), (QStringList{"合计条数", "4", "合计金额", "337.50", ""}));
    EXPECT_EQ(footer(*window->DBGridEh2), (QStringList{"合计条数", "2", "合计金额", "100.00", ""}));

    // Filters chosen, then the window closed and opened again on a ledger that has changed meanwhile.
    window->ComboBox1->setCurrentIndex(4);
    window->ComboBox2->setEditText(QStringLiteral("西店"));
    window->DateTimePicker1->setDate(QDate(2026, 1, 1));
    window->DateTimePicker2->setDate(QDate(2026, 1, 2));
    window->CheckBox1->setChecked(false);
    // With all-dates unticked and a range of 2026-01-01 to 2026-01-02, no entry passes, so the
    // grid is empty and its footer shows zeroes.
    window->BitBtn1->click();
    EXPECT_EQ(window->DBGridEh1->model()->rowCount(), 0);
    EXPECT_EQ(footer(*window->DBGridEh1), (QStringList{"合计条数", "0", "合计金额", "0.00", ""}));
    window->BitBtn6->click();
    EXPECT_FALSE(window->isVisible());
    // Added while the window is hidden; the next showing must pick up both the new merchant and
    // its payable.
    addMerchant("丁");
    addEntry("应付款", "总店", QDate(2026, 3, 3), "丁", "5");

    showActive();
    EXPECT_EQ(window->ComboBox1->currentIndex(), 0);
    EXPECT_EQ(window->ComboBox1->currentText(), QStringLiteral("全部商家"));
    EXPECT_EQ(window->ComboBox2->currentText(), QStringLiteral("全部分店"));
    EXPECT_TRUE(window->ComboBox1->findText(QStringLiteral("丁")) > 0);
    // Both pickers come back to 2026-03-04, the same day as the `today` constant used by the cases
    // below.
    EXPECT_EQ(window->DateTimePicker1->date(), QDate(2026, 3, 4));
    EXPECT_EQ(window->DateTimePicker2->date(), QDate(2026, 3, 4));
    EXPECT_TRUE(window->CheckBox1->isChecked());
    // Still four receivables, because 丁's entry is a payable; the payables grow to three, with
    // 2026-03-03 slotted in by date.
    EXPECT_EQ(window->DBGridEh1->model()->rowCount(), 4);
    EXPECT_EQ(listed(*window->DBGridEh2), (QStringList{"2026-03-02|丙", "2026-03-03|丁", "2026-03-04|甲"}));
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
}

// A null merchant or branch leaves that list at the item it was reset to on showing. `receivables`
// and `payables` hold the expected "日期|商家" rows of each grid.
struct FilterCase {
    const char* name;
    const char* merchant; // chosen from the list, or typed when `typed`
    bool typedMerchant;
    const char* branch;
    bool typedBranch;
    bool allDates;
    QDate from;
    QDate to;
    QStringList receivables;
    QStringList payables;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const FilterCase& c, std::ostream* out) {
    *out << c.name;
}

class BillFilterTest : public TzhangdanchaxunTest, public testing::WithParamInterface<FilterCase> {};

TEST_P(BillFilterTest, BothListsShowTheEntriesThatPass) {
    const FilterCase& c = GetParam();
    window->show();
    // Chooses an existing item or types over the edit text, depending on the case's flag; null
    // text leaves the list untouched.
    auto set = [](QComboBox& list, const char* text, bool typed) {
        if (text)
            typed ? typeOver(list, QString::fromUtf8(text)) : choose(list, QString::fromUtf8(text));
    };
    set(*window->ComboBox1, c.merchant, c.typedMerchant);
    set(*window->ComboBox2, c.branch, c.typedBranch);
    window->DateTimePicker1->setDate(c.from);
    window->DateTimePicker2->setDate(c.to);
    window->CheckBox1->setChecked(c.allDates);
    window->BitBtn1->click();
    EXPECT_EQ(listed(*window->DBGridEh1), c.receivables);
    EXPECT_EQ(listed(*window->DBGridEh2), c.payables);
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
}

// Same day the pickers reset to; the two lists below are every row of each grid in date order, for
// cases where nothing is filtered out.
const QDate today(2026, 3, 4);
const QStringList allReceivables{"2026-02-28|乙", "2026-03-01|甲", "2026-03-04|O'Brien", "2026-03-05|甲"};
const QStringList allPayables{"2026-03-02|丙", "2026-03-04|甲"};

// DateRangeIncludesBothEnds keeps the 2026-03-01 and 2026-03-04 receivables and drops 02-28 and
// 03-05. ReversedRange expects both grids empty. TypedFirstItemMeansAll expects typing "全部商家" to
// act like choosing item 0. TypedBranchWithBlanksAround expects the blanks around 总店 to be
// ignored. BranchMerchantAndDates combines 城东店, 甲 and 03-01 to 03-05, leaving one row in each
// list.
INSTANTIATE_TEST_SUITE_P(
    Cases, BillFilterTest,
    testing::Values(
        FilterCase{"DatesIgnoredWhileAllDatesTicked", nullptr, false, nullptr, false, true, QDate(2026, 3, 1),
                   QDate(2026, 3, 1), allReceivables, allPayables},
        FilterCase{"DateRangeIncludesBothEnds",
                   nullptr,
                   false,
                   nullptr,
                   false,
                   false,
                   QDate(2026, 3, 1),
                   today,
                   {"2026-03-01|甲", "2026-03-04|O'Brien"},
                   allPayables},
        FilterCase{
            "ReversedRangeFindsNothing", nullptr, false, nullptr, false, false, today, QDate(2026, 3, 1), {}, {}},
        FilterCase{"ChosenMerchant",
                   "甲",
                   false,
                   nullptr,
                   false,
                   true,
                   today,
                   today,
                   {"2026-03-01|甲", "2026-03-05|甲"},
                   {"2026-03-04|甲"}},
        FilterCase{
            "MerchantWithAQuote", "O'Brien", false, nullptr, false, true, today, today, {"2026-03-04|O'Brien"}, {}},
        FilterCase{"TypedMerchantNotInTheList", "不存在", true, nullptr, false, true, today, today, {}, {}},
        FilterCase{
            "TypedNameOfAnItemIsThatItem", "丙", true, nullptr, false, true, today, today, {}, {"2026-03-02|丙"}},
        FilterCase{"TypedFirstItemMeansAll", "全部商家", true, nullptr, false, true, today, today, allReceivables,
                   allPayables},
        FilterCase{"TypedBranchWithBlanksAround",
                   nullptr,
                   false,
                   " 总店 ",
                   true,
                   true,
                   today,
                   today,
                   {"2026-03-01|甲", "2026-03-04|O'Brien"},
                   {"2026-03-02|丙"}},
        FilterCase{"BranchMerchantAndDates",
                   "甲",
                   false,
                   "城东店",
                   false,
                   false,
                   QDate(2026, 3, 1),
                   QDate(2026, 3, 5),
                   {"2026-03-05|甲"},
                   {"2026-03-04|甲"}}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// Pressing Return in the merchant edit runs the query with the typed name and leaves the window
// open.
TEST_F(TzhangdanchaxunTest, EnterInAFilterRunsTheQuery) {
    showActive();
    window->ComboBox1->setFocus();
    typeOver(*window->ComboBox1, QStringLiteral("乙"));
    QTest::keyClick(window->ComboBox1->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(listed(*window->DBGridEh1), QStringList{"2026-02-28|乙"});
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
}

TEST_F(TzhangdanchaxunTest, TheMerchantFilterFindsMerchantsByPinyin) {
    showActive();
    window->ComboBox1->setFocus();
    window->ComboBox1->lineEdit()->selectAll();
    // Typing "yi" over the selected text calls up the matching merchants; the check below requires
    // the match list to be showing before Return is pressed.
    QTest::keyClicks(window->ComboBox1, QStringLiteral("yi"));
    ASSERT_TRUE(window->ComboBox1->matchesShown());
    QTest::keyClick(window->ComboBox1, Qt::Key_Return); // takes the first match, the query waits
    EXPECT_EQ(window->ComboBox1->currentText(), QStringLiteral("乙"));
    // The second Return, now in the line edit, runs the query.
    QTest::keyClick(window->ComboBox1->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(listed(*window->DBGridEh1), QStringList{"2026-02-28|乙"});
}

TEST_F(TzhangdanchaxunTest, OnlyTheReceivablesListSortsAndFinds) {
    showActive();
    window->DBGridEh1->clickTitle(3); // 金额
    // Sorting is numeric, not textual: -20, 7, 100, 250.5.
    EXPECT_EQ(rows(*window->DBGridEh1, {"金额"}), (QStringList{"-20", "7", "100", "250.5"}));
    window->DBGridEh2->clickTitle(3);
    // A title click on the payables grid changes nothing.
    EXPECT_EQ(rows(*window->DBGridEh2, {"金额"}), (QStringList{"40", "60"})) << "still by date";

    // Ctrl+F opens no dialog in the payables grid but opens the find dialog in the receivables
    // grid.
    QTest::keyClick(window->DBGridEh2->view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
    QTest::keyClick(window->DBGridEh1->view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(dialogs->modalWindows, QStringList{"GridFindDialog"});

    // A new query starts in date order again.
    window->BitBtn1->click();
    // Date order again: 2026-02-28 250.5, 03-01 100, 03-04 -20, 03-05 7.
    EXPECT_EQ(rows(*window->DBGridEh1, {"金额"}), (QStringList{"250.5", "100", "-20", "7"}));
}

TEST_F(TzhangdanchaxunTest, PrintingABillOverThreePagesRepeatsTheCaptionsAndCountsPages) {
    // One hundred entries of 1 each for 戊, a merchant never added to the list, on successive days
    // from 2025-01-01.
    for (int i = 0; i < 100; ++i)
        addEntry("应收款", "总店", QDate(2025, 1, 1).addDays(i), "戊", "1", QStringLiteral("第%1笔").arg(i));
    // Writes the settings file in the system's local encoding, with a store name under the 程序参数
    // section.
    writeSettingsBytes(
        QStringEncoder(QStringEncoder::System).encode(QStringLiteral("[程序参数]\r\n店铺名称=金源商行\r\n")));
    window->show();
    // 戊 is typed because it is not an item of the list; the query then keeps only the hundred new
    // rows.
    window->ComboBox1->setEditText(QStringLiteral("戊"));
    window->BitBtn1->click();
    ASSERT_EQ(window->DBGridEh1->model()->rowCount(), 100);

    // The preview dialog is answered by saving to PDF, and the file dialog returns the 账单 path
    // with filter 1.
    dialogs->onModal(QStringLiteral("reportPreview"),
                     [](QDialog& preview) { static_cast<output::ReportPreview&>(preview).saveAsPdf(); });
    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("账单")), 1});
    window->BitBtn4->click();
    // The receivables title box gets the store name prepended to 应收款账单.
    EXPECT_EQ(window->Edit7->text(), QStringLiteral("金源商行应收款账单"));

    const QStringList pages = testing_support::pdfPages(path(QStringLiteral("账单.pdf")));
    // The hundred rows must span exactly three pages.
    ASSERT_EQ(pages.size(), 3);
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(pages[p].toStdString());
        EXPECT_TRUE(pages[p].contains(QStringLiteral("序号 分店 商家 日期 金额 说明")));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("%1 of 3").arg(p + 1)));
        // The title appears on the first page only, while the column captions and the "n of 3"
        // counter repeat on every page.
        EXPECT_EQ(pages[p].contains(QStringLiteral("金源商行应收款账单")), p == 0);
        EXPECT_FALSE(pages[p].contains(QStringLiteral(" 甲 "))) << "only the filtered rows";
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1 总店 戊 2025-01-01 1.00 第0笔")));
    // The total, 100 × 1.00 = 100.00, is on the last page.
    EXPECT_TRUE(pages[2].contains(QStringLiteral("合计金额： 100.00")));
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
}

TEST_F(TzhangdanchaxunTest, PrintingPayablesTitlesThemAndPrintsTheFilteredRows) {
    window->show();
    window->ComboBox2->setCurrentIndex(window->ComboBox2->findText(QStringLiteral("总店")));
    window->BitBtn1->click();
    dialogs->onModal(QStringLiteral("reportPreview"),
                     [](QDialog& preview) { static_cast<output::ReportPreview&>(preview).saveAsPdf(); });
    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("应付")), 1});
    window->BitBtn7->click();
    // Edit8 gets no store name because this test writes no settings file.
    EXPECT_EQ(window->Edit8->text(), QStringLiteral("应付款账单")) << "no store name: the title alone";
    EXPECT_EQ(window->Edit7->text(), QStringLiteral("应收款账单")) << "the other title box keeps its text";

    const QStringList pages = testing_support::pdfPages(path(QStringLiteral("应付.pdf")));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("应付款账单")));
    // Printed row layout: number, branch, merchant, date, amount; the 城东店 rows are filtered out.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1 总店 丙 2026-03-02 40.00")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("城东店")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("合计金额： 40.00")));
}

// `button` is a pointer to the window member that holds the export button; `defaultName` is the
// name the save dialog must propose; `lines` is the expected content of the written file.
struct ExportCase {
    const char* name;
    QPushButton* Tzhangdanchaxun::*button;
    const char* defaultName;
    QStringList lines;
};

void PrintTo(const ExportCase& c, std::ostream* out) {
    *out << c.name;
}

class BillExportTest : public TzhangdanchaxunTest, public testing::WithParamInterface<ExportCase> {};

TEST_P(BillExportTest, WritesTheFilteredRowsUnderTheDefaultNameThenSaysSo) {
    const ExportCase& c = GetParam();
    window->show();
    window->ComboBox1->setCurrentIndex(window->ComboBox1->findText(QStringLiteral("甲")));
    window->BitBtn1->click();

    // First a cancelled dialog, then a chosen file; the cancel must show nothing and record
    // exactly one request.
    dialogs->nextFile(std::nullopt);
    (window.get()->*c.button)->click();
    EXPECT_TRUE(dialogs->shown.isEmpty()) << "a cancelled dialog does nothing";
    ASSERT_EQ(dialogs->fileRequests.size(), 1);
    EXPECT_EQ(dialogs->fileRequests[0].directory, QString::fromUtf8(c.defaultName));
    EXPECT_EQ(dialogs->fileRequests[0].filterIndex, 5) << "Excel 97-2003 first";

    // With filter 1 the file is checked under the chosen name with ".txt" appended.
    dialogs->nextFile(ui::FileDialogResult{path(QString::fromUtf8(c.defaultName)), 1});
    (window.get()->*c.button)->click();
    expectExportSuccessOnly();
    EXPECT_EQ(exportedLines(path(QString::fromUtf8(c.defaultName) + QStringLiteral(".txt"))), c.lines);
    // The window's one save dialog proposes the last chosen file type for either list.
    dialogs->nextFile(std::nullopt);
    // Whichever list exported last, the receivables button now proposes filter 1, so both lists
    // share the remembered type.
    window->BitBtn5->click();
    EXPECT_EQ(dialogs->fileRequests.last().filterIndex, 1);
}

// Only 甲's rows pass. Amounts are written with two decimals, an empty 说明 leaves a trailing empty
// field, and the receivables footer is 100 + 7 = 107.00.
INSTANTIATE_TEST_SUITE_P(Lists, BillExportTest,
                         testing::Values(ExportCase{"Receivables",
                                                    &Tzhangdanchaxun::BitBtn5,
                                                    "应收款账单",
                                                    {"日期|分店|商家|金额|说明", "2026-03-01|总店|甲|100.00|货款",
                                                     "2026-03-05|城东店|甲|7.00|", "合计条数|2|合计金额|107.00|"}},
                                         ExportCase{"Payables",
                                                    &Tzhangdanchaxun::BitBtn8,
                                                    "应付款账单",
                                                    {"日期|分店|商家|金额|说明", "2026-03-04|城东店|甲|60.00|",
                                                     "合计条数|1|合计金额|60.00|"}}),
                         [](const testing::TestParamInfo<ExportCase>& info) { return std::string(info.param.name); });

TEST_F(TzhangdanchaxunTest, AFailingReceivablesQueryLeavesThePayablesListAsItWas) {
    window->show();
    // Drops the 应收款 table so the receivables query fails when the query button is clicked.
    column(QStringLiteral("drop table 应收款"));
    window->ComboBox1->setCurrentIndex(window->ComboBox1->findText(QStringLiteral("丙")));
    window->BitBtn1->click();
    const QStringList errors = dialogs->takeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("应收款"))) << errors[0].toStdString();
    // The payables grid still shows both rows even though the 丙 filter would keep only one, so the
    // payables list is not queried again after the receivables query fails.
    EXPECT_EQ(window->DBGridEh1->model()->rowCount(), 0);
    EXPECT_EQ(listed(*window->DBGridEh2), allPayables);
}

TEST_F(TzhangdanchaxunTest, MenuItemsOpenTheWindowsAsTheirFlagsAllow) {
    QWidget owner;
    QAction bills(QStringLiteral("账单查询"));
    QAction movements(QStringLiteral("银行账户资金收支明细"));
    ui::registerMenuItem(QStringLiteral("N15"), &bills);
    ui::registerMenuItem(QStringLiteral("N25"), &movements);
    // Creates both windows as children of `owner`, then the menu clicks open each of them modally.
    reports::createBillQueryWindows(&owner);
    EXPECT_NE(owner.findChild<reports::Tzhangdanchaxun*>(), nullptr);
    EXPECT_NE(owner.findChild<reports::Tzhichubaobiao*>(), nullptr);

    ui::clickMenuItem(QStringLiteral("N15"));
    ui::clickMenuItem(QStringLiteral("N25"));
    EXPECT_EQ(dialogs->modalWindows, (QStringList{"Tzhangdanchaxun", "Tzhichubaobiao"}));
    // Once its action is disabled, clicking N15 opens nothing further.
    bills.setEnabled(false);
    ui::clickMenuItem(QStringLiteral("N15"));
    EXPECT_EQ(dialogs->modalWindows.size(), 2);
}

} // namespace
