/*
 * Exercises the bank account movement report window over a seven-row journal in three accounts
 * that the fixture sets up. Tests pick an account, branch, merchant and category, set the date
 * pickers and the all-dates box, click the query button, and compare the grid's rows and footer
 * with expected ones. A parameterised suite covers the filter combinations and recomputes the
 * footer's sum from each case's expected rows. Other tests cover resetting on each showing, the
 * transfer category clearing merchant and branch, sorting and finding in the grid, and export.
 */
#include "BillQueryFixture.h"

#include "reports/Tzhichubaobiao.h"
#include "ui/RefillingComboBox.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using reports::Tzhichubaobiao;

class TzhichubaobiaoTest : public testing_support::BillQueryTest {
protected:
    void SetUp() override {
        BillQueryTest::SetUp();
        // Each row gives account, category, date and amount, then optional branch, merchant and
        // note, as the exported line for the 250.5 row later confirms.
        addJournal("现金账户", "应收款结帐", QDate(2026, 3, 1), "100", "总店", "甲", "货款");
        addJournal("现金账户", "应付款结帐", QDate(2026, 3, 4), "-40", "城东店", "丙");
        addJournal("工行账户", "账户间资金转移", QDate(2026, 3, 4), "500");
        addJournal("现金账户", "账户间资金转移", QDate(2026, 3, 4), "-500");
        addJournal("工行账户", "日常收支", QDate(2026, 3, 2), "-30", "总店");
        // An account name with a quote, used by the TypedAccountWithAQuote case.
        addJournal("Lee's账户", "期初应收款收入", QDate(2026, 1, 1), "1000");
        addJournal("工行账户", "应收款结帐", QDate(2026, 2, 28), "250.5", "城东店", "甲");
        window = std::make_unique<Tzhichubaobiao>();
    }
    void TearDown() override {
        window.reset();
        BillQueryTest::TearDown();
    }
    void showActive() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // "银行账户|日期|金额" of each row, in the grid's order.
    QStringList listed() const { return rows(*window->DBGridEh1, {"银行账户", "日期", "金额"}); }

    std::unique_ptr<Tzhichubaobiao> window;
};

// Expected grid order is by account, then by date: Lee's账户, then 工行账户, then 现金账户.
const QStringList wholeJournal{"Lee's账户|2026-01-01|1000", "工行账户|2026-02-28|250.5", "工行账户|2026-03-02|-30",
                               "工行账户|2026-03-04|500",   "现金账户|2026-03-01|100",   "现金账户|2026-03-04|-40",
                               "现金账户|2026-03-04|-500"};

