/*
 * Drives the funds windows through their widgets and checks both what they show and what they
 * write. TzhichuTest books daily income and expenditure into the cash book and the journal.
 * TzhuanyiTest moves money between accounts as two journal rows. TjiecunbaobiaoTest lists journal
 * balances per account, opens the transfer window, sorts and exports. Each fixture builds on
 * FundsTest's fresh ledger and adds its rows in SetUp, then types or clicks. It reads results back
 * through cashBook, journalRows and balanceList, and reads dialogs from the recorded dialogs list.
 * Insert failures are forced with failInsertsInto's temp trigger, which a test can drop again to
 * show that a retry then succeeds.
 */
#include "FundsTest.h"

#include "access/CurrentOperator.h"
#include "funds/Balances.h"
#include "funds/CashBook.h"
#include "funds/FundsWindows.h"
#include "funds/Tjiecunbaobiao.h"
#include "funds/Tzhichu.h"
#include "funds/Tzhuanyi.h"
#include "ui/AmountEdit.h"
#include "ui/DataGrid.h"
#include "ui/MenuRegistry.h"
#include "ui/RadioGroup.h"
#include "ui/RefillingComboBox.h"

#include <QAction>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using funds_testing::units;
using store::DM1;
using testing_support::Shown;

namespace {

// Types text as key presses, Chinese included (QTest::keyClicks only sends Latin-1).
void type(QWidget* widget, const QString& text) {
    // Each character goes out as its own Click event that carries the character as text and no key
    // code, so a widget that filters by text sees every character, full-width and Han ones
    // included.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Sends Key_Return only; the list test sends Key_Enter as well, explicitly.
void pressEnter(QWidget* widget) {
    QTest::keyClick(widget, Qt::Key_Return);
}

// Reads every item in order, whether or not it matches the edit text, so the drop-down tests
// compare the whole refilled list.
QStringList items(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Two accounts and one branch are written before the window is built. The expected lists show the
// window adding a cash account and a head-office branch that are not in those tables.
class TzhichuTest : public funds_testing::FundsTest {
protected:
    void SetUp() override {
        FundsTest::SetUp();
        addAccount("工商银行");
        addAccount("建设银行");
        run("insert into 分店名称([分店名称]) values('分店一')");
        window = std::make_unique<funds::Tzhichu>();
        window->show();
    }
    // Sets texts directly, with no key events, so the amount filter is bypassed. Handler and
    // description have defaults, so the refusal cases only vary amount and person.
    void fill(const QString& amount, const QString& person, const QString& handler = "李四",
              const QString& description = "水电费") {
        window->Edit1->setText(amount);
        window->ComboBox2->setEditText(person);
        window->ComboBox3->setEditText(handler);
        window->ComboBox1->setEditText(description);
    }
    // Amount, person, account, handler, branch, description: the order every expected list in
    // these tests uses.
    QStringList typed() const {
        return {window->Edit1->text(),
                window->ComboBox2->currentText(),
                window->ComboBox4->currentText(),
                window->ComboBox3->currentText(),
                window->ComboBox5->currentText(),
                window->ComboBox1->currentText()};
    }
    // Only these three labels change with the type; Label3, Label5 and Label6 stay fixed.
    QStringList captions() const { return {window->Label1->text(), window->Label2->text(), window->Label4->text()}; }
    std::unique_ptr<funds::Tzhichu> window;
};

const QStringList expenditureCaptions{"支出金额", "提款人", "支出说明"};
const QStringList incomeCaptions{"收入金额", "交款人", "收入说明"};

// Item 1 of the radio group is expenditure. The first account and the first branch start selected,
// and focus starts on the amount.
TEST_F(TzhichuTest, AlwaysOpensOnExpenditureWithTheFirstAccountAndBranch) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("日常收支管理"));
    EXPECT_EQ(window->RadioGroup1->title(), QStringLiteral("请选择"));
    EXPECT_EQ(window->RadioGroup1->button(0)->text(), QStringLiteral("收入"));
    EXPECT_EQ(window->RadioGroup1->itemIndex(), 1);
    EXPECT_EQ(captions(), expenditureCaptions);
    EXPECT_EQ(window->Label3->text(), QStringLiteral("经手人"));
    EXPECT_EQ(window->Label5->text(), QStringLiteral("银行账户"));
    EXPECT_EQ(window->Label6->text(), QStringLiteral("分店"));
    EXPECT_EQ(items(window->ComboBox4), (QStringList{"工商银行", "建设银行", "现金账户"}));
    EXPECT_EQ(items(window->ComboBox5), (QStringList{"分店一", "总店"}));
    EXPECT_EQ(typed(), (QStringList{"", "", "工商银行", "", "分店一", ""}));
    EXPECT_EQ(window->focusWidget(), window->Edit1);

    // An income booking and a choice of another account do not carry over to the next opening.
    window->RadioGroup1->button(0)->click();
    fill("8", "张三");
    // Index 2 is the cash account in the list checked just above.
    window->ComboBox4->setCurrentIndex(2);
    window->BitBtn1->click();
    dialogs->clear();
    window->hide();
    // Hiding and showing again must reset type, account and texts, even after a saved income
    // booking.
    window->show();
    EXPECT_EQ(window->RadioGroup1->itemIndex(), 1);
    EXPECT_EQ(captions(), expenditureCaptions);
    EXPECT_EQ(typed(), (QStringList{"", "", "工商银行", "", "分店一", ""}));
}

TEST_F(TzhichuTest, TypingWithEnterWalksTheFieldsAndSavesAnExpenditure) {
    // "2a5 -.5元５" must come out as "25.5": the letter, the space, the minus after digits, the Han
    // character and the full-width five are dropped, and the dot is kept.
    type(window->Edit1, QStringLiteral("2a5 -.5元５"));
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("25.5"));
    // Each pair names the widget that Enter must move to and the text typed there; an empty text
    // leaves that combo box as it is.
    const std::pair<QWidget*, QString> walk[] = {{window->ComboBox2, "张三"},   {window->ComboBox4, ""},
                                                 {window->ComboBox3, "李四"},   {window->ComboBox5, ""},
                                                 {window->ComboBox1, "水电费"}, {window->BitBtn1, ""}};
    QWidget* at = window->Edit1;
    for (const auto& [next, text] : walk) {
        pressEnter(at);
        // ASSERT stops at the first wrong hop, since the typing that follows would otherwise land
        // in the wrong widget.
        ASSERT_EQ(window->focusWidget(), next) << next->objectName().toStdString();
        type(next, text);
        at = next;
    }
    // Reaching the button by Enter saves nothing; only Enter on the button itself saves.
    EXPECT_TRUE(cashBook().isEmpty());
    pressEnter(window->BitBtn1);

