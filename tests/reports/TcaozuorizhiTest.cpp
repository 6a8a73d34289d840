/*
 * Exercises the operation-log window against a log written through the program's own logging path.
 * SetUp writes three logged inserts under two operators, then rewrites each row's local time so
 * that its day matches its serial, and opens the window. The tests set the filter widgets and
 * click its buttons. They then read back the grid rows and footer, the before and after boxes, the
 * exported file and the dialogs the fixture records. Because the times were rewritten after
 * writing, the log's chain no longer checks out, so the last test rebuilds a fresh log to see the
 * check pass.
 */
#include "TestSupport.h"

#include "access/CurrentOperator.h"
#include "reports/Tcaozuorizhi.h"
#include "store/OperationLog.h"
#include "store/TDM1.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using store::DM1;
using store::Statement;

namespace {

// A log written by two operators on two days; the clock of the rows is the computer's, so the days are set
// afterwards, which leaves the chain broken: the check is tested on a log of its own below.
class TcaozuorizhiTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        write("张三", "应收款录账", "应收款",
              "insert into 应收款 ([日期],[商家],[金额]) values ('2026-03-01','甲公司',1)");
        write("张三", "日常收支", "日常支出记录",
              "insert into 日常支出记录 ([ID],[日期],[支出金额]) values (1,'2026-03-02',2)");
        write("李四", "应收款录账", "应收款",
              "insert into 应收款 ([日期],[商家],[金额]) values ('2026-03-02','乙公司',3)");
        // Joining the serial gives row 1 day 01, row 2 day 02 and row 3 day 03, all at the same
        // hour; this only holds while serials stay below 10. The date filter works on these times,
        // not on the dates inside the statements, so day 2 matches serial 2 alone, though the
        // third insert also names day 2.
        testing_support::execute("update 操作日志 set 本地时间='2026-03-0' || 序号 || ' 10:00:00'");
        // Editing rows after they were written breaks the chain, so the fixture is told; the check
        // test clears this once it has rebuilt the log through write().
        logTampered = true;
        window = std::make_unique<reports::Tcaozuorizhi>();
        // FormShow loads the grid with the unfiltered log; the first test calls it again before
        // each case.
        window->FormShow();
    }
    void TearDown() override {
        // The window goes first, before the logged operator is cleared and the base fixture tears
        // down.
        window.reset();
        store::setLoggedOperator({});
        ProgramFolderTest::TearDown();
    }
    static void write(const char* who, const char* operation, const char* table, const char* sql) {
        store::setLoggedOperator(QString::fromUtf8(who));
        // The operation object stays alive until the statement below has run, so the log row
        // carries this operation name and the operator set just above.
        const store::LoggedOperation logged(QString::fromUtf8(operation));
        // Each insert written this way adds one serial-numbered log row, giving serials 1, 2 and 3
        // in SetUp.
        store::writeLogged(DM1.ADOConnection1, Statement(QString::fromUtf8(sql)).inserts(QString::fromUtf8(table)));
    }
    // 序号|操作员|操作|商家 of the rows the grid shows, and its footer count.
    QStringList shown() const {
        QStringList rows;
        for (int row = 0; row < window->rows().rowCount(); ++row)
            rows << QStringList{window->rows().text(row, QStringLiteral("序号")),
                                window->rows().text(row, QStringLiteral("操作员")),
                                window->rows().text(row, QStringLiteral("操作")),
                                window->rows().text(row, QStringLiteral("商家"))}
                        .join(u'|');
        // Footer column 1 holds the count of listed rows; the prefix keeps it apart from data rows
        // in a single list comparison.
        rows << QStringLiteral("合计 ") + window->DBGridEh1->footerText(1);
        return rows;
    }

    std::unique_ptr<reports::Tcaozuorizhi> window;
};

