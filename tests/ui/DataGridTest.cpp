/*
 * Exercises DataGrid over DM1.ADOQuery8 with the receivables register's five columns, in a fresh
 * ledger for each test. Tests fill 应收款 through addReceivables or direct inserts, open the query,
 * drive the grid through header clicks, keys, the find dialog and tooltip events, then read back
 * footer texts, model cells, sort keys and the current row. Parameterised suites cover title-click
 * sequences, ordering of mixed Han and Latin names, refreshes after changes made outside the
 * query, and grid widths too narrow for wide figures.
 */
#include "ui/DataGrid.h"
#include "LedgerRows.h"
#include "TestSupport.h"
#include "store/ChineseOrder.h"
#include "store/TDM1.h"
#include "ui/GridFindDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolTip>

using store::DM1;
using store::SortKey;
using store::Statement;
using ui::DataGrid;
using ui::Footer;

namespace {

// The receivables register's grid.
QList<ui::GridColumn> registerColumns() {
    // Design widths add up to 90 + 65 + 240 + 80 + 200 = 675, the figure the width tests divide
    // by; the row count sits under the second column and the sum under the amount column.
    return {{"日期", {}, 90, Footer::fixed("合计条数")},
            {"分店", {}, 65, Footer::rowCount()},
            {"商家", {}, 240, Footer::fixed("合计金额")},
            {"金额", {}, 80, Footer::sum()},
            {"说明", {}, 200, Footer::none()}};
}

class DataGridTest : public testing_support::ProgramFolderTest {
protected:
    // The model is set after the columns and before any query is open, which the closed-query
    // footer check relies on.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        grid.setObjectName(QStringLiteral("DBGridEh1"));
        grid.setColumns(registerColumns());
        grid.setModel(&DM1.ADOQuery8);
        grid.resize(700, 300);
    }
    void TearDown() override {
        // The query is closed before the base TearDown checks the ledger and closes it.
        DM1.ADOQuery8.close();
        ProgramFolderTest::TearDown();
    }
    void open(const QString& statement = QStringLiteral("select * from 应收款 order by 商家,日期")) {
        DM1.ADOQuery8.setSql(Statement(statement));
        DM1.ADOQuery8.open();
    }
    QStringList footer() const {
        QStringList texts;
        for (int c = 0; c < grid.columns().size(); ++c)
            texts << grid.footerText(c);
        return texts;
    }
    void clickTitle(int column, Qt::KeyboardModifiers modifiers) {
        QHeaderView* header = grid.view()->horizontalHeader();
        // Aims at the middle of the section in header viewport coordinates, so a horizontally
        // scrolled header still hits the intended column.
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, middle);
    }

    DataGrid grid;
};

TEST_F(DataGridTest, FooterShowsTextsRowCountAndExactSumUnderItsColumns) {
    // With the query closed only the fixed footer texts show; the counted and summed cells are
    // empty.
    EXPECT_EQ(footer(), (QStringList{"合计条数", "", "合计金额", "", ""})) << "closed query";
    open();
    EXPECT_EQ(footer(), (QStringList{"合计条数", "0", "合计金额", "0.00", ""})) << "empty result";

    testing_support::addReceivables(30);
    // Rows added after open are not in the open result until requery.
    DM1.ADOQuery8.requery();
    // 0.25 + 1.25 + … + 29.25, as an accountant writes it
    EXPECT_EQ(footer(), (QStringList{"合计条数", "30", "合计金额", "442.50", ""}));
    // The model's header text comes from the grid column's title.
    EXPECT_EQ(grid.view()->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("金额"));
}

