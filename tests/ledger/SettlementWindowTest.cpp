/*
 * Drives the receivables and payables settlement windows, Tshoujiezhang and Tfujiezhang, through
 * their widgets, with three open entries in the program folder at the start of each test. Tests
 * choose rows through the list's double-click handler, fill in the amount and the account, and
 * click the settle or batch buttons. They then compare the window's list model and the journal
 * table 应收款还款记录 with what is expected, along with the dialogs the fixture recorded. Answers queued
 * on dialogs decide the confirmation questions. Both windows are handled through the
 * SettlementWindow base, so each test runs once per side with that side's table, category, sign
 * and completion message.
 */
#include "OpenEntries.h"
#include "TestSupport.h"

#include "access/CurrentOperator.h"
#include "ledger/Tfujiezhang.h"
#include "ledger/TickableEntries.h"
#include "ledger/Tshoujiezhang.h"
#include "store/QueryModel.h"
#include "store/TDM1.h"
#include "ui/AmountEdit.h"
#include "ui/MenuRegistry.h"
#include "ui/PinyinSearchBox.h"
#include "ui/RefillingComboBox.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using store::DM1;
using store::Statement;

namespace {

// Per-side parameter: which window to build, its entry table, the journal category, the sign of
// journal amounts and the text of its completion message.
struct Twin {
    bool receivables;
    const char* table;
    const char* category;
    int sign;
    const char* done;
};

void PrintTo(const Twin& twin, std::ostream* out) {
    *out << (twin.receivables ? "receivables" : "payables");
}

class SettlementWindowTest : public testing_support::ProgramFolderTest, public ::testing::WithParamInterface<Twin> {
protected:
    // The operator is set and the three entries (甲 500 with remark 货款, 乙 100, 乙 250.5) are
    // inserted before the window is built and shown, so every test starts with them listed and 王五
    // as handler.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        operators::setCurrentOperator({QStringLiteral("王五"), QString()});
        addEntry("甲", "500", "货款");
        addEntry("乙", "100");
        addEntry("乙", "250.5");
        if (GetParam().receivables)
            window = std::make_unique<ledger::Tshoujiezhang>();
        else
            window = std::make_unique<ledger::Tfujiezhang>();
        window->show();
    }
    QString table() const { return QString::fromUtf8(GetParam().table); }
    void addEntry(const char* merchant, const char* amount, const char* remark = "") {
        testing_support::addOpenEntry(table(), QString::fromUtf8(merchant), QString::fromLatin1(amount),
                                      QString::fromUtf8(remark));
    }
    // Selects the row of the list and double-clicks it.
    void choose(int row) {
        QTableView* list = window->DBAdvListView1;
        list->selectRow(row);
        // The handler is called directly and reads the row just selected.
        window->DBAdvListView1DblClick();
    }
    // Edit1 takes the amount and ComboBox2 the account; BitBtn1 settles the chosen entry.
    void settleWith(const char* amount, const char* account = "现金账户") {
        window->Edit1->setText(QString::fromLatin1(amount));
        window->ComboBox2->setEditText(QString::fromUtf8(account));
        window->BitBtn1->click();
    }
    // The window's own list model, as 商家:金额 in list order.
    QStringList listed() const {
        QStringList rows;
        const auto& model = window->entries();
        for (int row = 0; row < model.rowCount(); ++row)
            rows << model.text(row, "商家") + ":" + model.text(row, "金额");
        return rows;
    }
    QStringList journalAmounts() const {
        return column(
            "select 商家 || ':' || 金额 || ':' || 类别 || ':' || 银行账户 || ':' || 经手人 from 应收款还款记录 "
            "order by rowid");
    }
    // Expected journal line: the amount in units times the side's sign, the category, the account
    // and the operator set in SetUp.
    QString journalRow(const char* merchant, const char* amount, const char* account = "现金账户") const {
        return QString::fromUtf8(merchant) + ":" +
               QString::number(GetParam().sign * store::Money::parse(QString::fromLatin1(amount))->units()) + ":" +
               GetParam().category + ":" + QString::fromUtf8(account) + ":王五";
    }
    std::unique_ptr<ledger::SettlementWindow> window;
};