    // An expenditure is stored as a negative amount in ten-thousandths. The journal gets a
    // matching 日常收支 row carrying branch, account and handler, with no merchant or description.
    EXPECT_EQ(cashBook(), QStringList{"1|分店一|工商银行|" + units("-25.5") + "|张三|李四|水电费|2026-03-04|09:30:00"});
    EXPECT_EQ(journalRows(),
              QStringList{"1|分店一|日常收支|工商银行|2026-03-04|" + units("-25.5") + "|<null>|<null>|李四"});
    const Shown shown = dialogs->only();
    EXPECT_EQ(shown.text, QStringLiteral("日常收入/支出保存成功！"));
    EXPECT_EQ(shown.caption, QStringLiteral("提示"));
    EXPECT_EQ(shown.icon, ui::Icon::Information);
    // Type, account and branch stay for the next booking.
    EXPECT_EQ(typed(), (QStringList{"", "", "工商银行", "", "分店一", ""}));
    EXPECT_EQ(window->RadioGroup1->itemIndex(), 1);
    EXPECT_EQ(window->focusWidget(), window->Edit1);
}

// The type is not on the Enter walk: Enter there goes to the amount, where the walk starts, and saves nothing.
TEST_F(TzhichuTest, EnterOnTheTypeGoesToTheAmountInsteadOfSaving) {
    // Runs once for each type. Inside the loop the local name `type` hides the typing helper.
    for (int item : {0, 1}) {
        SCOPED_TRACE(item);
        QRadioButton* type = window->RadioGroup1->button(item);
        type->click();
        fill("8", "张三");
        type->setFocus();
        pressEnter(type);
        EXPECT_EQ(window->focusWidget(), window->Edit1);
        EXPECT_EQ(window->RadioGroup1->itemIndex(), item);
        // A save would have emptied the amount, so "8" still being there shows nothing was saved.
        EXPECT_EQ(window->Edit1->text(), QStringLiteral("8")) << "nothing was saved and emptied";
    }
    EXPECT_TRUE(cashBook().isEmpty());
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
}