// Amounts show two decimals at least and every digit they have; the find dialog finds them as shown, and the
// value under the cell stays exact.
TEST_F(DataGridTest, AmountsShowAsAccountantsWriteThem) {
    // Each amount goes in as both the merchant text and the number, and ordering by rowid below
    // keeps the insertion order in the cells checked.
    for (const char* amount : {"960", "4988.6", "12.3456", "-30.5"}) {
        DM1.ADOall.setSql(
            Statement("insert into 应收款 (分店,日期,商家,金额,说明) values ('总店','2026-03-01','{m}',{a},'')")
                .text("m", QString::fromLatin1(amount))
                .number("a", QString::fromLatin1(amount)));
        DM1.ADOall.execSql();
    }
    open("select * from 应收款 order by rowid");
    const QAbstractItemModel* shown = grid.view()->model();
    QStringList cells;
    for (int row = 0; row < shown->rowCount(); ++row)
        cells << shown->index(row, 3).data().toString();
    // At least two decimals: 960 becomes 960.00 and -30.5 becomes -30.50, while 12.3456 keeps all
    // four.
    EXPECT_EQ(cells, (QStringList{"960.00", "4988.60", "12.3456", "-30.50"}));
    // ValueRole gives the stored Money, equal to the parsed 4988.6 rather than the padded display
    // text.
    EXPECT_EQ(shown->index(1, 3).data(store::QueryModel::ValueRole).value<store::Money>(),
              *store::Money::parse("4988.6"));
    // The footer sum is exact: 960 + 4988.6 + 12.3456 − 30.5 = 5930.4456, with all four decimals
    // kept.
    EXPECT_EQ(footer()[3], QStringLiteral("5930.4456"));
    grid.setCurrentRow(0);
    // Searching for the displayed form 4988.60 from row 0 lands on row 1.
    EXPECT_TRUE(grid.findNext(QStringLiteral("4988.60"), 3, true));
    EXPECT_EQ(grid.currentRow(), 1);
}

TEST_F(DataGridTest, ColumnsShareTheGridWidthInTheirDesignProportions) {
    grid.show();
    for (int width : {700, 1100}) {
        grid.resize(width, 300);
        const QHeaderView* header = grid.view()->horizontalHeader();
        const int available = grid.view()->viewport()->width();
        int total = 0;
        for (int c = 0; c < grid.columns().size(); ++c)
            total += header->sectionSize(c);
        // Sections fill the viewport with no remainder, and each stays within one pixel of its
        // share: with a 675-pixel viewport column 2 gets 240 and column 1 gets 65.
        EXPECT_EQ(total, available);
        EXPECT_NEAR(header->sectionSize(2), 240.0 * available / 675, 1.0);
        EXPECT_NEAR(header->sectionSize(1), 65.0 * available / 675, 1.0);
    }
}

struct ClickCase {
    const char* name;
    QList<std::pair<int, Qt::KeyboardModifiers>> clicks; // grid column and keys held
    QList<SortKey> sorted;
};

class TitleClickTest : public DataGridTest, public testing::WithParamInterface<ClickCase> {};

TEST_P(TitleClickTest, ClickSortsByTheColumnAndCtrlClickAddsIt) {
    testing_support::addReceivables(40);
    open();
    grid.show();
    for (const auto& [column, modifiers] : GetParam().clicks)
        clickTitle(column, modifiers);

    EXPECT_EQ(DM1.ADOQuery8.sortKeys(), GetParam().sorted);
    // Every case lists at least one sort key, which first() needs.
    const SortKey first = GetParam().sorted.first();
    EXPECT_EQ(grid.currentRow(), 0) << "a sorted grid stands on its first row";
    if (first.field == QStringLiteral("金额")) {
        // With 40 rows the amounts run from 0.25 to 39.25, so the first row shows the smallest or
        // the largest.
        EXPECT_EQ(grid.currentText(QStringLiteral("金额")),
                  first.order == Qt::DescendingOrder ? QStringLiteral("39.25") : QStringLiteral("0.25"));
    }
}

constexpr auto plain = Qt::NoModifier;
constexpr auto ctrl = Qt::ControlModifier;

