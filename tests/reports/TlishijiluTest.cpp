/*
 * Tests the settlement-history window, which lists settlement rows from the repayment journal in
 * two grids, one for receivables and one for payables, each with count and total footers. It
 * filters them by merchant, branch, bank account and dates, lets only the administrator reverse a
 * settlement after three confirmations, and prints and exports each grid. SetUp settles three
 * entries through the ledger as the settlement window does, adds journal rows of other kinds, then
 * shows the window as the administrator. Tests drive widgets and menu actions and compare grid
 * rows, footers, table contents and recorded dialogs; a last fixture checks the main-menu items
 * that open the history windows.
 */
#include "PdfText.h"
#include "TestSupport.h"

#include "access/CurrentOperator.h"
#include "ledger/Settlement.h"
#include "output/ReportPreview.h"
#include "reports/ReportWindows.h"
#include "reports/Tlishijilu.h"
#include "store/TDM1.h"
#include "ui/DataGrid.h"
#include "ui/MenuRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>

namespace {

using store::DM1;
using store::Money;
using store::Statement;
using testing_support::Shown;

// Reads the literal as UTF-8, as the sources hold Chinese text in narrow literals.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

void run(const QString& sql) {
    testing_support::execute(sql);
}

// The three confirmations a receivable reversal asks, in order; the reversal test matches each
// asked text against these.
const char* const receivableQuestions[] = {
    "确实删除该笔应收款结账记录？该操作不可恢复！请谨慎核对(只有系统管理员可以进行此操作)！",
    "再次核对,确实删除该笔应收款结账记录？该操作不可恢复！请谨慎核对(只有系统管理员可以进行此操作)！",
    "第三次核对,确实删除该笔应收款结账记录？该操作不可恢复！请谨慎核对(只有系统管理员可以进行此操作)！",
};
const char* const payableQuestions[] = {
    "确实删除该笔应付款结账记录？该操作不可恢复！请谨慎核对(只有系统管理员可以进行此操作)！",
    "再次核对,确实删除该笔应付款结账记录？该操作不可恢复！请谨慎核对(只有系统管理员可以进行此操作)！",
    "第三次核对,确实删除该笔应付款结账记录？该操作不可恢复！请谨慎核对(只有系统管理员可以进行此操作)！",
};
// Shown alone, with no confirmation first, whenever anyone other than the administrator triggers a
// reversal, even on an empty grid.
const QString refusal = QStringLiteral("只有系统管理员有删除的权限！请用系统管理员身份登陆后进行删除操作！");

class TlishijiluTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Reversals are allowed only to the administrator, so the fixture starts logged in as one;
        // the refusal test switches away.
        operators::setCurrentOperator({operators::administratorName, QString()});
        // The first receivable stands at 100 and has 30 settled in cash, leaving 70. The second is
        // paid off in full. The payable stands at 80 with 20 settled, leaving 60. Amounts are
        // stored times 10000, so 70 reads back as 700000.
        partly = settle(ledger::receivables(), "城东店", "甲", "100", "30", "现金账户", QDate(2026, 1, 10));
        paidOff = settle(ledger::receivables(), "总店", "乙", "50", "50", "银行", QDate(2026, 2, 5));
        payable = settle(ledger::payables(), "总店", "丙", "80", "20", "现金账户", QDate(2026, 1, 20));
        // Movements of other kinds: no merchant, and for transfers and opening balances no branch either.
        run("insert into 应收款还款记录 (编号,分店,类别,银行账户,日期,金额,经手人) "
            "values ('1','总店','日常收支','现金账户','2026-01-15',-50000,'王五')");
        // These movements are not settlements, so neither grid lists them, yet the filter lists
        // draw on them. The transfer alone brings its account into the account list, and rows
        // without merchant or branch add the empty item.
        run("insert into 应收款还款记录 (类别,银行账户,日期,金额,说明,经手人) "
            "values ('账户间资金转移','零用金','2026-01-16',10000,'调拨','王五')");
        run("insert into 应收款还款记录 (编号,类别,银行账户,日期,金额,经手人) "
            "values ('0','期初应收款收入','现金账户','2026-01-01',990000,'系统管理员')");
        // Showing loads the lists and both grids; tests that need fresh filters hide and show the
        // window again.
        window = std::make_unique<reports::Tlishijilu>();
        window->show();
    }
    void TearDown() override {
        window.reset();
        operators::setCurrentOperator({});
        ProgramFolderTest::TearDown();
    }

    // Writes an open entry and settles `amount` of it as the settlement window does; returns the entry number.
    QString settle(const ledger::SettlementSide& side, const char* branch, const char* merchant, const char* open,
                   const char* amount, const char* account, QDate date) {
        // Every open entry gets the same early date and the fixed description. Branch and merchant
        // go through the statement's text placeholders and the amount through its number
        // placeholder.
        DM1.ADOall.setSql(
            Statement("insert into " + side.entryTable +
                      " ([分店],[日期],[商家],[金额],[说明]) values ('{b}','2025-12-01','{m}',{a},'货款')")
                .text("b", utf8(branch))
                .text("m", utf8(merchant))
                .number("a", QString::fromLatin1(open)));
        DM1.ADOall.execSql();
        // The new entry's number is taken as the largest in the table, which holds while these
        // helpers are the only writers.
        const QString number = column("select max(编号) from " + side.entryTable).value(0);
        // Settles through the ledger code the settlement window uses, so the journal row and the
        // reduced entry amount are written the way the program writes them. The settlement's note
        // is appended to the entry's description.
        ledger::settleEntry(
            side,
            {number, utf8(branch), utf8(merchant), *Money::parse(QString::fromLatin1(open)), QStringLiteral("货款")},
            {*Money::parse(QString::fromLatin1(amount)), utf8(account), date, QStringLiteral("收"),
             QStringLiteral("张三")});
        return number;
    }
    static QStringList items(const QComboBox* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }
    // The grid's rows as "日期|商家|金额|银行账户", in its order.
    static QStringList rows(const ui::DataGrid* grid) {
        QStringList texts;
        const store::QueryModel& model = *grid->model();
        for (int row = 0; row < model.rowCount(); ++row)
            texts << QStringList{model.text(row, "日期"), model.text(row, "商家"), model.text(row, "金额"),
                                 model.text(row, "银行账户")}
                         .join(u'|');
        return texts;
    }
    static QStringList footer(const ui::DataGrid* grid) {
        QStringList texts;
        for (int column = 0; column < grid->columns().size(); ++column)
            texts << grid->footerText(column);
        return texts;
    }
    QString entry(const QString& table, const QString& number) const {
        // The number goes into the statement unquoted, which numeric entry numbers allow; amount
        // and description come back joined by a bar.
        return column("select 金额||'|'||说明 from " + table + " where 编号=" + number).value(0);
    }

    std::unique_ptr<reports::Tlishijilu> window;
    QString partly;
    QString paidOff;
    QString payable;
};