TEST_F(TzhichubaobiaoTest, EveryShowingResetsTheFiltersAndListsTheWholeJournalByAccountAndDate) {
    showActive();
    EXPECT_EQ(window->objectName(), QStringLiteral("Tzhichubaobiao"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("银行账户资金收支报表"));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    // Only a close button: neither minimize nor maximize.
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window->Label4->text(), QStringLiteral("注意：正数代表收入，负数代表支出！"));
    EXPECT_EQ(window->Label4->palette().color(QPalette::WindowText), QColor(Qt::red));

    EXPECT_FALSE(window->ComboBox4->isEditable());
    // A fixed, non-editable category list; the cases pick categories by index, where 1 is
    // transfers, 2 is receivable settlements and 3 is payable settlements.
    EXPECT_EQ(items(*window->ComboBox4), (QStringList{"全部", "账户间资金转移", "应收款结帐", "应付款结帐"}));
    // Rows without a merchant or branch give the lists an empty item.
    EXPECT_EQ(items(*window->ComboBox1), (QStringList{"全部商家", "", "丙", "甲"}));
    EXPECT_EQ(items(*window->ComboBox2), (QStringList{"全部分店", "", "城东店", "总店"}));
    EXPECT_EQ(items(*window->ComboBox3), (QStringList{"全部银行账户", "Lee's账户", "工行账户", "现金账户"}));

    const ui::DataGrid& grid = *window->DBGridEh1;
    EXPECT_EQ(titles(grid), (QStringList{"日期", "银行账户", "分店", "商家", "金额(元)", "说明", "经手人", "类别"}));
    EXPECT_EQ(widths(grid), (QList<int>{80, 80, 80, 200, 90, 200, 70, 100}));
    EXPECT_EQ(listed(), wholeJournal);
    // 100 - 40 + 500 - 500 - 30 + 1000 + 250.5 = 1280.50 over seven rows.
    EXPECT_EQ(footer(grid), (QStringList{"合计行数", "7", "", "合计金额", "1280.50", "", "", ""}));
    // The Lee's row has no branch, merchant or note, yet its handler column still shows 系统管理员.
    EXPECT_EQ(rows(grid, {"分店", "商家", "说明", "经手人", "类别"}).first(),
              QStringLiteral("|||系统管理员|期初应收款收入"));

    // 工行账户 with payable settlements, a typed merchant not in the list and a start date of
    // 2025-01-01: nothing passes.
    window->ComboBox3->setCurrentIndex(2);
    window->ComboBox4->setCurrentIndex(3);
    window->ComboBox1->setEditText(QStringLiteral("乙"));
    window->CheckBox1->setChecked(false);
    window->DateTimePicker1->setDate(QDate(2025, 1, 1));
    window->BitBtn1->click();
    EXPECT_TRUE(listed().isEmpty());
    window->BitBtn2->click();
    EXPECT_FALSE(window->isVisible());
    // Added while hidden; the next showing refills the account list and reruns the query, giving 8
    // rows and 1280.50 + 8 = 1288.50.
    addJournal("农行账户", "日常收支", QDate(2026, 3, 3), "8", "总店");

    showActive();
    // The casts give the initializer list a single element type across the four combo boxes.
    for (const QComboBox* list :
         {static_cast<QComboBox*>(window->ComboBox1), static_cast<QComboBox*>(window->ComboBox2),
          static_cast<QComboBox*>(window->ComboBox3), window->ComboBox4})
        EXPECT_EQ(list->currentIndex(), 0) << list->objectName().toStdString();
    EXPECT_EQ(window->ComboBox1->currentText(), QStringLiteral("全部商家"));
    EXPECT_TRUE(window->ComboBox3->findText(QStringLiteral("农行账户")) > 0);
    EXPECT_TRUE(window->CheckBox1->isChecked());
    EXPECT_EQ(window->DateTimePicker1->date(), QDate(2026, 3, 4));
    EXPECT_EQ(window->DateTimePicker2->date(), QDate(2026, 3, 4));
    EXPECT_EQ(footer(grid)[1], QStringLiteral("8"));
    EXPECT_EQ(footer(grid)[4], QStringLiteral("1288.50"));
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
}

// `category` is an index into ComboBox4; `rows` holds the expected "银行账户|日期|金额" lines in grid
// order.
struct MovementCase {
    const char* name;
    const char* account; // chosen from its list (nullptr: all); typed when it starts with '~'
    const char* branch;
    const char* merchant;
    int category;
    bool allDates;
    QDate from;
    QDate to;
    QStringList rows;
};

void PrintTo(const MovementCase& c, std::ostream* out) {
    *out << c.name;
}

class MovementFilterTest : public TzhichubaobiaoTest, public testing::WithParamInterface<MovementCase> {};

TEST_P(MovementFilterTest, ListsTheJournalRowsThatPass) {
    const MovementCase& c = GetParam();
    window->show();
    auto set = [](QComboBox& list, const char* text) {
        if (!text)
            return;
        const QString value = QString::fromUtf8(text);
        // A leading '~' is stripped and the rest is typed over the edit text; anything else is
        // chosen as an item.
        value.startsWith(u'~') ? typeOver(list, value.mid(1)) : choose(list, value);
    };
    set(*window->ComboBox3, c.account);
    set(*window->ComboBox2, c.branch);
    set(*window->ComboBox1, c.merchant);
    window->ComboBox4->setCurrentIndex(c.category);
    window->DateTimePicker1->setDate(c.from);
    window->DateTimePicker2->setDate(c.to);
    window->CheckBox1->setChecked(c.allDates);
    window->BitBtn1->click();
    EXPECT_EQ(listed(), c.rows);
    // The footer's sum is the listed rows' own, however it was come by.
    store::Money sum;
    for (const QString& row : c.rows)
        sum += store::Money::parseOrThrow(row.section(u'|', -1));
    EXPECT_EQ(store::DM1.ADOQuery14.sum(QStringLiteral("金额")), sum);
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
}