// A committed input-method string reaches the field without key events. It must still be filtered:
// "２元.5" appended to "1" leaves "1.5".
TEST_F(TzhichuTest, AnInputMethodCannotPutCharactersIntoTheAmount) {
    window->Edit1->setText(QStringLiteral("1"));
    // Puts the cursor at the end without selecting, so the commit appends rather than replaces.
    window->Edit1->end(false);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("２元.5"));
    QCoreApplication::sendEvent(window->Edit1, &commit);
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("1.5"));
}

TEST_F(TzhichuTest, ChangingTheTypeSetsTheCaptionsAndEmptiesWhatWasTyped) {
    fill("12", "张三");
    // Index 1 is the second account. The type change below must keep it while emptying the texts.
    window->ComboBox4->setCurrentIndex(1);
    window->RadioGroup1->button(0)->click();
    EXPECT_EQ(captions(), incomeCaptions);
    EXPECT_EQ(typed(), (QStringList{"", "", "建设银行", "", "分店一", ""}));
    EXPECT_EQ(window->focusWidget(), window->Edit1);

    // Padded texts must be stored trimmed, and an income amount is stored positive.
    fill(" 25.5 ", " 张三 ", " 李四 ", " 房租 ");
    window->BitBtn1->click();
    EXPECT_EQ(cashBook(), QStringList{"1|分店一|建设银行|" + units("25.5") + "|张三|李四|房租|2026-03-04|09:30:00"});
    EXPECT_EQ(column("select 金额 from 应收款还款记录"), QStringList{units("25.5")});
    dialogs->only();
    // After a save the type stays on income.
    EXPECT_EQ(window->RadioGroup1->itemIndex(), 0);

    window->RadioGroup1->button(1)->click();
    EXPECT_EQ(captions(), expenditureCaptions);
}