TEST_F(TlishijiluTest, ShowingListsEachSidesSettlementsWithFootersAndFiltersDrawnFromTheJournal) {
    EXPECT_EQ(window->objectName(), QStringLiteral("Tlishijilu"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("结账历史记录查询"));
    // In Chinese order after the first item.
    EXPECT_EQ(items(window->ComboBox1), (QStringList{"全部商家", "", "丙", "甲", "乙"}));
    EXPECT_EQ(items(window->ComboBox2), (QStringList{"全部分店", "", "城东店", "总店"}));
    // The account list has no empty item, since every journal row names an account.
    EXPECT_EQ(items(window->ComboBox3), (QStringList{"全部银行账户", "零用金", "现金账户", "银行"}));
    for (const QComboBox* list : {window->ComboBox1, window->ComboBox2, window->ComboBox3})
        EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_TRUE(window->CheckBox1->isChecked());
    // Both pickers start on the fixture's current day, the day a re-created paid-off entry is
    // dated later.
    EXPECT_EQ(window->DateTimePicker1->date(), QDate(2026, 3, 4));
    EXPECT_EQ(window->DateTimePicker2->date(), QDate(2026, 3, 4));

    EXPECT_EQ(rows(window->DBGridEh1), (QStringList{"2026-01-10|甲|30|现金账户", "2026-02-05|乙|50|银行"}));
    // The payable settlement is listed negative.
    EXPECT_EQ(rows(window->DBGridEh2), QStringList{"2026-01-20|丙|-20|现金账户"});
    // The count sits under the second column and the sum under the fourth: 30 and 50 give 80.00.
    EXPECT_EQ(footer(window->DBGridEh1), (QStringList{"合计条数", "2", "合计金额", "80.00", "", ""}));
    EXPECT_EQ(footer(window->DBGridEh2), (QStringList{"合计条数", "1", "合计金额", "-20.00", "", ""}));
    QStringList titles;
    QList<int> widths;
    for (const ui::GridColumn& column : window->DBGridEh2->columns()) {
        titles << column.shownTitle();
        widths << column.width;
    }
    EXPECT_EQ(titles, (QStringList{"日期", "分店", "商家", "金额", "说明", "银行账户"}));
    EXPECT_EQ(widths, (QList<int>{80, 65, 100, 70, 70, 70}));

    // A second showing forgets the filters and lists what the journal holds now.
    window->ComboBox1->setCurrentIndex(window->ComboBox1->findText(QStringLiteral("甲")));
    window->CheckBox1->setChecked(false);
    window->BitBtn1->click();
    // The chosen merchant and the pickers' single day match nothing, so the query behind the grid
    // is empty before the window is shown again.
    EXPECT_EQ(DM1.ADOQuery4.rowCount(), 0);
    // A settlement for a branch not yet listed, written while the window stays open, shows up only
    // after the reshowing.
    settle(ledger::payables(), "新店", "丁", "5", "5", "现金账户", QDate(2026, 3, 1));
    window->hide();
    window->show();
    EXPECT_EQ(window->ComboBox1->currentIndex(), 0);
    EXPECT_TRUE(window->CheckBox1->isChecked());
    EXPECT_TRUE(items(window->ComboBox2).contains(QStringLiteral("新店")));
    EXPECT_EQ(rows(window->DBGridEh2).size(), 2);
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
}

struct FilterCase {
    const char* name;
    std::function<void(reports::Tlishijilu&)> set;
    QStringList receivables;
    QStringList payables;
};

TEST_F(TlishijiluTest, FiltersCountAsAllOnlyOnTheirFirstItem) {
    // A typed merchant is trimmed before matching, yet the test for the first item uses the text
    // as typed. With a leading blank, the first item's words become a merchant that matches
    // nothing.
    const FilterCase cases[] = {
        {"merchant chosen",
         [](auto& w) { w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(QStringLiteral("甲"))); },
         {"2026-01-10|甲|30|现金账户"},
         {}},
        {"merchant typed with blanks",
         [](auto& w) { w.ComboBox1->setEditText(QStringLiteral(" 丙 ")); },
         {},
         {"2026-01-20|丙|-20|现金账户"}},
        {"first item typed",
         [](auto& w) { w.ComboBox1->setEditText(QStringLiteral("全部商家")); },
         {"2026-01-10|甲|30|现金账户", "2026-02-05|乙|50|银行"},
         {"2026-01-20|丙|-20|现金账户"}},
        {"first item typed with a blank is a value",
         [](auto& w) { w.ComboBox1->setEditText(QStringLiteral(" 全部商家")); },
         {},
         {}},
        {"branch and account",
         [](auto& w) {
             w.ComboBox2->setCurrentIndex(w.ComboBox2->findText(QStringLiteral("总店")));
             w.ComboBox3->setCurrentIndex(w.ComboBox3->findText(QStringLiteral("现金账户")));
         },
         {},
         {"2026-01-20|丙|-20|现金账户"}},
        {"dates, both ends included",
         [](auto& w) {
             w.CheckBox1->setChecked(false);
             // The range runs from the first receivable's settlement day to the payable's, and
             // both are listed, so both ends count.
             w.DateTimePicker1->setDate(QDate(2026, 1, 10));
             w.DateTimePicker2->setDate(QDate(2026, 1, 20));
         },
         {"2026-01-10|甲|30|现金账户"},
         {"2026-01-20|丙|-20|现金账户"}},
        {"dates ignored while every date is ticked",
         [](auto& w) {
             // The box stays ticked, so this later start day is ignored and only the account
             // narrows the rows.
             w.DateTimePicker1->setDate(QDate(2026, 3, 1));
             w.ComboBox3->setEditText(QStringLiteral("银行"));
         },
         {"2026-02-05|乙|50|银行"},
         {}},
        {"a quote is a value like any other",
         [](auto& w) { w.ComboBox1->setEditText(QStringLiteral("O'Brien")); },
         {},
         {}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Hiding and showing again resets every filter before the next case.
        window->hide();
        window->show();
        c.set(*window);
        window->BitBtn1->click();
        EXPECT_EQ(rows(window->DBGridEh1), c.receivables);
        EXPECT_EQ(rows(window->DBGridEh2), c.payables);
    }
    // Enter in a filter runs the query.
    window->ComboBox1->setCurrentIndex(window->ComboBox1->findText(QStringLiteral("甲")));
    QTest::keyClick(window->ComboBox1->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(rows(window->DBGridEh1), QStringList{"2026-01-10|甲|30|现金账户"});
    // The quoted name raised no error dialog either.
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
}

// Settlements that name no merchant or branch, one left unset and one written empty: the lists' empty item
// finds both, as the movement report does with the same rows.
TEST_F(TlishijiluTest, TheEmptyItemFindsRowsWithoutAValueWhetherMissingOrEmpty) {
    // One settlement leaves merchant and branch unset, the next writes them empty; amounts 10000
    // and 20000 show as 1 and 2.
    run("insert into 应收款还款记录 (编号,类别,银行账户,日期,金额,经手人) "
        "values ('7','应收款结帐','现金账户','2026-02-01',10000,'王五')");
    run("insert into 应收款还款记录 (编号,分店,商家,类别,银行账户,日期,金额,经手人) "
        "values ('8','','','应收款结帐','现金账户','2026-02-02',20000,'王五')");
    const QStringList both{"2026-02-01||1|现金账户", "2026-02-02||2|现金账户"};
    for (QComboBox* list : {window->ComboBox1, window->ComboBox2}) {
        SCOPED_TRACE(list->objectName().toStdString());
        window->hide();
        window->show();
        EXPECT_EQ(items(list).count(QString()), 1) << "one empty item for both";
        list->setCurrentIndex(list->findText(QString()));
        // Index 0 is the all item, so a positive index shows the empty item really was chosen.
        ASSERT_GT(list->currentIndex(), 0);
        window->BitBtn1->click();
        EXPECT_EQ(rows(window->DBGridEh1), both);
        EXPECT_TRUE(rows(window->DBGridEh2).isEmpty());
    }
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
}

TEST_F(TlishijiluTest, TheAdministratorReversesAReceivableFromTheGridMenuAndAPayableFromTheMenuButton) {
    // The payable reversal is reached through this menu, whose actions are the objects triggered
    // below.
    ASSERT_EQ(window->RzMenuButton1->menu(), window->PopupMenu3);
    QStringList menu;
    for (const QAction* action : window->PopupMenu3->actions())
        menu << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(menu, (QStringList{"删除应收款结账历史记录", "-", "删除应付款结账历史记录"}));
    EXPECT_EQ(window->N1->text(), QStringLiteral("删除应收款结账记录"));
    EXPECT_EQ(window->N2->text(), QStringLiteral("删除应付款结账记录"));

    // The partial settlement of 30 goes back onto the entry that stands at 70.
    window->DBGridEh1->setCurrentRow(0);
    // Answers the three confirmations yes, in turn.
    dialogs->answer({true, true, true});
    window->N1->trigger();
    // Three questions and then one success message, in that order.
    ASSERT_EQ(dialogs->shown.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dialogs->shown[i].kind, Shown::Kind::Ask);
        EXPECT_EQ(dialogs->shown[i].text, utf8(receivableQuestions[i]));
        EXPECT_EQ(dialogs->shown[i].caption, QStringLiteral("郑重提醒"));
    }
    EXPECT_EQ(dialogs->shown[3].text, QStringLiteral("应收款结账记录删除成功！"));
    EXPECT_EQ(dialogs->shown[3].caption, QStringLiteral("提示"));
    EXPECT_EQ(dialogs->shown[3].icon, ui::Icon::Information);
    // The 30 returns, so 700000 becomes 1000000, i.e. 100; the description stays as the settlement
    // left it.
    EXPECT_EQ(entry(QStringLiteral("应收款"), partly), QStringLiteral("1000000|货款收"));
    EXPECT_EQ(rows(window->DBGridEh1), QStringList{"2026-02-05|乙|50|银行"});
    EXPECT_EQ(footer(window->DBGridEh1), (QStringList{"合计条数", "1", "合计金额", "50.00", "", ""}));
    // The cash rows left are the payable settlement at -200000, the daily movement at -50000 and
    // the opening balance at 990000. Once the receivable's +300000 is gone, they sum to 740000.
    EXPECT_EQ(column("select sum(金额) from 应收款还款记录 where 银行账户='现金账户'"),
              QStringList{QString::number(-200000 - 50000 + 990000)})
        << "the account's balance falls by the 30";

    // The payable settlement of -20 raises the payable at 60 back to 80, without a minus before a minus.
    dialogs->clear();
    dialogs->answer({true, true, true});
    window->N4->trigger();
    ASSERT_EQ(dialogs->shown.size(), 4);
    EXPECT_EQ(dialogs->shown[0].text, utf8(payableQuestions[0]));
    EXPECT_EQ(dialogs->shown[2].text, utf8(payableQuestions[2]));
    EXPECT_EQ(dialogs->shown[3].text, QStringLiteral("应付款结账记录删除成功！"));
    // The entry goes from 600000 to 800000: the settled -20 is taken back as +20.
    EXPECT_EQ(entry(QStringLiteral("应付款"), payable), QStringLiteral("800000|货款收"));
    EXPECT_TRUE(rows(window->DBGridEh2).isEmpty());
    EXPECT_EQ(footer(window->DBGridEh2), (QStringList{"合计条数", "0", "合计金额", "0.00", "", ""}));

    // The settlement that paid 乙 off brings the entry back, dated today; N3 runs the grid's item.
    dialogs->clear();
    dialogs->answer({true, true, true});
    window->N3->trigger();
    // The paid-off entry no longer exists, so reversing its settlement writes a new entry carrying
    // branch, merchant, the 50 settled and a reversal description. Filtering on the number leaves
    // the partly settled entry out.
    EXPECT_EQ(column("select 日期||'|'||分店||'|'||商家||'|'||金额||'|'||说明 from 应收款 where 编号<>" + partly),
              QStringList{"2026-03-04|总店|乙|500000|结账记录删除"});
    EXPECT_TRUE(rows(window->DBGridEh1).isEmpty());

    // With both grids empty the commands do nothing after the administrator test.
    dialogs->clear();
    for (QAction* action : {window->N1, window->N2, window->N3, window->N4})
        action->trigger();
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
}

TEST_F(TlishijiluTest, AnyoneElseIsRefusedWithoutQuestionsAndCancelAtAnyQuestionChangesNothing) {
    // Snapshots of the journal's row ids and of the partly settled entry, compared after every
    // refusal and cancellation.
    const QStringList journalBefore = column("select rowid from 应收款还款记录 order by rowid");
    const QString entryBefore = entry(QStringLiteral("应收款"), partly);

    operators::setCurrentOperator({QStringLiteral("王五"), QString()});
    // Each of the four actions gets exactly one dialog, so no confirmation is asked before the
    // refusal.
    for (QAction* action : {window->N1, window->N2, window->N3, window->N4}) {
        dialogs->clear();
        action->trigger();
        const Shown shown = dialogs->only();
        EXPECT_EQ(shown.text, refusal);
        EXPECT_EQ(shown.caption, QStringLiteral("提示"));
        EXPECT_EQ(shown.icon, ui::Icon::Error);
    }
    // Also on an empty grid.
    window->ComboBox1->setEditText(QStringLiteral("无此商家"));
    window->BitBtn1->click();
    dialogs->clear();
    window->N1->trigger();
    EXPECT_EQ(dialogs->only().text, refusal);

    operators::setCurrentOperator({operators::administratorName, QString()});
    // Reshowing lists both receivable settlements again after the empty query above.
    window->hide();
    window->show();
    for (int cancelAt = 0; cancelAt < 3; ++cancelAt) {
        dialogs->clear();
        // cancelAt yes answers are followed by a no, and the reversal stops at the first no, so 0,
        // 1 and 2 give 1, 2 and 3 dialogs.
        for (int i = 0; i < cancelAt; ++i)
            dialogs->answer({true});
        dialogs->answer({false});
        window->N1->trigger();
        EXPECT_EQ(dialogs->shown.size(), cancelAt + 1);
    }
    EXPECT_EQ(column("select rowid from 应收款还款记录 order by rowid"), journalBefore);
    EXPECT_EQ(entry(QStringLiteral("应收款"), partly), entryBefore);
    EXPECT_EQ(rows(window->DBGridEh1).size(), 2);
}

TEST_F(TlishijiluTest, ASettlementReversedMeanwhileIsReportedAndTheListsAreReadAgain) {
    window->DBGridEh1->setCurrentRow(0);
    window->grab(); // the rows on screen have been read
    // The settlement row is removed behind the window, after its grid has read it.
    run("delete from 应收款还款记录 where 类别='应收款结帐' and 商家='甲'");
    dialogs->answer({true, true, true});
    window->N1->trigger();
    const Shown last = dialogs->shown.last();
    EXPECT_TRUE(last.text.contains(QStringLiteral("记录已不存在"))) << last.text.toStdString();
    EXPECT_EQ(last.icon, ui::Icon::Error);
    // The entry stays at 70: nothing is given back for a settlement that is gone.
    EXPECT_EQ(entry(QStringLiteral("应收款"), partly), QStringLiteral("700000|货款收"));
    // The grid is read again and drops the vanished row.
    EXPECT_EQ(rows(window->DBGridEh1), QStringList{"2026-02-05|乙|50|银行"});
}

TEST_F(TlishijiluTest, AFailedReversalShowsTheDatabaseErrorInsteadOfSuccess) {
    // A temporary trigger makes every delete on the journal abort with the given message.
    run("create temp trigger keep_journal before delete on 应收款还款记录 begin select raise(abort, '磁盘已满'); end");
    dialogs->answer({true, true, true});
    window->N2->trigger();
    const QStringList errors = dialogs->takeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("磁盘已满"))) << errors.first().toStdString();
    EXPECT_FALSE(dialogs->texts().contains(QStringLiteral("应付款结账记录删除成功！")));
    // The entry stays at 60: raising it is not kept when the journal row cannot be deleted.
    EXPECT_EQ(entry(QStringLiteral("应付款"), payable), QStringLiteral("600000|货款收"));
    EXPECT_EQ(rows(window->DBGridEh2), QStringList{"2026-01-20|丙|-20|现金账户"});
}