TEST_P(SettlementWindowTest, ShowingListsEveryEntryByMerchantThenDate) {
    // 乙 sorts before 甲 here, unlike the pinyin order of the merchant search box.
    EXPECT_EQ(listed(), (QStringList{"乙:100.00", "乙:250.50", "甲:500.00"}));
    // The amount starts at 0, and the ticked total at 0.00 while nothing is ticked.
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("0"));
    EXPECT_EQ(window->Edit7->text(), QStringLiteral("0.00"));
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("王五"));
    EXPECT_EQ(window->DateTimePicker1->date(), QDate(2026, 3, 4));
    EXPECT_EQ(window->focusWidget(), window->DateTimePicker1);
    EXPECT_TRUE(dialogs->shown.isEmpty());
    // System menu and minimise box only (the close box comes with the system menu).
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_P(SettlementWindowTest, FullSettlementDeletesTheEntry) {
    // Row 2 is 甲 500; choosing it fills in the merchant, the open amount, the amount to pay and
    // the entry's remark.
    choose(2);
    EXPECT_EQ(window->Edit5->text(), QStringLiteral("甲"));
    EXPECT_EQ(window->Edit6->text(), QStringLiteral("500.00"));
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("500.00"));
    EXPECT_EQ(window->Memo2->toPlainText(), QStringLiteral("货款"));
    window->ComboBox2->setEditText(QStringLiteral("现金账户"));
    window->BitBtn1->click();
    EXPECT_EQ(listed(), (QStringList{"乙:100.00", "乙:250.50"}));
    EXPECT_EQ(journalAmounts(), QStringList{journalRow("甲", "500")});
    const auto shown = dialogs->only();
    EXPECT_EQ(shown.text, QString::fromUtf8(GetParam().done));
    EXPECT_EQ(shown.icon, ui::Icon::Information);
    // Edit3 and the account box are emptied after the settlement.
    EXPECT_EQ(window->Edit3->text(), QString());
    EXPECT_EQ(window->ComboBox2->currentText(), QString());
}

TEST_P(SettlementWindowTest, PartialSettlementAppendsTheRemark) {
    choose(2);
    // Memo1 holds the new remark, which is appended to 货款 without a separator.
    window->Memo1->setPlainText(QStringLiteral("现金"));
    settleWith("200");
    EXPECT_EQ(listed().last(), QStringLiteral("甲:300.00"));
    EXPECT_EQ(column("select 说明 from " + table() + " where 商家='甲'"), QStringList{"货款现金"});
    EXPECT_EQ(journalAmounts(), QStringList{journalRow("甲", "200")});
}

TEST_P(SettlementWindowTest, OverpaymentAsksFirst) {
    choose(2);
    // The overpayment question is declined, so nothing is written and 甲 still shows 500.
    dialogs->answer({false});
    settleWith("600");
    EXPECT_TRUE(journalAmounts().isEmpty());
    EXPECT_EQ(listed().last(), QStringLiteral("甲:500.00"));
    EXPECT_EQ(dialogs->only().caption, QStringLiteral("提示"));

    dialogs->clear();
    dialogs->answer({true});
    // Accepted this time: the entry drops to 500 - 600 = -100 and the journal records 600.
    settleWith("600");
    EXPECT_EQ(listed().last(), QStringLiteral("甲:-100.00"));
    EXPECT_EQ(journalAmounts(), QStringList{journalRow("甲", "600")});
}

TEST_P(SettlementWindowTest, RefusalsWriteNothing) {
    struct Case {
        bool chooseFirst;
        const char* amount;
        const char* account;
        const char* message;
    };
    const Case cases[] = {
        {true, "  ", "现金账户", "请填写结账金额！"},
        {true, "5", " ", "请选择银行账户！"},
        {false, "5", "现金账户", "请鼠标双击要单笔结账的记录！"},
        {true, "1-2", "现金账户", nullptr},
        {true, "-", "现金账户", nullptr},
    };
    // Hiding and showing again resets the window between cases; the third case depends on it,
    // since without a fresh show the choice from the cases before it would still stand.
    for (const Case& c : cases) {
        window->hide();
        window->show();
        dialogs->clear();
        if (c.chooseFirst)
            choose(0);
        settleWith(c.amount, c.account);
        const auto shown = dialogs->only();
        // Blank fields give fixed error messages; amounts that fail to parse give an error dialog
        // that quotes the typed text.
        if (c.message) {
            EXPECT_EQ(shown.text, QString::fromUtf8(c.message));
            EXPECT_EQ(shown.icon, ui::Icon::Error);
        } else {
            EXPECT_EQ(shown.kind, testing_support::Shown::Kind::Error);
            EXPECT_TRUE(shown.text.contains(QString::fromLatin1(c.amount))) << shown.text.toStdString();
        }
    }
    EXPECT_TRUE(journalAmounts().isEmpty());
    EXPECT_EQ(listed().size(), 3);
}