// The blank amount and the blank person each get a fixed message. Each malformed amount gets a
// message naming it: two dots, an inner minus, a lone minus, and "1.23456", whose five decimals
// are one more than ten-thousandths hold.
TEST_F(TzhichuTest, RefusalsStoreNothingAndKeepWhatWasTyped) {
    struct Case {
        const char* amount;
        const char* person;
        // focusOnPerson marks the case where the refusal must move focus to the person box instead
        // of the amount.
        const char* message; // a clear amount message naming the text when null
        bool focusOnPerson;
    };
    const Case cases[] = {
        {"  ", "张三", "请填写金额！", false}, {"5", "  ", "请填写提款人/交款人！", true},
        {"1.2.3", "张三", nullptr, false},     {"1-2", "张三", nullptr, false},
        {"-", "张三", nullptr, false},         {"1.23456", "张三", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        dialogs->clear();
        fill(QString::fromLatin1(c.amount), QString::fromUtf8(c.person));
        // Focus starts on the description, so the focus check proves the refusal itself moves
        // focus.
        window->ComboBox1->setFocus();
        window->BitBtn1->click();
        const Shown shown = dialogs->only();
        if (c.message) {
            EXPECT_EQ(shown.kind, Shown::Kind::Tell);
            EXPECT_EQ(shown.text, QString::fromUtf8(c.message));
            EXPECT_EQ(shown.caption, QStringLiteral("提示"));
            EXPECT_EQ(shown.icon, ui::Icon::Error);
        } else {
            EXPECT_EQ(shown.kind, Shown::Kind::Message);
            EXPECT_TRUE(shown.text.contains(QString::fromLatin1(c.amount))) << shown.text.toStdString();
        }
        EXPECT_EQ(window->focusWidget(), c.focusOnPerson ? static_cast<QWidget*>(window->ComboBox2) : window->Edit1);
        // The amount field must hold its trimmed text after a refusal; "  " becomes "".
        EXPECT_EQ(window->Edit1->text(), QString::fromLatin1(c.amount).trimmed());
        EXPECT_EQ(window->ComboBox1->currentText(), QStringLiteral("水电费"));
    }
    EXPECT_TRUE(cashBook().isEmpty());
    EXPECT_TRUE(journalRows().isEmpty());
}

TEST_F(TzhichuTest, AFailedSaveShowsTheErrorAndKeepsEverything) {
    // A limit of 0 rows makes the very first journal insert abort.
    failInsertsInto(QStringLiteral("应收款还款记录"), 0);
    fill("25.5", "张三");
    window->BitBtn1->click();
    const Shown shown = dialogs->only();
    EXPECT_EQ(shown.kind, Shown::Kind::Message);
    EXPECT_TRUE(shown.text.contains(QStringLiteral("磁盘已满"))) << shown.text.toStdString();
    // The cash book stays empty too, so a failed journal insert leaves neither table written.
    EXPECT_TRUE(cashBook().isEmpty());
    EXPECT_TRUE(journalRows().isEmpty());
    EXPECT_EQ(typed(), (QStringList{"25.5", "张三", "工商银行", "李四", "分店一", "水电费"}));

    // With the trigger gone, the same unchanged fields are saved again and give a single cash-book
    // row with ID 1.
    run("drop trigger temp.insert_fails");
    dialogs->clear();
    window->BitBtn1->click();
    EXPECT_EQ(dialogs->only().text, QStringLiteral("日常收入/支出保存成功！"));
    EXPECT_EQ(column("select ID from 日常支出记录"), QStringList{"1"});
}

// Three bookings fill the histories. O'Brien checks quoting, 李四 is repeated, and the third
// description is empty.
TEST_F(TzhichuTest, DropDownsOfferEarlierBookingsSortedAndKeepTheTypedText) {
    for (const auto& [person, handler, description] :
         {std::tuple{"王五", "李四", "房租"}, {"张三", "李四", "水电费"}, {"O'Brien", "赵六", ""}}) {
        fill("1", QString::fromUtf8(person), QString::fromUtf8(handler), QString::fromUtf8(description));
        window->BitBtn1->click();
    }
    dialogs->clear();
    // A partial typed text must survive the refill that opening the popup triggers.
    window->ComboBox2->setEditText(QStringLiteral("张"));
    // Expected lists are distinct and sorted; the empty description and the second 李四 do not
    // appear.
    const std::pair<ui::RefillingComboBox*, QStringList> cases[] = {
        // Chinese order: Latin names, then Han ones by pinyin.
        {window->ComboBox2, {"O'Brien", "王五", "张三"}},
        {window->ComboBox3, {"李四", "赵六"}},
        {window->ComboBox1, {"房租", "水电费"}},
    };
    for (const auto& [box, expected] : cases) {
        box->showPopup();
        box->hidePopup();
        EXPECT_EQ(items(box), expected) << box->objectName().toStdString();
    }
    EXPECT_EQ(window->ComboBox2->currentText(), QStringLiteral("张"));
}

// The current operator becomes the handler on transfer rows. Accounts are added out of order so
// the sort stays visible, and 甲账户 starts with one journal row of 500. The balance list is opened
// on ADOQuery13 before the window, so a transfer can refresh it.
class TzhuanyiTest : public funds_testing::FundsTest {
protected:
    void SetUp() override {
        FundsTest::SetUp();
        operators::setCurrentOperator({QStringLiteral("王五"), QString()});
        addAccount("乙账户");
        addAccount("甲账户");
        journal("甲账户", "500");
        funds::openBalanceList(DM1.ADOQuery13);
        window = std::make_unique<funds::Tzhuanyi>();
        window->show();
    }
    void fill(const QString& amount, const QString& from, const QString& to, const QString& remark = "备用金") {
        window->Edit1->setText(amount);
        window->ComboBox1->setEditText(from);
        window->ComboBox2->setEditText(to);
        window->Edit10->setText(remark);
    }
    std::unique_ptr<funds::Tzhuanyi> window;
};

// Reopening clears texts and items, even an item added by hand, and focus starts on the giving
// account.
TEST_F(TzhuanyiTest, OpensEmptyAndOffersTheAccountsOnDropDown) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("结存账户间转移"));
    fill("5", "甲账户", "乙账户");
    window->ComboBox1->addItem(QStringLiteral("旧"));
    window->hide();
    window->show();
    EXPECT_EQ(window->Edit1->text(), QString());
    EXPECT_EQ(window->Edit10->text(), QString());
    EXPECT_EQ(window->ComboBox1->currentText(), QString());
    EXPECT_EQ(window->ComboBox1->count(), 0);
    EXPECT_EQ(window->focusWidget(), window->ComboBox1);

    // An account added after opening must appear on the next drop-down, so the list is read when
    // the popup opens.
    addAccount("丙账户");
    for (ui::RefillingComboBox* box : {window->ComboBox1, window->ComboBox2}) {
        box->showPopup();
        box->hidePopup();
        EXPECT_EQ(items(box), (QStringList{"丙账户", "甲账户", "现金账户", "乙账户"})) << "in pinyin order";
    }
}