const QDate today(2026, 3, 4);

// EmptyMerchantItem chooses the empty item and gets the four rows with no merchant.
// DatesIgnoredWhileAllDatesTicked sets a 03-02 range that excludes every 现金账户 row, yet all three
// are listed. DateRangeIncludesBothEnds keeps rows on both 02-28 and 03-02. EveryFilterAtOnce ends
// its range on 02-28, the date of the only passing row.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovementFilterTest,
    testing::Values(
        MovementCase{"OneAccount",
                     "工行账户",
                     nullptr,
                     nullptr,
                     0,
                     true,
                     today,
                     today,
                     {"工行账户|2026-02-28|250.5", "工行账户|2026-03-02|-30", "工行账户|2026-03-04|500"}},
        MovementCase{"TypedAccountWithAQuote",
                     "~Lee's账户",
                     nullptr,
                     nullptr,
                     0,
                     true,
                     today,
                     today,
                     {"Lee's账户|2026-01-01|1000"}},
        MovementCase{"TypedMerchantNotInTheList", nullptr, nullptr, "~乙", 0, true, today, today, {}},
        MovementCase{"EmptyMerchantItemFindsRowsWithoutMerchant",
                     nullptr,
                     nullptr,
                     "",
                     0,
                     true,
                     today,
                     today,
                     {"Lee's账户|2026-01-01|1000", "工行账户|2026-03-02|-30", "工行账户|2026-03-04|500",
                      "现金账户|2026-03-04|-500"}},
        MovementCase{
            "BranchAndCategory", nullptr, "城东店", nullptr, 2, true, today, today, {"工行账户|2026-02-28|250.5"}},
        MovementCase{
            "PayableSettlements", nullptr, nullptr, nullptr, 3, true, today, today, {"现金账户|2026-03-04|-40"}},
        MovementCase{"DatesIgnoredWhileAllDatesTicked",
                     "现金账户",
                     nullptr,
                     nullptr,
                     0,
                     true,
                     QDate(2026, 3, 2),
                     QDate(2026, 3, 2),
                     {"现金账户|2026-03-01|100", "现金账户|2026-03-04|-40", "现金账户|2026-03-04|-500"}},
        MovementCase{"OneAccountToday",
                     "现金账户",
                     nullptr,
                     nullptr,
                     0,
                     false,
                     today,
                     today,
                     {"现金账户|2026-03-04|-40", "现金账户|2026-03-04|-500"}},
        MovementCase{"DateRangeIncludesBothEnds",
                     nullptr,
                     nullptr,
                     nullptr,
                     0,
                     false,
                     QDate(2026, 2, 28),
                     QDate(2026, 3, 2),
                     {"工行账户|2026-02-28|250.5", "工行账户|2026-03-02|-30", "现金账户|2026-03-01|100"}},
        MovementCase{"EveryFilterAtOnce",
                     "工行账户",
                     "城东店",
                     "甲",
                     2,
                     false,
                     QDate(2026, 2, 1),
                     QDate(2026, 2, 28),
                     {"工行账户|2026-02-28|250.5"}}),
    [](const testing::TestParamInfo<MovementCase>& info) { return std::string(info.param.name); });