// A plain click sorts by that column alone ascending, a second plain click reverses it, Ctrl+click
// appends a key ascending or reverses an appended one, and a plain click on another column
// replaces every key.
INSTANTIATE_TEST_SUITE_P(
    Clicks, TitleClickTest,
    testing::Values(
        ClickCase{"one_click", {{3, plain}}, {{"金额", Qt::AscendingOrder}}},
        ClickCase{"second_click_reverses", {{3, plain}, {3, plain}}, {{"金额", Qt::DescendingOrder}}},
        ClickCase{"ctrl_adds", {{3, plain}, {2, ctrl}}, {{"金额", Qt::AscendingOrder}, {"商家", Qt::AscendingOrder}}},
        ClickCase{"ctrl_reverses_an_added_column",
                  {{3, plain}, {2, ctrl}, {2, ctrl}},
                  {{"金额", Qt::AscendingOrder}, {"商家", Qt::DescendingOrder}}},
        ClickCase{"plain_click_starts_over", {{3, plain}, {2, ctrl}, {0, plain}}, {{"日期", Qt::AscendingOrder}}}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

// A title click on a text column orders it as the lists are ordered, on either kind of ledger; rows of one
// name keep the order they were written in, both ways.
struct ChineseClickCase {
    const char* name;
    int column;
    int clicks;
};

class ChineseTitleClickTest : public DataGridTest, public testing::WithParamInterface<ChineseClickCase> {};

TEST_P(ChineseTitleClickTest, TextColumnsSortInTheOrderOfLists) {
    // Fourteen names mixing Han, Latin, digits and a full-width sign, with 张 and 北 each present
    // twice, so equal names can be checked for insertion order.
    const QStringList names = {"张", "阿",    "Zebra", "北",  "重庆", "长沙",   "7-11便利店",
                               "北", "apple", "3号店", "Bob", "张",   "10号店", "＃1"};
    const auto insert = DM1.ADOConnection1.prepare(
        QStringLiteral("insert into 应收款 (编号,分店,日期,商家,金额,说明) values (?,?,'2026-03-01',?,?,?)"));
    // Row i gets 编号 i+1 and the same name as branch, merchant and description, so any of the three
    // text columns can be sorted.
    for (int i = 0; i < names.size(); ++i)
        insert->run({i + 1, names[i], names[i], i, names[i]});
    // All rows share one date, so the order by adds no order of its own; only the clicks decide
    // the order checked.
    open(QStringLiteral("select * from 应收款 order by 日期"));
    grid.show();
    for (int click = 0; click < GetParam().clicks; ++click)
        clickTitle(GetParam().column, plain);

    // One click sorts ascending and two reverse it; the cases use only 1 or 2.
    const Qt::SortOrder order = GetParam().clicks == 1 ? Qt::AscendingOrder : Qt::DescendingOrder;
    const QString field = grid.columns()[GetParam().column].field;
    ASSERT_EQ(DM1.ADOQuery8.sortKeys(), (QList<SortKey>{{field, order}}));
    QStringList shown;
    QList<int> numbers;
    for (int row = 0; row < DM1.ADOQuery8.rowCount(); ++row) {
        shown << DM1.ADOQuery8.text(row, field);
        numbers << DM1.ADOQuery8.value(row, QStringLiteral("编号")).toInt();
    }
    // The grid must match store::sortedChinese, the order the lists use, whichever engine holds
    // the ledger.
    EXPECT_EQ(shown, store::sortedChinese(names, order));
    for (int row = 1; row < shown.size(); ++row) {
        // Among equal names the lower 编号, the earlier insert, must come first in both directions.
        if (shown[row] == shown[row - 1]) {
            EXPECT_LT(numbers[row - 1], numbers[row]) << shown[row].toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Columns, ChineseTitleClickTest,
    testing::Values(ChineseClickCase{"merchant_ascending", 2, 1}, ChineseClickCase{"merchant_descending", 2, 2},
                    ChineseClickCase{"branch_ascending", 1, 1}, ChineseClickCase{"description_descending", 4, 2}),
    [](const testing::TestParamInfo<ChineseClickCase>& info) { return std::string(info.param.name); });

TEST_F(DataGridTest, GridWithoutSortingIgnoresTitleClicks) {
    testing_support::addReceivables(5);
    open();
    grid.setSortingEnabled(false);
    grid.show();
    clickTitle(3, plain);
    // With sorting off a header click sets no sort key at all.
    EXPECT_TRUE(DM1.ADOQuery8.sortKeys().isEmpty());
}

TEST_F(DataGridTest, DeletingTheCurrentRowMovesToTheNextAndUpdatesTheFooter) {
    testing_support::addReceivables(10);
    open(QStringLiteral("select * from 应收款 order by 日期"));
    grid.setCurrentRow(4);
    grid.deleteCurrentRow();

    // Ten rows total 2.5 + 45 = 47.5; removing 第4笔 with its 4.25 leaves 43.25 over nine rows.
    EXPECT_EQ(footer(), (QStringList{"合计条数", "9", "合计金额", "43.25", ""}));
    // The current index stays 4, which now holds the row that followed the deleted one.
    EXPECT_EQ(grid.currentRow(), 4);
    EXPECT_EQ(grid.currentText(QStringLiteral("说明")), QStringLiteral("第5笔"));
    // The row is gone from the table, not only from the grid.
    EXPECT_EQ(column(QStringLiteral("select count(*) from 应收款 where 说明='第4笔'")), QStringList{"0"});

    DM1.ADOQuery8.close();
    // Deleting on a closed query throws DbError rather than doing nothing.
    EXPECT_THROW(grid.deleteCurrentRow(), store::DbError);
}

// What another seat did, read into an open grid: the user stays on their row and column with the rows around it
// where they were, the row followed when rows come or go above it, its line kept when the row itself went.
struct RefreshCase {
    const char* name;
    const char* change;
    bool sortedByTitle;
    int row;
    int topRow;
    const char* description;
    const char* rowCount;
};

class GridRefresh : public DataGridTest, public testing::WithParamInterface<RefreshCase> {};

TEST_P(GridRefresh, KeepsTheUsersRowAndPlace) {
    testing_support::addReceivables(300);
    open(QStringLiteral("select * from 应收款 order by 日期"));
    grid.show();
    // sortBy gives the same order as the statement's order by but through title sort keys, so a
    // refresh of either kind of ordering is covered.
    if (GetParam().sortedByTitle)
        DM1.ADOQuery8.sortBy({{QStringLiteral("日期"), Qt::AscendingOrder}});
    QTableView* view = grid.view();
    // Current cell at row 145, column 2, with row 140 at the top: five rows above it whose place
    // the refresh must keep.
    view->setCurrentIndex(view->model()->index(145, 2));
    view->scrollTo(view->model()->index(140, 0), QAbstractItemView::PositionAtTop);
    ASSERT_EQ(view->rowAt(0), 140);

    // The change goes through testing_support::execute, outside ADOQuery8, so the query sees it
    // only on refresh.
    testing_support::execute(QString::fromUtf8(GetParam().change));
    DM1.ADOQuery8.refresh();

    EXPECT_EQ(grid.currentRow(), GetParam().row);
    EXPECT_EQ(view->currentIndex().column(), 2);
    EXPECT_EQ(grid.currentText(QStringLiteral("说明")), QString::fromUtf8(GetParam().description));
    EXPECT_EQ(view->rowAt(0), GetParam().topRow);
    EXPECT_EQ(grid.footerText(1), QString::fromUtf8(GetParam().rowCount));
}

// Two rows dated earlier sort above and move the current row from 145 to 147 and the top from 140
// to 142; removing 第3笔 moves both up one; removing the current row keeps index 145 and top 140,
// now on 第146笔; a row dated later changes neither.
INSTANTIATE_TEST_SUITE_P(
    DataGridTest, GridRefresh,
    testing::Values(
        RefreshCase{"rows_added_above",
                    "insert into 应收款 (分店,日期,商家,金额,说明) values "
                    "('总店','2024-12-30','甲',1,'新1'),('总店','2024-12-31','甲',1,'新2')",
                    false, 147, 142, "第145笔", "302"},
        RefreshCase{"rows_added_above_sorted_by_title",
                    "insert into 应收款 (分店,日期,商家,金额,说明) values ('总店','2024-12-31','甲',1,'新')", true, 146,
                    141, "第145笔", "301"},
        RefreshCase{"row_removed_above", "delete from 应收款 where 说明='第3笔'", false, 144, 139, "第145笔", "299"},
        RefreshCase{"the_row_itself_removed", "delete from 应收款 where 说明='第145笔'", false, 145, 140, "第146笔",
                    "299"},
        RefreshCase{"rows_added_below",
                    "insert into 应收款 (分店,日期,商家,金额,说明) values "
                    "('总店','2026-12-31','甲',1,'新')",
                    false, 145, 140, "第145笔", "301"}),
    [](const testing::TestParamInfo<RefreshCase>& info) { return std::string(info.param.name); });

TEST_F(DataGridTest, FindDialogMakesTheNextMatchCurrentAndSaysWhenThereIsNone) {
    testing_support::addReceivables(20);
    open(QStringLiteral("select * from 应收款 order by 日期"));
    grid.show();
    // Builds a script that the scripted dialogs run on the modal find dialog; the column combo's
    // index is the grid column plus one.
    auto search = [](const QString& text, int column) {
        return [text, column](QDialog& dialog) {
            auto& find = static_cast<ui::GridFindDialog&>(dialog);
            find.findText()->setText(text);
            find.column()->setCurrentIndex(column + 1);
            find.findChild<QPushButton*>(QStringLiteral("findNextButton"))->click();
        };
    };
    dialogs->onModal(QStringLiteral("GridFindDialog"), search(QStringLiteral("第1"), 4));
    // Ctrl+F in the view opens the find dialog modally, and the script registered above answers
    // it.
    QTest::keyClick(grid.view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(dialogs->modalWindows, QStringList{"GridFindDialog"});
    EXPECT_EQ(grid.currentText(QStringLiteral("说明")), QStringLiteral("第1笔"));

    dialogs->onModal(QStringLiteral("GridFindDialog"), search(QStringLiteral("第1"), 4));
    // The search goes on past the current 第1笔; 第2笔 to 第9笔 lack 第1, so 第10笔 becomes current.
    grid.find();
    EXPECT_EQ(grid.currentText(QStringLiteral("说明")), QStringLiteral("第10笔"));

    dialogs->onModal(QStringLiteral("GridFindDialog"), search(QStringLiteral("第1"), 2));
    // No merchant contains 第1, so only the message shows and the current row stays where it was.
    grid.find();
    const testing_support::Shown shown = dialogs->only();
    EXPECT_EQ(shown.text, QStringLiteral("找不到“第1”。"));
    EXPECT_EQ(shown.caption, QStringLiteral("查找"));
    EXPECT_EQ(grid.currentText(QStringLiteral("说明")), QStringLiteral("第10笔"));
}

TEST_F(DataGridTest, ToolTipShowsClippedCellTextOtherwiseTheHint) {
    testing_support::addReceivables(3);
    DM1.ADOall.setSql(
        Statement("update 应收款 set 说明='{remark}' where 说明='第0笔'").text("remark", QString(60, QChar(u'长'))));
    DM1.ADOall.execSql();
    open(QStringLiteral("select * from 应收款 order by 日期"));
    grid.setHint(QStringLiteral("单击列头可实现排序"));
    grid.show();
    // Waiting for exposure gives the view real geometry, which visualRect needs.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTableView* view = grid.view();
    auto tipAt = [view](int row, int column) {
        const QPoint at = view->visualRect(view->model()->index(row, column)).center();
        QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        // A ToolTip help event at the cell centre is sent straight to the viewport, as hovering
        // would.
        QApplication::sendEvent(view->viewport(), &event);
        return QToolTip::text();
    };
    EXPECT_EQ(tipAt(0, 4), QString(60, QChar(u'长')));
    // Row 1's short text fits its cell, so the grid's hint shows instead.
    EXPECT_EQ(tipAt(1, 4), QStringLiteral("单击列头可实现排序"));
}

} // namespace

namespace {

class WideFigureTest : public DataGridTest, public testing::WithParamInterface<int> {};

// A total of five billion in a column designed for 80 of 675 pixels: the figure must show whole, in the
// footer and in the cells, at any grid width; what does not fit scrolls.
TEST_P(WideFigureTest, FooterAndCellFiguresAreNeverCut) {
    const Statement insert(
        "insert into 应收款 (分店,日期,商家,金额,说明) values ('总店','2026-01-05','商家',{amount},'')");
    // The amounts total 5005350000 + 978 − 1234567890.1234 = 3770783087.8766, far wider than the
    // amount column's design share.
    for (const char* amount : {"5005350000", "978", "-1234567890.1234"}) {
        DM1.ADOall.setSql(Statement(insert).number("amount", amount));
        DM1.ADOall.execSql();
    }
    open();
    grid.resize(GetParam(), 300);
    grid.show();
    ASSERT_EQ(grid.footerText(3), QStringLiteral("3770783087.8766"));

    const QHeaderView* header = grid.view()->horizontalHeader();
    const QFontMetrics metrics = grid.view()->fontMetrics();
    int total = 0;
    int least = 0;
    for (int c = 0; c < grid.columns().size(); ++c) {
        // Each section must hold its footer text plus 8 pixels; least sums these minimal widths.
        const int needed = metrics.horizontalAdvance(grid.footerText(c)) + 8;
        EXPECT_GE(header->sectionSize(c), needed) << "footer of column " << c;
        total += header->sectionSize(c);
        least += needed;
    }
    // Every amount cell, the ten-digit ones included, must also fit its section with the same
    // 8-pixel margin.
    for (int row = 0; row < 3; ++row) {
        const QString cell = grid.view()->model()->index(row, 3).data().toString();
        EXPECT_GE(header->sectionSize(3), metrics.horizontalAdvance(cell) + 8) << cell.toStdString();
    }
    const int available = grid.view()->viewport()->width();
    // With more than 40 pixels to spare the columns must fill the viewport exactly; otherwise they
    // cannot, and the horizontal scroll bar must have range.
    if (least + 40 < available)
        EXPECT_EQ(total, available) << "the columns still fill the grid";
    else
        EXPECT_GT(grid.view()->horizontalScrollBar()->maximum(), 0) << "what does not fit scrolls";
}

// A wide, a middling and a very narrow grid, each checked against the same rules.
INSTANTIATE_TEST_SUITE_P(GridWidths, WideFigureTest, testing::Values(900, 500, 200));

} // namespace