// The Enter walk runs giving account, receiving account, amount, remark, button. "1a0 0元" filters
// to "100".
TEST_F(TzhuanyiTest, TypingWithEnterTransfersAndTheBalancesFollow) {
    type(window->ComboBox1, QStringLiteral("甲账户"));
    pressEnter(window->ComboBox1);
    ASSERT_EQ(window->focusWidget(), window->ComboBox2);
    type(window->ComboBox2, QStringLiteral("乙账户"));
    pressEnter(window->ComboBox2);
    ASSERT_EQ(window->focusWidget(), window->Edit1);
    type(window->Edit1, QStringLiteral("1a0 0元"));
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("100"));
    pressEnter(window->Edit1);
    ASSERT_EQ(window->focusWidget(), window->Edit10);
    type(window->Edit10, QStringLiteral("备用金"));
    pressEnter(window->Edit10);
    ASSERT_EQ(window->focusWidget(), window->BitBtn1);
    pressEnter(window->BitBtn1);

    // mid(1) skips the 500 row from SetUp. The receiving row is positive and comes first, the
    // giving row is negative, and both carry the remark as description and the operator as
    // handler.
    EXPECT_EQ(journalRows().mid(1),
              (QStringList{"<null>|<null>|账户间资金转移|乙账户|2026-03-04|" + units("100") + "|<null>|备用金|王五",
                           "<null>|<null>|账户间资金转移|甲账户|2026-03-04|" + units("-100") + "|<null>|备用金|王五"}));
    const Shown shown = dialogs->only();
    EXPECT_EQ(shown.text, QStringLiteral("银行账户间资金转移保存成功！"));
    EXPECT_EQ(shown.caption, QStringLiteral("提示"));
    EXPECT_EQ(shown.icon, ui::Icon::Information);
    // 500 - 100 leaves 400 and the receiving account gets 100. The sum stays 500, because the two
    // rows of a transfer cancel out.
    EXPECT_EQ(balanceList(), (QStringList{"甲账户:400", "乙账户:100"}));
    EXPECT_EQ(DM1.ADOQuery13.sum("金额"), store::Money::parse("500"));
    // The accounts stay for the next transfer.
    EXPECT_EQ(window->Edit1->text(), QString());
    EXPECT_EQ(window->Edit10->text(), QString());
    EXPECT_EQ(window->ComboBox1->currentText(), QStringLiteral("甲账户"));
    EXPECT_EQ(window->ComboBox2->currentText(), QStringLiteral("乙账户"));
    EXPECT_EQ(window->focusWidget(), window->Edit1);

    // Letter case makes two accounts; a negative amount moves money the other way.
    dialogs->clear();
    // Texts are trimmed, and cash and Cash stay separate accounts. With -50 the giving account
    // cash gets +50 and the receiving Cash gets -50.
    fill(" -50 ", " cash ", "Cash", "");
    window->BitBtn1->click();
    EXPECT_EQ(dialogs->only().text, QStringLiteral("银行账户间资金转移保存成功！"));
    EXPECT_EQ(balanceList(), (QStringList{"Cash:-50", "cash:50", "甲账户:400", "乙账户:100"}));
}