TEST_F(TcaozuorizhiTest, FiltersByDatesOperatorOperationAndMerchant) {
    // Newest first, serials 3, 2, 1; the daily-expense insert writes no merchant, so that cell is
    // empty.
    EXPECT_EQ(shown(),
              (QStringList{"3|李四|应收款录账|乙公司", "2|张三|日常收支|", "1|张三|应收款录账|甲公司", "合计 3"}));

    struct Case {
        const char* name;
        std::function<void()> choose;
        QStringList expected;
    };
    const Case cases[] = {
        {"dates",
         [&] {
             // Unticking the box makes the pickers count; with both on day 2, only serial 2
             // remains, per the times rewritten in SetUp.
             window->CheckBox1->setChecked(false);
             window->DateTimePicker1->setDate(QDate(2026, 3, 2));
             window->DateTimePicker2->setDate(QDate(2026, 3, 2));
         },
         {"2|张三|日常收支|", "合计 1"}},
        {"operator",
         [&] { window->ComboBox1->setEditText(QStringLiteral("张三")); },
         {"2|张三|日常收支|", "1|张三|应收款录账|甲公司", "合计 2"}},
        {"operation",
         [&] { window->ComboBox2->setEditText(QStringLiteral("应收款录账")); },
         {"3|李四|应收款录账|乙公司", "1|张三|应收款录账|甲公司", "合计 2"}},
        {"merchant",
         [&] { window->ComboBox3->setEditText(QStringLiteral("甲公司")); },
         {"1|张三|应收款录账|甲公司", "合计 1"}},
        {"all together",
         [&] {
             window->DateTimePicker1->setDate(QDate(2026, 3, 1));
             window->DateTimePicker2->setDate(QDate(2026, 3, 1));
             // The box is unticked after the dates are set here; the query reads every widget only
             // on the click, so the order does not matter.
             window->CheckBox1->setChecked(false);
             window->ComboBox1->setEditText(QStringLiteral("张三"));
             window->ComboBox2->setEditText(QStringLiteral("应收款录账"));
         },
         {"1|张三|应收款录账|甲公司", "合计 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // FormShow puts every filter back before each case; otherwise the day-2 range of the first
        // case would still cut the operator case down to one row.
        window->FormShow();
        c.choose();
        window->BitBtn1->click();
        EXPECT_EQ(shown(), c.expected);
    }
    // The operator and operation lists offer what the log holds.
    window->ComboBox1->showPopup();
    window->ComboBox1->hidePopup();
    QStringList operators;
    for (int i = 0; i < window->ComboBox1->count(); ++i)
        operators << window->ComboBox1->itemText(i);
    EXPECT_EQ(operators, (QStringList{"全部", "李四", "张三"}));
}

// At its first size, with the program's face, no short column is cut; a row's change stands whole below the grid.
TEST_F(TcaozuorizhiTest, ShortColumnsShowWholeAndTheChosenRowsChangeBelow) {
    // Holds the program's font for this test, so widths are measured with the face the program
    // uses.
    const testing_support::ProgramFont font;
    reports::Tcaozuorizhi log;
    // A second window, shown and given one event pass so its columns are laid out before widths
    // are read.
    log.show();
    QApplication::processEvents();
    const QTableView& view = *log.DBGridEh1->view();
    const QFontMetrics cells = view.fontMetrics();
    const QFontMetrics titles = view.horizontalHeader()->fontMetrics();
    for (int column = 0; column < log.DBGridEh1->columns().size(); ++column) {
        const QString title = log.DBGridEh1->columns()[column].shownTitle();
        // These two columns hold whole statements and are excused; their text is checked in the
        // boxes below the grid instead.
        if (title == u"改前" || title == u"改后")
            continue;
        const int width = view.columnWidth(column);
        // A title needs its advance plus 16 pixels, and each cell its advance plus 8.
        EXPECT_GE(width, titles.horizontalAdvance(title) + 16) << title.toStdString();
        for (int row = 0; row < view.model()->rowCount(); ++row) {
            const QString text = view.model()->index(row, column).data().toString();
            EXPECT_GE(width, cells.horizontalAdvance(text) + 8) << title.toStdString() << ": " << text.toStdString();
        }
    }

    // Rows are chosen out of order so the boxes are seen to follow the current row rather than
    // stay on the first.
    for (int row : {1, 0, 2}) {
        log.DBGridEh1->setCurrentRow(row);
        EXPECT_EQ(log.beforeText->toPlainText(), log.rows().text(row, QStringLiteral("改前"))) << row;
        EXPECT_EQ(log.afterText->toPlainText(), log.rows().text(row, QStringLiteral("改后"))) << row;
    }
    // The loop ends on row 2, the oldest, which is the first insert and names the first merchant.
    EXPECT_TRUE(log.afterText->toPlainText().contains(QStringLiteral("甲公司"))) << "the first row written";
    log.ComboBox3->setEditText(QStringLiteral("无此商家"));
    // A merchant that no row has empties the grid, and the after box must clear rather than keep
    // the last row's text.
    log.BitBtn1->click();
    EXPECT_TRUE(log.afterText->toPlainText().isEmpty()) << "no row, no change";
    // It goes while still shown: its grid no longer reads the list it owned.
}

TEST_F(TcaozuorizhiTest, ExportsTheListedRows) {
    window->ComboBox1->setEditText(QStringLiteral("张三"));
    window->BitBtn1->click();
    // Queues the answer for the next save dialog, the base name with filter index 2, which yields
    // the .csv file read below.
    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("日志")), 2});
    window->BitBtn4->click();
    QFile file(path(QStringLiteral("日志.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("日常收支"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("甲公司"))) << text.toStdString();
    // The other operator's row was filtered out before export, so only the listed rows are
    // written.
    EXPECT_FALSE(text.contains(QStringLiteral("乙公司"))) << text.toStdString();
    EXPECT_EQ(dialogs->only().text, QStringLiteral("导出数据成功！"));
}

// 校验 tells the row count of a sound chain, and the first broken row of a tampered one.
TEST_F(TcaozuorizhiTest, TheCheckNamesTheFirstBrokenRow) {
    window->BitBtn2->click();
    EXPECT_EQ(dialogs->only().caption, QStringLiteral("校验"));
    EXPECT_EQ(dialogs->only().icon, ui::Icon::Error);
    // Every row's time was rewritten, so the chain breaks at the very first row.
    EXPECT_TRUE(dialogs->only().text.contains(QStringLiteral("从第 1 条起"))) << dialogs->only().text.toStdString();

    dialogs->clear();
    testing_support::execute("delete from 操作日志");
    // Emptying the log and resetting the chain head lets the next write start a fresh chain.
    testing_support::execute("update 操作日志链头 set 序号=0, 哈希=''");
    write("张三", "应收款录账", "应收款", "insert into 应收款 ([日期],[商家],[金额]) values ('2026-03-03','丙公司',1)");
    window->BitBtn2->click();
    EXPECT_EQ(dialogs->only().icon, ui::Icon::Information);
    EXPECT_EQ(dialogs->only().text, QStringLiteral("操作日志校验通过：共 1 条记录，都与本程序写下的一致。"));
    // The log checks out again, so the fixture no longer has to treat it as tampered.
    logTampered = false;
}

} // namespace