TEST_F(TlishijiluTest, PrintsEachListUnderTheStoreNameAndExportsEachGrid) {
    // The settings file is written in the system encoding, and its store name goes before each
    // list's title.
    writeSettingsBytes(
        QStringEncoder(QStringEncoder::System).encode(QStringLiteral("[程序参数]\r\n店铺名称=金源商行\r\n")));
    // Each report preview that opens modally saves itself as PDF instead of waiting for input.
    dialogs->onModal(QStringLiteral("reportPreview"),
                     [](QDialog& preview) { static_cast<output::ReportPreview&>(preview).saveAsPdf(); });
    // The name for the saved PDF; the payable list, printed first, lands in payables.pdf.
    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("payables")), 1});
    window->BitBtn7->click();
    window->BitBtn4->click();
    EXPECT_EQ(window->Edit8->text(), QStringLiteral("金源商行应付款结账记录"));
    EXPECT_EQ(window->Edit7->text(), QStringLiteral("金源商行应收款结账记录"));
    EXPECT_EQ(dialogs->modalWindows, (QStringList{"reportPreview", "reportPreview"}));
    const QString text = testing_support::pdfText(path(QStringLiteral("payables.pdf")));
    for (const QString& expected :
         {QStringLiteral("金源商行应付款结账记录"), QStringLiteral("序号 分店 商家 日期 金额 经手人 说明 银行账户"),
          QStringLiteral("1 总店 丙 2026-01-20 -20.00 张三 收 现金账户"), QStringLiteral("合计金额： -20.00")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();

    struct Export {
        QPushButton* button;
        const char* name;
        const char* row;
    };
    for (const Export& e :
         {Export{window->BitBtn5, "应收款结账记录", "2026-02-05"}, Export{window->BitBtn8, "应付款结账记录", "-20"}}) {
        SCOPED_TRACE(e.name);
        dialogs->clear();
        // A cancelled dialog writes nothing and shows no message.
        dialogs->nextFile(std::nullopt);
        e.button->click();
        EXPECT_TRUE(dialogs->shown.isEmpty());
        dialogs->nextFile(ui::FileDialogResult{path(utf8(e.name)), 2});
        e.button->click();
        // clear() also empties the recorded requests, so each round counts the cancelled request
        // and this one.
        ASSERT_EQ(dialogs->fileRequests.size(), 2);
        // The dialog is opened with the list's name as its directory.
        EXPECT_EQ(dialogs->fileRequests.first().directory, utf8(e.name));
        QFile file(path(utf8(e.name) + ".csv"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(utf8(e.row)));
        EXPECT_EQ(dialogs->only().text, QStringLiteral("导出数据成功！"));
    }
    EXPECT_EQ(dialogs->fileRequests.last().filterIndex, 2) << "the window's dialog keeps the last file type";
}

class HistoryWindows : public testing_support::ProgramFolderTest {};

TEST_F(HistoryWindows, OpenFromTheirMainMenuItems) {
    // Owns the registered actions, so they are deleted when the test ends.
    QObject menu;
    for (const char* name : {"N16", "N28", "N35"})
        ui::registerMenuItem(QString::fromLatin1(name), new QAction(&menu));
    QWidget owner;
    // Connects the registered items to the history windows, each opened modally.
    reports::createHistoryWindows(&owner);
    ui::clickMenuItem(QStringLiteral("N28"));
    ui::clickMenuItem(QStringLiteral("N16"));
    // Each item opens its own window, in the order clicked.
    EXPECT_EQ(dialogs->modalWindows, (QStringList{"Tshouzhibaobiao", "Tlishijilu"}));
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();

    // The operation log is the administrator's alone.
    operators::setCurrentOperator({QStringLiteral("张三"), {}});
    ui::clickMenuItem(QStringLiteral("N35"));
    EXPECT_EQ(dialogs->only().text,
              QStringLiteral("只有系统管理员可以查看操作日志！请用系统管理员身份登陆后进行此项操作！"));
    dialogs->clear();
    operators::setCurrentOperator({operators::administratorName, {}});
    ui::clickMenuItem(QStringLiteral("N35"));
    operators::setCurrentOperator({});
    EXPECT_EQ(dialogs->modalWindows.last(), QStringLiteral("Tcaozuorizhi"));
}

} // namespace