// Checks run in this order: empty amount, even with blank accounts, then giving account, receiving
// account, and the same account on both sides, compared after trimming, so " 甲账户 " matches. Only
// then is the amount's format checked; "0.00001" has too many decimals.
TEST_F(TzhuanyiTest, ChecksComeInOrderAndStoreNothing) {
    struct Case {
        const char* amount;
        const char* from;
        const char* to;
        Shown::Kind kind;
        const char* message; // null: the clear amount message, naming the amount
        // Index into the fields array below.
        int focus;           // 0 amount, 1 giving, 2 receiving
    };
    const Case cases[] = {
        {" ", " ", " ", Shown::Kind::Message, "金额不能为空!", 0},
        {"5", " ", "", Shown::Kind::Tell, "请选择正确的转出账户！", 1},
        {"5", "甲账户", " ", Shown::Kind::Tell, "请选择正确的转入账户！", 2},
        {"5", "甲账户", " 甲账户 ", Shown::Kind::Tell, "转入账户和转出账户不能重复！", 1},
        {"-", "甲账户", "乙账户", Shown::Kind::Message, nullptr, 0},
        {"1-2", "甲账户", "乙账户", Shown::Kind::Message, nullptr, 0},
        {"0.00001", "甲账户", "乙账户", Shown::Kind::Message, nullptr, 0},
    };
    QWidget* const fields[] = {window->Edit1, window->ComboBox1, window->ComboBox2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        dialogs->clear();
        fill(QString::fromLatin1(c.amount), QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        // Focus starts on the remark, so the focus check shows where the refusal moved it.
        window->Edit10->setFocus();
        window->BitBtn1->click();
        const Shown shown = dialogs->only();
        EXPECT_EQ(shown.kind, c.kind);
        if (c.message) {
            EXPECT_EQ(shown.text, QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(shown.text.contains(QString::fromLatin1(c.amount))) << shown.text.toStdString();
        }
        if (c.kind == Shown::Kind::Tell) {
            EXPECT_EQ(shown.caption, QStringLiteral("提示"));
            EXPECT_EQ(shown.icon, ui::Icon::Error);
        }
        // Focus is checked only for fixed messages; the amount-format message is not checked for
        // focus.
        if (c.message) {
            EXPECT_EQ(window->focusWidget(), fields[c.focus]);
        }
        // The remark survives each refusal.
        EXPECT_EQ(window->Edit10->text(), QStringLiteral("备用金"));
    }
    // Only the SetUp row remains.
    EXPECT_EQ(journalRows().size(), 1);
    EXPECT_EQ(balanceList(), QStringList{"甲账户:500"});
}

TEST_F(TzhuanyiTest, AFailedSecondRowStoresNeitherAndSaysNoSuccess) {
    // The SetUp row makes the count 1. The first transfer row passes (1 < 2), and the second sees
    // 2 and aborts. The journal is still at one row afterwards, so the first insert was undone
    // too.
    failInsertsInto(QStringLiteral("应收款还款记录"), 2);
    fill("100", "甲账户", "乙账户");
    window->BitBtn1->click();
    const Shown shown = dialogs->only();
    EXPECT_EQ(shown.kind, Shown::Kind::Message);
    EXPECT_TRUE(shown.text.contains(QStringLiteral("磁盘已满"))) << shown.text.toStdString();
    EXPECT_EQ(journalRows().size(), 1);
    EXPECT_EQ(balanceList(), QStringList{"甲账户:500"});
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("100"));
}

// The list window gets the transfer window through setTransferWindow; neither is shown in SetUp.
class TjiecunbaobiaoTest : public funds_testing::FundsTest {
protected:
    void SetUp() override {
        FundsTest::SetUp();
        operators::setCurrentOperator({QStringLiteral("王五"), QString()});
        transfer = std::make_unique<funds::Tzhuanyi>();
        window = std::make_unique<funds::Tjiecunbaobiao>();
        window->setTransferWindow(transfer.get());
    }
    // The cash account nets 100 - 30.5 = 69.5. 已删除账户 has journal rows but no account row, one row
    // has no account, and the overdraft gives -99.99. Total: 69.5 + 7 - 3 - 99.99 = -26.49.
    void fillJournal() {
        journal("现金账户", "100", "期初应收款收入");
        journal("现金账户", "-30.5", "应付款结帐");
        journal("已删除账户", "7");
        journal("", "-3");
        journal("透支账户", "-99.99");
    }
    // Reads columns 0 and 1 as displayed text, so amounts show with two decimals.
    QStringList shownRows() const {
        QAbstractItemModel* model = window->DBGridEh2->view()->model();
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString() + ":" + model->index(row, 1).data().toString();
        return rows;
    }
    QStringList footer() const { return {window->DBGridEh2->footerText(0), window->DBGridEh2->footerText(1)}; }
    std::unique_ptr<funds::Tzhuanyi> transfer;
    std::unique_ptr<funds::Tjiecunbaobiao> window;
};

// An empty journal shows no rows and a total of 0.00. Rows added later appear only after
// reopening, so the list is loaded on show. The row without account shows an empty name.
TEST_F(TjiecunbaobiaoTest, ListsEveryAccountOfTheJournalWithTheTotal) {
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("银行账户资金管理"));
    QAbstractItemModel* model = window->DBGridEh2->view()->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("银行账户"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("金额(元)"));
    EXPECT_TRUE(shownRows().isEmpty());
    EXPECT_EQ(footer(), (QStringList{"合计", "0.00"}));

    fillJournal();
    window->hide();
    window->show();
    EXPECT_EQ(shownRows(), (QStringList{":-3.00", "透支账户:-99.99", "现金账户:69.50", "已删除账户:7.00"}));
    EXPECT_EQ(footer(), (QStringList{"合计", "-26.49"}));
}