TEST_P(SettlementWindowTest, TotalsFollowTheTicks) {
    // Ticking all gives 100 + 250.5 + 500 = 850.50; clearing gives 0.00; ticking rows 0 and 1
    // through the model gives 100 + 250.5 = 350.50.
    window->CheckBox1->click();
    EXPECT_EQ(window->Edit7->text(), QStringLiteral("850.50"));
    window->CheckBox1->click();
    EXPECT_EQ(window->Edit7->text(), QStringLiteral("0.00"));
    window->entries().setTicked(0, true);
    window->entries().setTicked(1, true);
    EXPECT_EQ(window->Edit7->text(), QStringLiteral("350.50"));
    // Choosing an entry ticks only it but leaves the total shown.
    choose(2);
    EXPECT_EQ(window->entries().tickedRows(), std::vector<int>{2});
    EXPECT_EQ(window->Edit7->text(), QStringLiteral("350.50"));
}

TEST_P(SettlementWindowTest, BatchSettlesTheTickedRowsInFull) {
    window->CheckBox1->click();
    // The account is typed with blanks around it and is journaled as 银行.
    window->ComboBox2->setEditText(QStringLiteral(" 银行 "));
    // Accepts the confirmation question asked before a batch.
    dialogs->answer({true});
    window->BitBtn6->click();
    EXPECT_TRUE(listed().isEmpty());
    // Rows are journaled in list order, each at its full amount.
    EXPECT_EQ(journalAmounts(), (QStringList{journalRow("乙", "100", "银行"), journalRow("乙", "250.5", "银行"),
                                             journalRow("甲", "500", "银行")}));
    EXPECT_EQ(column("select count(*) from 应收款还款记录 where 说明 is null"), QStringList{"3"});
    EXPECT_EQ(dialogs->texts(), (QStringList{"确实对选中的记录做批量结账？该操作不可恢复！请认真核对！",
                                             QString::fromUtf8(GetParam().done)}));
    EXPECT_EQ(dialogs->shown.first().caption, QStringLiteral("询问"));
    // The total keeps its last value after the reload.
    EXPECT_EQ(window->Edit7->text(), QStringLiteral("850.50"));
}

TEST_P(SettlementWindowTest, BothKindsJournalTheMerchantAndBranchAsTheListShowsThem) {
    // Stored with blanks around them, as an import or an older program may have left them.
    testing_support::addOpenEntry(table(), QStringLiteral("  丙 "), QStringLiteral("80"), {},
                                  QStringLiteral(" 东店  "));
    testing_support::addOpenEntry(table(), QStringLiteral(" 丙"), QStringLiteral("20"), {}, QStringLiteral("东店 "));
    // Reloads the list so the two new entries appear; trimmed, 丙 sorts ahead of 乙 and 甲.
    window->BitBtn5Click();
    ASSERT_EQ(listed().mid(0, 2), (QStringList{"丙:80.00", "丙:20.00"}));

    choose(0);
    EXPECT_EQ(window->Edit5->text(), QStringLiteral("丙"));
    // Settling the 80 entry in full reloads the list, which leaves the 20 entry at row 0.
    settleWith("80");
    dialogs->clear();
    choose(0); // the entry of 20 ticked alone, then settled as a batch
    dialogs->answer({true});
    window->ComboBox2->setEditText(QStringLiteral("现金账户"));
    window->BitBtn6->click();

    // Both rows are journaled with the merchant and the branch trimmed, from the single path and
    // from the batch path alike.
    EXPECT_EQ(column("select 商家 || '|' || 分店 from 应收款还款记录 order by rowid"),
              (QStringList{"丙|东店", "丙|东店"}));
}

TEST_P(SettlementWindowTest, BatchWithoutAccountOrCancelledWritesNothing) {
    window->CheckBox1->click();
    // One queued answer for each batch click. Whatever each click stops at, the journal and the
    // list must be untouched, and the last dialog asks for an account.
    dialogs->answer({false, true});
    window->BitBtn6->click();
    window->BitBtn6->click();
    EXPECT_EQ(dialogs->texts().last(), QStringLiteral("请选择银行账户！"));
    EXPECT_TRUE(journalAmounts().isEmpty());
    EXPECT_EQ(listed().size(), 3);
}

