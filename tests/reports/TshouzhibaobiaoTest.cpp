/*
 * Tests the daily income and expenditure report. It lists cash-book bookings with filters on
 * description, person, branch, account, kind and dates, and sorts by column. The administrator can
 * delete a booking together with its journal row after three confirmations, and the list can be
 * printed and exported. SetUp writes four bookings through a shared helper, one of them zero and
 * one on the fixture's current day, then shows the window as the administrator. Tests read the
 * list by booking number from the query behind the grid and compare it, the footer, widget texts,
 * recorded dialogs, PDF text and the exported file.
 */
#include "CashBookRows.h"
#include "PdfText.h"
#include "TestSupport.h"

#include "access/CurrentOperator.h"
#include "output/ReportPreview.h"
#include "reports/Tshouzhibaobiao.h"
#include "store/TDM1.h"
#include "ui/DataGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>

namespace {

using reports_testing::writeBooking;
using store::DM1;
using testing_support::Shown;

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The three confirmations a deletion asks, matched in order by the deletion test.
const char* const questions[] = {
    "确实删除日常收入支出历史记录？该操作不可恢复(只有系统管理员可以进行此操作)！",
    "再次核对：确实删除日常收入支出历史记录？该操作不可恢复(只有系统管理员可以进行此操作)！",
    "第三次核对：确实删除日常收入支出历史记录？该操作不可恢复(只有系统管理员可以进行此操作)！",
};

class TshouzhibaobiaoTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Deleting is allowed only to the administrator; the refusal test switches to another
        // operator.
        operators::setCurrentOperator({operators::administratorName, QString()});
        // Amounts -25.5, 100, 0 and -7 total 67.50. The zero booking shows that both kind filters
        // include it, and booking 4 falls on the fixture's current day.
        writeBooking(1, "总店", "现金账户", "-25.5", "李四", "房租", "2026-02-01", "10:00:00");
        writeBooking(2, "城东店", "银行", "100", "张三", "货款", "2026-01-15", "09:00:00");
        writeBooking(3, "总店", "现金账户", "0", "李四", "调整", "2026-01-20", "11:00:00");
        writeBooking(4, "总店", "银行", "-7", "张三", "房租", "2026-03-04", "08:00:00");
        window = std::make_unique<reports::Tshouzhibaobiao>();
        window->show();
    }
    void TearDown() override {
        window.reset();
        operators::setCurrentOperator({});
        ProgramFolderTest::TearDown();
    }

    static QStringList items(const QComboBox* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }
    // The listed bookings by number, in the grid's order.
    QStringList listed() const {
        QStringList ids;
        // Reads the query behind the grid, so the order seen is the one the grid shows, sorting
        // included.
        for (int row = 0; row < DM1.ADOQuery15.rowCount(); ++row)
            ids << DM1.ADOQuery15.text(row, QStringLiteral("ID"));
        return ids;
    }
    QStringList footer() const {
        QStringList texts;
        for (int column = 0; column < window->DBGridEh2->columns().size(); ++column)
            texts << window->DBGridEh2->footerText(column);
        return texts;
    }

    std::unique_ptr<reports::Tshouzhibaobiao> window;
};

TEST_F(TshouzhibaobiaoTest, ShowingListsTheWholeCashBookByPersonAndDateWithCountAndTotal) {
    EXPECT_EQ(window->objectName(), QStringLiteral("Tshouzhibaobiao"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("日常收入/支出报表"));
    EXPECT_EQ(window->Label4->text(), QStringLiteral("注意：正数代表收入，负数代表支出！"));
    EXPECT_EQ(window->Label4->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(items(window->ComboBox1).first(), QStringLiteral("查询全部"));
    // Three distinct descriptions, as two bookings share one.
    EXPECT_EQ(items(window->ComboBox1).mid(1).size(), 3) << "房租, 货款, 调整";
    EXPECT_TRUE(items(window->ComboBox2).contains(QStringLiteral("张三")));
    // The all item plus two branches; the account list likewise holds the all item and two
    // accounts.
    EXPECT_EQ(items(window->ComboBox3).size(), 3);
    EXPECT_EQ(items(window->ComboBox4).size(), 3);
    for (const QComboBox* list : {window->ComboBox1, window->ComboBox2, window->ComboBox3, window->ComboBox4})
        EXPECT_EQ(list->currentText(), QStringLiteral("查询全部"));
    // Kind index 0 lists income and expenditure together.
    EXPECT_EQ(window->kindIndex(), 0);
    EXPECT_TRUE(window->CheckBox1->isChecked());
    EXPECT_EQ(window->DateTimePicker1->date(), QDate(2026, 3, 4));

    EXPECT_EQ(listed(), (QStringList{"2", "4", "3", "1"})) << "张三 before 李四, each by date";
    // 100 - 25.5 + 0 - 7 gives 67.50 under the amount column, and the count of 4 sits two columns
    // further on.
    EXPECT_EQ(footer(), (QStringList{"", "总金额", "67.50", "", "合计笔数", "4", "", ""}));
    QStringList titles;
    for (const ui::GridColumn& column : window->DBGridEh2->columns())
        titles << column.shownTitle();
    EXPECT_EQ(titles, (QStringList{"日期", "时间", "收入/支出金额", "提款人/交款人", "经手人", "支出/收入说明", "分店",
                                   "银行账户"}));
    EXPECT_TRUE(window->DBGridEh2->isSortingEnabled());
    EXPECT_EQ(window->DBGridEh2->hint(), QStringLiteral("单击列头可实现排序"));
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("全部日期"));
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("全部日期"));

    window->DBGridEh2->clickTitle(2);
    // Ascending by amount: -25.5, -7, 0, 100.
    EXPECT_EQ(listed(), (QStringList{"1", "4", "3", "2"})) << "sorted by amount";
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
}