// Enter means nothing in the list; only a button that has the focus takes it, as a click.
TEST_F(TjiecunbaobiaoTest, EnterInTheListStartsNoTransferButAFocusedButtonTakesIt) {
    fillJournal();
    window->show();
    QWidget* list = window->DBGridEh2->view();
    list->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(list, key);
    EXPECT_TRUE(dialogs->modalWindows.isEmpty()) << dialogs->modalWindows.join(u',').toStdString();
    EXPECT_TRUE(window->isVisible());
    for (const QPushButton* button : window->findChildren<QPushButton*>())
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();

    window->BitBtn5->setFocus();
    QTest::keyClick(window->BitBtn5, Qt::Key_Return);
    EXPECT_EQ(dialogs->modalWindows, QStringList{"Tzhuanyi"});
    window->BitBtn2->setFocus();
    QTest::keyClick(window->BitBtn2, Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(TjiecunbaobiaoTest, ATransferShowsItsBalancesWhenTheDialogCloses) {
    fillJournal();
    window->show();
    // Runs when the transfer dialog opens modally and saves 100 from the cash account to 工商银行, an
    // account with no journal rows yet.
    dialogs->onModal(QStringLiteral("Tzhuanyi"), [](QDialog& dialog) {
        auto& transfer = static_cast<funds::Tzhuanyi&>(dialog);
        transfer.ComboBox1->setEditText(QStringLiteral("现金账户"));
        transfer.ComboBox2->setEditText(QStringLiteral("工商银行"));
        transfer.Edit1->setText(QStringLiteral("100"));
        transfer.BitBtn1->click();
    });
    window->BitBtn5->click();
    EXPECT_EQ(dialogs->modalWindows, QStringList{"Tzhuanyi"});
    EXPECT_EQ(dialogs->only().text, QStringLiteral("银行账户间资金转移保存成功！"));
    // On close the list reloads: cash 69.5 - 100 = -30.50, a new 工商银行 row of 100.00, and the total
    // unchanged.
    EXPECT_EQ(shownRows(),
              (QStringList{":-3.00", "工商银行:100.00", "透支账户:-99.99", "现金账户:-30.50", "已删除账户:7.00"}));
    EXPECT_EQ(footer(), (QStringList{"合计", "-26.49"}));
}

TEST_F(TjiecunbaobiaoTest, SortsOnATitleClickAndFinds) {
    fillJournal();
    window->show();
    // Sorting ascending by amount gives -99.99, -3, 7, 69.5. A second click reverses it, and the
    // footer total does not change.
    window->DBGridEh2->clickTitle(1);
    EXPECT_EQ(shownRows(), (QStringList{"透支账户:-99.99", ":-3.00", "已删除账户:7.00", "现金账户:69.50"}));
    window->DBGridEh2->clickTitle(1);
    EXPECT_EQ(shownRows().first(), QStringLiteral("现金账户:69.50"));
    EXPECT_EQ(footer(), (QStringList{"合计", "-26.49"}));
    // findNext matches part of a name and makes the found row current.
    EXPECT_TRUE(window->DBGridEh2->findNext(QStringLiteral("透支")));
    EXPECT_EQ(window->DBGridEh2->currentText("银行账户"), QStringLiteral("透支账户"));
}

TEST_F(TjiecunbaobiaoTest, ExportsTheListWithItsTotalUnderTheDefaultName) {
    fillJournal();
    window->show();
    // Queues the answer the next file dialog gives. The window appends ".csv" and offers its
    // default directory.
    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("资金")), 2});
    window->BitBtn4->click();
    ASSERT_EQ(dialogs->fileRequests.size(), 1);
    EXPECT_EQ(dialogs->fileRequests.first().directory, QStringLiteral("银行账户资金报表"));
    EXPECT_EQ(dialogs->only().text, QStringLiteral("导出数据成功！"));
    QFile file(path(QStringLiteral("资金.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(file.readAll());
    // Lines that end in "\r" check the CRLF line ends as well.
    for (const char* line :
         {"银行账户,金额(元)", "现金账户,69.50\r", "已删除账户,7.00\r", "透支账户,-99.99", "合计,-26.49"})
        EXPECT_TRUE(csv.contains(QString::fromUtf8(line))) << line << "\n" << csv.toStdString();
}

// Two stand-alone actions are registered under the names that createWindows looks up. Triggering
// them must open the cash book and then the balances. The balances handler clicks BitBtn5, so the
// transfer dialog opens third, and the cash-book window is parented to the owner.
TEST_F(TjiecunbaobiaoTest, TheMainMenuOpensTheCashBookAndTheBalances) {
    QWidget owner;
    QAction cashBookItem;
    QAction balancesItem;
    ui::registerMenuItem(QStringLiteral("N27"), &cashBookItem);
    ui::registerMenuItem(QStringLiteral("N24"), &balancesItem);
    funds::createWindows(&owner);
    dialogs->onModal(QStringLiteral("Tjiecunbaobiao"),
                     [](QDialog& balances) { balances.findChild<QPushButton*>(QStringLiteral("BitBtn5"))->click(); });
    cashBookItem.trigger();
    balancesItem.trigger();
    EXPECT_EQ(dialogs->modalWindows, (QStringList{"Tzhichu", "Tjiecunbaobiao", "Tzhuanyi"}));
    EXPECT_NE(owner.findChild<funds::Tzhichu*>(), nullptr);
}

} // namespace