// Choosing transfers after setting a merchant and a branch: the query puts both lists back to
// their "all" items, and the two transfers, 500 and -500, sum to 0.00.
TEST_F(TzhichubaobiaoTest, TransfersSetMerchantAndBranchBackToAll) {
    window->show();
    window->ComboBox1->setCurrentIndex(window->ComboBox1->findText(QStringLiteral("甲")));
    typeOver(*window->ComboBox2, QStringLiteral("总店"));
    window->ComboBox4->setCurrentIndex(1);
    window->BitBtn1->click();
    EXPECT_EQ(window->ComboBox1->currentText(), QStringLiteral("全部商家"));
    EXPECT_EQ(window->ComboBox2->currentText(), QStringLiteral("全部分店"));
    EXPECT_EQ(listed(), (QStringList{"工行账户|2026-03-04|500", "现金账户|2026-03-04|-500"}));
    EXPECT_EQ(footer(*window->DBGridEh1)[4], QStringLiteral("0.00"));

    // Typed text is reset too, and the 2026-03-05 to 03-06 range excludes both 03-04 transfers.
    typeOver(*window->ComboBox1, QStringLiteral("乙"));
    window->CheckBox1->setChecked(false);
    window->DateTimePicker1->setDate(QDate(2026, 3, 5));
    window->DateTimePicker2->setDate(QDate(2026, 3, 6));
    window->BitBtn1->click();
    EXPECT_EQ(window->ComboBox1->currentText(), QStringLiteral("全部商家")) << "also typed text goes back";
    EXPECT_TRUE(listed().isEmpty()) << "within the dates";
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
}

TEST_F(TzhichubaobiaoTest, TheGridSortsFindsAndHints) {
    showActive();
    window->DBGridEh1->clickTitle(4); // 金额(元)
    // Ascending numeric order, from -500 up to 1000.
    EXPECT_EQ(rows(*window->DBGridEh1, {"金额"}), (QStringList{"-500", "-40", "-30", "100", "250.5", "500", "1000"}));
    QTest::keyClick(window->DBGridEh1->view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(dialogs->modalWindows, QStringList{"GridFindDialog"});
    // The grid carries a non-empty hint.
    EXPECT_FALSE(window->DBGridEh1->hint().isEmpty());
    // Finds the only 日常收支 row, whose amount is -30.
    EXPECT_TRUE(window->DBGridEh1->findNext(QStringLiteral("日常收支")));
    EXPECT_EQ(window->DBGridEh1->currentText(QStringLiteral("金额")), QStringLiteral("-30"));
}

TEST_F(TzhichubaobiaoTest, ExportWritesTheFilteredRowsUnderItsDefaultNameThenSaysSo) {
    window->show();
    // Category 2 keeps the two receivable settlements, 250.5 and 100.
    window->ComboBox4->setCurrentIndex(2);
    window->BitBtn1->click();

    dialogs->nextFile(std::nullopt);
    window->BitBtn4->click();
    EXPECT_TRUE(dialogs->shown.isEmpty()) << "a cancelled dialog does nothing";

    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("收支")), 1});
    window->BitBtn4->click();
    expectExportSuccessOnly();
    // Two requests: the cancelled one and the chosen one, both proposing the report's title as the
    // name and filter 5.
    ASSERT_EQ(dialogs->fileRequests.size(), 2);
    EXPECT_EQ(dialogs->fileRequests[0].directory, QStringLiteral("银行账户资金收支报表"));
    EXPECT_EQ(dialogs->fileRequests[0].filterIndex, 5);
    // Amounts get two decimals, the empty note leaves an empty field, and the footer total is
    // 250.50 + 100.00 = 350.50, with empty cells under the columns that carry no total.
    EXPECT_EQ(exportedLines(path(QStringLiteral("收支.txt"))),
              (QStringList{"日期|银行账户|分店|商家|金额(元)|说明|经手人|类别",
                           "2026-02-28|工行账户|城东店|甲|250.50||系统管理员|应收款结帐",
                           "2026-03-01|现金账户|总店|甲|100.00|货款|系统管理员|应收款结帐",
                           "合计行数|2||合计金额|350.50|||"}));
}

} // namespace
