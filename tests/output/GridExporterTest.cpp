/*
 * Drives GridExporter.run end to end against a five-column grid over two ledger rows. The test
 * dialogs object returns queued file choices and answers in order and records each message shown.
 * Each test queues a choice with choose or nextFile, calls run, then checks the dialog request,
 * the messages and the file read back from the test folder. The cases cover sorting, cancelling,
 * overwrite confirmation, failed writes, the XLS row limit, a stopped long export and another seat
 * committing during an export.
 */
#include "output/GridExporter.h"
#include "ExportFileReaders.h"
#include "LedgerRows.h"
#include "TestSupport.h"
#include "store/TDM1.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using store::DM1;
using store::Statement;
using testing_support::Shown;
using ui::Footer;

namespace {

class GridExporterTest : public testing_support::ProgramFolderTest {
protected:
    // Two rows with different branches, merchants and amounts, so both the sort and the footer sum
    // show in the output; the second row has an empty remark.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        const Statement insert("insert into 应收款 (分店,日期,商家,金额,说明) values ('{branch}','{date}','{merchant}',"
                               "{amount},'{remark}')");
        DM1.ADOall.setSql(Statement(insert)
                              .text("branch", "总店")
                              .date("date", QDate(2026, 3, 4))
                              .text("merchant", "商家甲")
                              .number("amount", "300")
                              .text("remark", "首笔"));
        DM1.ADOall.execSql();
        DM1.ADOall.setSql(Statement(insert)
                              .text("branch", "分店一")
                              .date("date", QDate(2026, 3, 5))
                              .text("merchant", "商家乙")
                              .number("amount", "25.5")
                              .text("remark", ""));
        DM1.ADOall.execSql();
        // Each column gives the field, an optional title (金额 is written as 金额(元)), a width and the
        // footer cell written below the rows.
        grid.setColumns({{"日期", {}, 90, Footer::fixed("合计条数")},
                         {"分店", {}, 65, Footer::rowCount()},
                         {"商家", {}, 240, Footer::fixed("合计金额")},
                         {"金额", "金额(元)", 80, Footer::sum()},
                         {"说明", {}, 200, Footer::none()}});
        // The grid is bound to the query before the query opens; the query sorts by merchant, then
        // date.
        grid.setModel(&DM1.ADOQuery8);
        DM1.ADOQuery8.setSql(Statement("select * from 应收款 order by 商家,日期"));
        DM1.ADOQuery8.open();
    }
    void TearDown() override {
        DM1.ADOQuery8.close();
        ProgramFolderTest::TearDown();
    }
    // Queues the path and filter entry that the next file dialog returns.
    void choose(const QString& name, int filterIndex) {
        dialogs->nextFile(ui::FileDialogResult{path(name), filterIndex});
    }
    // Requires exactly one message, and that it is the success notice.
    void expectSuccessOnly() {
        const Shown shown = dialogs->only();
        EXPECT_EQ(shown.text, QStringLiteral("导出数据成功！"));
        EXPECT_EQ(shown.caption, QStringLiteral("提示"));
        EXPECT_EQ(shown.icon, ui::Icon::Information);
    }
    QStringList filesInFolder() const { return QDir(folder.path()).entryList(QDir::Files); }
    // A clock a second further on at every reading: a long export's progress shows at once.
    static void runningClock() {
        // The lambda keeps its own time and adds a second before each return, so no two readings
        // are equal.
        ui::setClock([at = QDateTime(QDate(2026, 3, 4), QTime(9, 30))]() mutable { return at = at.addSecs(1); });
    }

    ui::DataGrid grid;
    output::GridExporter exporter;
};