struct QueryCase {
    const char* name;
    std::function<void(reports::Tshouzhibaobiao&)> set;
    QStringList ids;
};

TEST_F(TshouzhibaobiaoTest, QueryAppliesEveryFilterExceptTheTextQueryAll) {
    const QueryCase cases[] = {
        {"income includes 0", [](auto& w) { w.setKindIndex(1); }, {"2", "3"}},
        {"expenditure includes 0", [](auto& w) { w.setKindIndex(2); }, {"4", "3", "1"}},
        {"person chosen", [](auto& w) { w.ComboBox2->setEditText(QStringLiteral("李四")); }, {"3", "1"}},
        {"description typed with blanks",
         [](auto& w) { w.ComboBox1->setEditText(QStringLiteral("  房租 ")); },
         {"4", "1"}},
        {"查询全部 typed removes the filter",
         [](auto& w) { w.ComboBox3->setEditText(QStringLiteral("查询全部")); },
         {"2", "4", "3", "1"}},
        {"account with blanks is a value, matched without them",
         [](auto& w) { w.ComboBox4->setEditText(QStringLiteral(" 银行 ")); },
         {"2", "4"}},
        {"branch and kind",
         [](auto& w) {
             // The three bookings of this branch are all expenditure or zero, so the kind leaves
             // them all.
             w.ComboBox3->setEditText(QStringLiteral("总店"));
             w.setKindIndex(2);
         },
         {"4", "3", "1"}},
        {"dates, both ends included",
         [](auto& w) {
             w.CheckBox1->setChecked(false);
             // From the zero booking's day to booking 1's day; both are listed.
             w.DateTimePicker1->setDate(QDate(2026, 1, 20));
             w.DateTimePicker2->setDate(QDate(2026, 2, 1));
         },
         {"3", "1"}},
        {"a quote is a value like any other", [](auto& w) { w.ComboBox2->setEditText(QStringLiteral("O'Brien")); }, {}},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        window->hide();
        // Reshowing puts every filter back before the next case.
        window->show();
        c.set(*window);
        window->BitBtn1->click();
        EXPECT_EQ(listed(), c.ids);
    }
    // The quote stays in the box as typed.
    EXPECT_EQ(window->ComboBox2->currentText(), QStringLiteral("O'Brien"));
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
}

TEST_F(TshouzhibaobiaoTest, QueryTrimsPersonAndDescriptionInPlaceAndShowAllKeepsTheFilters) {
    window->ComboBox1->setEditText(QStringLiteral(" 房租  "));
    window->ComboBox2->setEditText(QStringLiteral(" 张三"));
    window->ComboBox4->setEditText(QStringLiteral(" 银行 "));
    // Enter in the person box runs the query.
    QTest::keyClick(window->ComboBox2->lineEdit(), Qt::Key_Return);
    // Only booking 4 matches the trimmed description, person and account together.
    EXPECT_EQ(listed(), QStringList{"4"});
    EXPECT_EQ(window->ComboBox1->currentText(), QStringLiteral("房租"));
    EXPECT_EQ(window->ComboBox2->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(window->ComboBox4->currentText(), QStringLiteral(" 银行 ")) << "the account is not trimmed in its box";
    // With every date listed the printed range is still the pickers', written short.
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("2026-3-4"));
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("2026-3-4"));

    // Show-all lists everything and resets the printed range but keeps the filter boxes, so the
    // next query narrows again.
    window->BitBtn3->click();
    EXPECT_EQ(listed().size(), 4);
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("全部日期"));
    EXPECT_EQ(window->ComboBox1->currentText(), QStringLiteral("房租"));
    window->BitBtn1->click();
    EXPECT_EQ(listed(), QStringList{"4"});
}