TEST_P(SettlementWindowTest, SearchByMerchant) {
    // Searching with an empty merchant box is refused.
    window->BitBtn4->click();
    EXPECT_EQ(dialogs->only().text, QStringLiteral("请输入检索条件！"));
    // Opening the popup refills the box with the distinct merchants, 甲 and 乙.
    window->ComboBox1->showPopup();
    window->ComboBox1->hidePopup();
    ASSERT_EQ(window->ComboBox1->count(), 2);
    // In pinyin order: jia before yi.
    EXPECT_EQ(window->ComboBox1->itemText(0), QStringLiteral("甲"));
    EXPECT_EQ(window->ComboBox1->itemText(1), QStringLiteral("乙"));

    // Found by pinyin: Enter takes the first match.
    window->ComboBox1->setFocus();
    QTest::keyClicks(window->ComboBox1, QStringLiteral("y"));
    ASSERT_TRUE(window->ComboBox1->matchesShown());
    QTest::keyClick(window->ComboBox1, Qt::Key_Return);
    EXPECT_EQ(window->ComboBox1->currentText(), QStringLiteral("乙"));
    window->BitBtn4->click();
    EXPECT_EQ(listed(), (QStringList{"乙:100.00", "乙:250.50"}));

    window->ComboBox1->setEditText(QStringLiteral("甲"));
    window->BitBtn4->click();
    EXPECT_EQ(listed(), QStringList{"甲:500.00"});
    // After a settlement the whole list comes back.
    choose(0);
    // Paying 1 of 甲's 500 leaves the entry open, yet the list comes back unfiltered.
    settleWith("1");
    EXPECT_EQ(listed().size(), 3);
}

TEST_P(SettlementWindowTest, MissingAccountsAreSetUpFromTheMainMenu) {
    // Empties the account table, so the next show() finds no accounts.
    DM1.ADOall.setSql(Statement("delete  from 银行账户"));
    DM1.ADOall.execSql();
    int clicks = 0;
    QAction setUp;
    QObject::connect(&setUp, &QAction::triggered, [&clicks] { ++clicks; });
    // The window reaches account setup through the menu item registered as N22; the counter shows
    // it was triggered exactly once.
    ui::registerMenuItem(QStringLiteral("N22"), &setUp);
    window->hide();
    window->show();
    EXPECT_EQ(dialogs->only().text, QStringLiteral("请设置您的银行账户！"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(listed().size(), 3);
}

TEST_P(SettlementWindowTest, EnterMovesThroughTheSettlementFields) {
    QTest::keyClick(window->DateTimePicker1, Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), window->Edit1);
    QTest::keyClick(window->Edit1, Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), window->Memo1);
    QTest::keyClick(window->Memo1, Qt::Key_Return);
    // The stop after Memo1 differs by side: the account box for receivables, the settle button for
    // payables.
    EXPECT_EQ(window->focusWidget(), GetParam().receivables ? static_cast<QWidget*>(window->ComboBox2)
                                                            : static_cast<QWidget*>(window->BitBtn1));
    EXPECT_TRUE(journalAmounts().isEmpty());
    if (!GetParam().receivables) {
        // Enter on the focused button settles, which here stops at the missing account.
        QTest::keyClick(window->BitBtn1, Qt::Key_Return);
        // No entry was chosen either, so the account is checked before the chosen entry.
        EXPECT_EQ(dialogs->only().text, QStringLiteral("请选择银行账户！"));
    }
}

TEST_P(SettlementWindowTest, ADatabaseErrorWhilePaintingOrTickingIsShownOnce) {
    // Rows beyond the first page are read only when the list needs them; the table goes away before that.
    for (int i = 0; i < 300; ++i)
        addEntry("丙", "1");
    // Showing again reloads the list, now with 303 rows.
    window->hide();
    window->show();
    ledger::TickableEntries& list = window->entries();
    ASSERT_EQ(list.rowCount(), 303);
    // After the rename, every later read of the entry table fails.
    column("alter table " + table() + " rename to 别处");

    // Rows 300 and 301 are not fetched yet, so reading them fails and returns no data. The error
    // dialog waits for the event loop and appears once for both.
    EXPECT_FALSE(list.data(list.index(300, 1)).isValid());
    EXPECT_FALSE(list.data(list.index(301, 1)).isValid());
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->takeErrors().size(), 1);

    // Ticking an unfetched row fails the same way: the row stays unticked and one error names the
    // table.
    EXPECT_FALSE(list.setData(list.index(302, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_FALSE(list.isTicked(302));
    const QStringList errors = dialogs->takeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(table())) << errors.first().toStdString();
    // Restores the table's name so the folder is as the fixture built it.
    column("alter table 别处 rename to " + table());
}

// Runs every TEST_P once for each window.
INSTANTIATE_TEST_SUITE_P(Twins, SettlementWindowTest,
                         ::testing::Values(Twin{true, "应收款", "应收款结帐", +1, "应收款结账完成！"},
                                           Twin{false, "应付款", "应付款结帐", -1, "应付款结账完成！"}),
                         [](const auto& info) { return info.param.receivables ? "Receivables" : "Payables"; });

} // namespace