TEST_F(GridExporterTest, DefaultNameAndExcelEntryWriteTheWholeGridWithItsFooter) {
    choose(QStringLiteral("应收款"), 5);
    exporter.run(grid, QStringLiteral("应收款"));

    // One file dialog starting at the suggested name, listing all six types, offering entry 5 and
    // asking before overwriting.
    ASSERT_EQ(dialogs->fileRequests.size(), 1);
    const ui::FileDialogRequest& request = dialogs->fileRequests.first();
    EXPECT_EQ(request.directory, QStringLiteral("应收款"));
    EXPECT_EQ(request.filter,
              QStringLiteral("文本|*.TXT|CSV|*.CSV|HTML|*.HTM|RTF|*.RTF|EXCEL表格|*.XLS|EXCEL 2007表格|*.XLSX"));
    EXPECT_EQ(request.filterIndex, 5);
    EXPECT_TRUE(request.confirmOverwrite);
    expectSuccessOnly();
    // Rows follow the query: 商家乙 precedes 商家甲 because 乙 has the lower code point. The empty remark
    // leaves that row one cell short. The footer holds the row count 2 and the sum 300 + 25.5 =
    // 325.5; 说明 has no footer cell.
    EXPECT_EQ(testing_support::asText(testing_support::readXls(path(QStringLiteral("应收款.xls")))),
              (QList<QStringList>{{"日期", "分店", "商家", "金额(元)", "说明"},
                                  {"2026-03-05", "分店一", "商家乙", "25.5"},
                                  {"2026-03-04", "总店", "商家甲", "300", "首笔"},
                                  {"合计条数", "2", "合计金额", "325.5"}}));
}

TEST_F(GridExporterTest, RowsFollowTheGridsSortAndTheChosenEntryIsRemembered) {
    // Descending by amount puts 300 (商家甲) before 25.5 (商家乙), against the SQL order by merchant, so
    // the file shows which order the export used.
    DM1.ADOQuery8.sortBy({{"金额", Qt::DescendingOrder}});
    choose(QStringLiteral("按金额.csv"), 2);
    exporter.run(grid, QStringLiteral("应收款"));
    // The second dialog is cancelled; it only shows which entry it was offered.
    dialogs->nextFile(std::nullopt);
    exporter.run(grid, QStringLiteral("应收款"));

    ASSERT_EQ(dialogs->fileRequests.size(), 2);
    EXPECT_EQ(dialogs->fileRequests[1].filterIndex, 2);
    expectSuccessOnly(); // the cancelled second dialog says nothing
    const QList<QStringList> rows =
        testing_support::asText(testing_support::readDelimited(path(QStringLiteral("按金额.csv")), u','));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1][2], QStringLiteral("商家甲"));
    EXPECT_EQ(rows[2][2], QStringLiteral("商家乙"));
}

// Another seat commits while a list is exported, and the open lists hear of it while the export reads: the export
// still writes every row, and the list follows the other seat's change once the export has ended.
TEST_F(GridExporterTest, AnExportReadsEveryRowWhileAnotherSeatCommits) {
    if (!testing_support::onServer())
        GTEST_SKIP() << "other seats share a server ledger";
    // With the fixture's two rows this makes 3001.
    testing_support::addReceivables(2999);
    DM1.ADOQuery8.requery();
    ASSERT_EQ(DM1.ADOQuery8.rowCount(), 3001);
    store::Connection otherSeat;
    otherSeat.openServer(testing_support::testServer());
    runningClock();
    bool committed = false;
    // Runs at the first event processing inside the export, so the other seat commits while rows
    // are being read. The wait keeps events flowing during the export.
    QTimer::singleShot(0, [&] {
        otherSeat.transaction([&] {
            otherSeat.run(
                Statement("insert into 应收款 (分店,日期,商家,金额) values ('总店','2026-03-06','商家丙',10000)"));
        });
        committed = true;
        QTest::qWait(400); // long enough for the news to come and the lists to want to read it
    });
    choose(QStringLiteral("应收款.csv"), 2);
    exporter.run(grid, QStringLiteral("应收款"));

    ASSERT_TRUE(committed);
    expectSuccessOnly();
    const QList<QStringList> rows =
        testing_support::asText(testing_support::readDelimited(path(QStringLiteral("应收款.csv")), u','));
    ASSERT_EQ(rows.size(), 1 + 3001 + 1); // the titles, every row and the footer
    // The footer's second cell is the row count, still the 3001 read before the commit.
    EXPECT_EQ(rows.last()[1], QStringLiteral("3001"));
    // After run returns, the query picks up the committed row; QTRY_COMPARE waits until it shows
    // 3002.
    QTRY_COMPARE(DM1.ADOQuery8.rowCount(), 3002);
}