TEST_F(TshouzhibaobiaoTest, TheAdministratorDeletesABookingWithItsJournalRow) {
    window->DBGridEh2->setCurrentRow(3); // booking 1, -25.5
    dialogs->answer({true, true, true});
    window->BitBtn6->click();
    ASSERT_EQ(dialogs->shown.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dialogs->shown[i].text, utf8(questions[i]));
        EXPECT_EQ(dialogs->shown[i].caption, QStringLiteral("提示"));
        EXPECT_EQ(dialogs->shown[i].kind, Shown::Kind::Ask);
    }
    EXPECT_EQ(dialogs->shown[3].text, QStringLiteral("日常收入支出历史记录删除完毕！"));
    EXPECT_EQ(dialogs->shown[3].icon, ui::Icon::Information);
    EXPECT_EQ(listed(), (QStringList{"2", "4", "3"}));
    // With -25.5 gone, the total is 100 - 7 + 0 = 93.00 and the count is 3.
    EXPECT_EQ(footer().mid(2, 4), (QStringList{"93.00", "", "合计笔数", "3"}));
    // Booking 1's journal row goes with it; the rows left carry the numbers of the remaining
    // bookings.
    EXPECT_EQ(column("select 编号 from 应收款还款记录 order by rowid"), (QStringList{"2", "3", "4"}));

    // The grid's menu item does the same.
    EXPECT_EQ(window->N1->text(), QStringLiteral("删除记录"));
    window->DBGridEh2->setCurrentRow(0);
    dialogs->clear();
    // Yes, yes, then no: the third question ends it.
    dialogs->answer({true, true, false});
    window->N1->trigger();
    EXPECT_EQ(dialogs->shown.size(), 3) << "cancelled at the third question";
    EXPECT_EQ(listed().size(), 3);
    EXPECT_EQ(column("select count(*) from 应收款还款记录"), QStringList{"3"});
}

TEST_F(TshouzhibaobiaoTest, AnyoneElseIsRefusedWithoutQuestionsAndAnEmptyListHasNothingToDelete) {
    operators::setCurrentOperator({QStringLiteral("王五"), QString()});
    // One refusal and no question.
    window->BitBtn6->click();
    const Shown shown = dialogs->only();
    EXPECT_EQ(shown.text, QStringLiteral("对不起，只有系统管理员有删除的权限！"));
    EXPECT_EQ(shown.caption, QStringLiteral("提示"));
    EXPECT_EQ(shown.icon, ui::Icon::Error);

    operators::setCurrentOperator({operators::administratorName, QString()});
    window->ComboBox2->setEditText(QStringLiteral("无此人"));
    window->BitBtn1->click();
    dialogs->clear();
    // With no rows the button does nothing, not even ask.
    window->BitBtn6->click();
    EXPECT_TRUE(dialogs->shown.isEmpty());
    // All four bookings remain.
    EXPECT_EQ(column("select count(*) from 日常支出记录"), QStringList{"4"});
}

TEST_F(TshouzhibaobiaoTest, PrintsTheListWithTheRangeOfTheLastQueryAndExportsIt) {
    // Each print opens the preview modally, which saves a PDF under the given name; its text is
    // read back.
    auto printToPdf = [&](const QString& name) {
        dialogs->onModal(QStringLiteral("reportPreview"),
                         [](QDialog& preview) { static_cast<output::ReportPreview&>(preview).saveAsPdf(); });
        dialogs->nextFile(ui::FileDialogResult{path(name), 1});
        window->BitBtn5->click();
        return testing_support::pdfText(path(name + ".pdf"));
    };
    const QString all = printToPdf(QStringLiteral("all"));
    // The second print lists income only, from the start picker's day on, so bookings 2 and 3 give
    // 100.00.
    window->CheckBox1->setChecked(false);
    window->DateTimePicker1->setDate(QDate(2026, 1, 1));
    window->setKindIndex(1);
    window->BitBtn1->click();
    const QString income = printToPdf(QStringLiteral("income"));

    EXPECT_EQ(window->Edit7->text(), QStringLiteral("日常收入/支出报表")) << "no store name: the title alone";
    for (const QString& expected :
         {QStringLiteral("日常收入/支出报表"), QStringLiteral("开始日期： 全部日期 结束日期： 全部日期"),
          QStringLiteral("合计： 67.50"), QStringLiteral("打印日期： 2026-3-4 09:30:00")})
        EXPECT_TRUE(all.contains(expected)) << expected.toStdString() << " in " << all.toStdString();
    // Every printed date short, as the shop writes it.
    for (const QString& expected :
         {QStringLiteral("开始日期： 2026-1-1 结束日期： 2026-3-4"), QStringLiteral("合计： 100.00")})
        EXPECT_TRUE(income.contains(expected)) << expected.toStdString() << " in " << income.toStdString();
    // No date is printed with a zero-padded month.
    for (const QString& printed : {all, income})
        EXPECT_FALSE(printed.contains(QStringLiteral("2026-0"))) << printed.toStdString();

    dialogs->clear();
    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("日常收入支出报表")), 2});
    window->BitBtn4->click();
    EXPECT_EQ(dialogs->fileRequests.first().directory, QStringLiteral("日常收入支出报表"));
    // The window offers file type 5 first; the answer picks type 2, which writes the CSV read
    // below.
    EXPECT_EQ(dialogs->fileRequests.first().filterIndex, 5);
    QFile file(path(QStringLiteral("日常收入支出报表.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(csv.contains(QStringLiteral("收入/支出金额")));
    EXPECT_TRUE(csv.contains(QStringLiteral("货款")));
    EXPECT_EQ(dialogs->only().text, QStringLiteral("导出数据成功！"));
}

} // namespace