TEST_F(GridExporterTest, CancelledDialogWritesNothing) {
    dialogs->nextFile(std::nullopt);
    exporter.run(grid, QStringLiteral("应收款"));
    EXPECT_TRUE(dialogs->shown.isEmpty());
    EXPECT_EQ(filesInFolder(), QStringList{});
}

TEST_F(GridExporterTest, FileThatOnlyExistsWithTheAppendedExtensionIsReplacedOnlyWhenConfirmed) {
    QFile existing(path(QStringLiteral("报表.txt")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();

    choose(QStringLiteral("报表"), 1);
    // The overwrite question is refused, so the old .txt must keep its content.
    dialogs->answer({false});
    exporter.run(grid, QStringLiteral("应收款"));
    ASSERT_EQ(dialogs->shown.size(), 1);
    EXPECT_EQ(dialogs->shown[0].kind, Shown::Kind::Ask);
    EXPECT_TRUE(dialogs->shown[0].text.contains(QStringLiteral("报表.txt")));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("old"));
    existing.close();

    dialogs->clear();
    choose(QStringLiteral("报表"), 1);
    dialogs->answer({true});
    exporter.run(grid, QStringLiteral("应收款"));
    EXPECT_EQ(dialogs->shown.last().text, QStringLiteral("导出数据成功！"));
    // Tab-delimited text: titles, two rows and the footer make 4 lines.
    EXPECT_EQ(testing_support::readDelimited(path(QStringLiteral("报表.txt")), u'\t').size(), 4);
}

TEST_F(GridExporterTest, FailedWriteShowsTheErrorAndLeavesNoFileAndNoSuccess) {
    // The folder does not exist. Entry 6 appends .xlsx, and the error names that file while no
    // folder gets created.
    choose(QStringLiteral("没有的文件夹/应收款"), 6);
    exporter.run(grid, QStringLiteral("应收款"));
    Shown shown = dialogs->only();
    EXPECT_EQ(shown.kind, Shown::Kind::Error);
    EXPECT_TRUE(shown.text.contains(QStringLiteral("应收款.xlsx"))) << shown.text.toStdString();
    EXPECT_FALSE(QDir(path(QStringLiteral("没有的文件夹"))).exists());

    // More rows than an Excel 97–2003 sheet holds: refused, and the file already there stays as it was.
    DM1.ADOall.setSql(
        Statement("insert into 应收款 (分店,日期,商家,金额,说明) with recursive n(i) as (select 1 union all "
                  "select i+1 from n where i < 65534) select '总店','2026-03-06','批量',i,'' from n"));
    DM1.ADOall.execSql();
    DM1.ADOQuery8.requery();
    QFile existing(path(QStringLiteral("应收款.xls")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    dialogs->clear();
    choose(QStringLiteral("应收款.xls"), 5);
    exporter.run(grid, QStringLiteral("应收款"));
    shown = dialogs->only();
    EXPECT_EQ(shown.kind, Shown::Kind::Error);
    EXPECT_TRUE(shown.text.contains(QStringLiteral("EXCEL 2007表格"))) << shown.text.toStdString();
    // The refused export leaves only the old file, unchanged.
    EXPECT_EQ(filesInFolder(), QStringList{"应收款.xls"});
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("old"));
}

// A long export shows its row count with 取消; stopping it leaves no file and no message at all.
TEST_F(GridExporterTest, StoppedLongExportLeavesNoFileAndSaysNothing) {
    // With the fixture's two rows, 702 in all.
    testing_support::addReceivables(700);
    DM1.ADOQuery8.requery();
    runningClock();
    QString label;
    // Fires once the export first processes events: reads the visible progress dialog's label,
    // then clicks its push button.
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* progress = qobject_cast<QProgressDialog*>(window); progress && progress->isVisible()) {
                label = progress->labelText();
                progress->findChild<QPushButton*>()->click();
            }
        }
    });
    choose(QStringLiteral("应收款"), 6);
    exporter.run(grid, QStringLiteral("应收款"));

    // The label the test expects when progress first shows, counting against all 702 rows.
    EXPECT_EQ(label, QStringLiteral("正在导出第 512 行，共 702 行……"));
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
    // No partial file with either extension remains.
    EXPECT_EQ(filesInFolder().filter(QStringLiteral("应收款")), QStringList{});
}

} // namespace
