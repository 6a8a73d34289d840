/*
 * Exercises the merchant list window Txinhuiyuan together with its edit dialog Txiugaihuiyuan and
 * its import dialog Tdaoru against the test database. The fixture builds all three windows for
 * each test and links the list to the other two. As a result, the list's buttons and popup items
 * open those same objects as modal dialogs, and the tests reach into them through onModal
 * callbacks. Each test drives the widgets directly. It then checks three things: the message boxes
 * recorded by dialogs, the rows of the list's query store::DM1.ADOQuery3 read through listed(),
 * and the stored rows returned by merchants(). open() must run before working with the list,
 * because it shows the window and then drops any messages raised while it opened.
 */
#include "MasterdataTest.h"

#include "masterdata/Tdaoru.h"
#include "masterdata/Txinhuiyuan.h"
#include "masterdata/Txiugaihuiyuan.h"
#include "store/ProgramFolder.h"
#include "store/TDM1.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

namespace masterdata_testing {
namespace {

using masterdata::Tdaoru;
using masterdata::Txinhuiyuan;
using masterdata::Txiugaihuiyuan;
using testing_support::Shown;

// Receives the URLs the program asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public slots:
    // Called by QDesktopServices under the slot name "open" once this object is registered with
    // setUrlHandler. It records each URL in place of the desktop opening it.
    void open(const QUrl& url) { opened << url; }

public:
    QList<QUrl> opened;
};

// Owns the three windows for one test. list keeps plain pointers to modify and importing, so all
// three live exactly as long as the test does.
class MerchantWindowsTest : public MasterdataTest {
protected:
    // The base SetUp runs first, so the windows are constructed only after the shared test setup
    // is in place.
    void SetUp() override {
        MasterdataTest::SetUp();
        list = std::make_unique<Txinhuiyuan>();
        modify = std::make_unique<Txiugaihuiyuan>();
        importing = std::make_unique<Tdaoru>();
        // From here on, the modify and import commands on the list use these two instances. That
        // is why tests can read modify and importing inside an onModal callback.
        list->setOtherWindows(modify.get(), importing.get());
    }
    // The list goes first because it points at the other two windows. The base TearDown runs last,
    // after every window is gone.
    void TearDown() override {
        list.reset();
        modify.reset();
        importing.reset();
        MasterdataTest::TearDown();
    }

    // Showing the window can raise messages of its own. Clearing afterwards means each test's
    // dialogs->only() sees just the messages its own actions cause.
    void open() {
        showActive(*list);
        dialogs->clear();
    }
    // Reads the query the list displays, not the table. The result therefore reflects the
    // quick-search filter, in the query's row order.
    static QStringList listed() {
        QStringList names;
        for (int row = 0; row < store::DM1.ADOQuery3.rowCount(); ++row)
            names << store::DM1.ADOQuery3.text(row, QStringLiteral("商家名称"));
        return names;
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    // Follows the key with settle(), so assertions see the state after the key has been handled,
    // not in the middle of it.
    static void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(widget, key, modifiers);
        settle();
    }
    // Focuses the field before filling it, so a later Tab or Return really leaves this field and
    // runs its leave check. setText alone sends no key events.
    void type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->setText(text);
    }
    // Matches the caption exactly and returns nullptr when no popup action carries it.
    QAction* popupItem(const QString& caption) const {
        for (QAction* action : list->PopupMenu1->actions()) {
            if (action->text() == caption)
                return action;
        }
        return nullptr;
    }

    std::unique_ptr<Txinhuiyuan> list;
    std::unique_ptr<Txiugaihuiyuan> modify;
    std::unique_ptr<Tdaoru> importing;
};

// Dirties every entry field and the search, hides the list, and reopens it. Everything checked
// afterwards must come from the reset that opening performs.
TEST_F(MerchantWindowsTest, OpeningResetsTheFormAndTheSearchAndListsEveryMerchant) {
    insertMerchant({"宏达五金", "供应商", "王建国"});
    insertMerchant({"李记便利店", "客户"});
    open();
    list->fields.Edit1->setText(QStringLiteral("半截"));
    list->fields.ComboBox1->setCurrentText(QStringLiteral("其它"));
    list->fields.Memo2->setPlainText(QStringLiteral("备注"));
    list->ComboBox3->setCurrentText(QStringLiteral("联系人"));
    list->Edit7->setText(QStringLiteral("王"));
    // Proves the contact search on the character 王 narrowed two merchants to one. The full
    // two-name list after reopening therefore shows that the search really was reset.
    ASSERT_EQ(listed(), QStringList{QStringLiteral("宏达五金")});
    list->hide();
    open();

    EXPECT_EQ(list->windowTitle(), QStringLiteral("新增/修改供应商（客户）信息"));
    EXPECT_EQ(list->fields.ComboBox1->currentText(), QStringLiteral("供应商"));
    // The category box holds three choices and the search column box holds six. These counts fix
    // how many items reopening leaves in each.
    EXPECT_EQ(list->fields.ComboBox1->count(), 3);
    EXPECT_EQ(list->ComboBox3->currentText(), QStringLiteral("商家名称"));
    EXPECT_EQ(list->ComboBox3->count(), 6);
    EXPECT_TRUE(list->fields.Edit1->text().isEmpty());
    EXPECT_TRUE(list->fields.Memo2->toPlainText().isEmpty());
    EXPECT_TRUE(list->Edit7->text().isEmpty());
    EXPECT_EQ(listed(), (QStringList{"宏达五金", "李记便利店"}));
    QStringList titles;
    // Collects each grid column as "title:width", so one comparison fixes the order, the captions
    // and the widths together.
    for (const ui::GridColumn& column : list->DBGridEh1->columns())
        titles << QStringLiteral("%1:%2").arg(column.shownTitle()).arg(column.width);
    EXPECT_EQ(titles, (QStringList{"商家名称:120", "类别:70", "联系人:80", "联系电话:120", "地址:100", "备注:110"}));
    EXPECT_EQ(list->DBGridEh1->footerText(0), QStringLiteral("合计数量"));
    // Footer column 0 holds the label and column 1 holds the row count. Here the count is 2, one
    // for each inserted merchant.
    EXPECT_EQ(list->DBGridEh1->footerText(1), QStringLiteral("2"));
    EXPECT_EQ(list->DBGridEh1->hint(), QStringLiteral("单击列头可实现排序"));
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

TEST_F(MerchantWindowsTest, EnterWalksFromTheNameToTheSaveButtonAndShiftEnterBreaksAMemoLine) {
    open();
    const auto& f = list->fields;
    f.Edit1->setFocus();
    // Each pair is the widget holding focus and the widget that Return must move focus to, walked
    // in order from Edit1 to Memo1.
    const std::pair<QWidget*, QWidget*> walk[] = {
        {f.Edit1, f.ComboBox1}, {f.ComboBox1, f.Edit2}, {f.Edit2, f.Edit3}, {f.Edit3, f.Memo1}};
    for (const auto& [from, to] : walk) {
        ASSERT_EQ(focused(), from);
        press(from, Qt::Key_Return);
        EXPECT_EQ(focused(), to) << to->objectName().toStdString();
    }
    // In Memo1, Shift+Return inserts a line break instead of moving on, so "a", Shift+Return, "b"
    // yields "a\nb".
    QTest::keyClicks(f.Memo1, QStringLiteral("a"));
    press(f.Memo1, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(f.Memo1, QStringLiteral("b"));
    EXPECT_EQ(f.Memo1->toPlainText(), QStringLiteral("a\nb"));
    // Key_Enter, the keypad key, moves on just like Return. The chain then continues from Memo2 to
    // the save button BitBtn1.
    press(f.Memo1, Qt::Key_Enter);
    EXPECT_EQ(focused(), f.Memo2);
    press(f.Memo2, Qt::Key_Return);
    EXPECT_EQ(focused(), list->BitBtn1);

    // Choosing a category goes straight on to the contact.
    f.ComboBox1->setFocus();
    // Emitting activated stands in for picking the third item from the drop-down. The handler then
    // moves focus to Edit2 without any key press.
    emit f.ComboBox1->activated(2);
    EXPECT_EQ(focused(), f.Edit2);
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

TEST_F(MerchantWindowsTest, SavingRefusesAMissingNameOrCategoryAndANameTakenOnceTrimmed) {
    insertMerchant({"宏达五金", "供应商"});
    struct Case {
        const char* name;
        const char* category;
        const char* message;
        const char* caption;
        const char* focus;
        const char* nameAfter;
    };
    // Each case gives the typed name and category, the expected message, its caption, the
    // objectName that should end up focused, and what Edit1 holds afterwards. For example, " 宏达五金
    // " trims to the stored name and is refused with caption 提示 and an emptied Edit1. A blank
    // category keeps the name and puts focus on ComboBox1.
    const Case cases[] = {
        {"", "客户", "请填写商家名称！", "系统提示", "Edit1", ""},
        {"   ", "客户", "请填写商家名称！", "系统提示", "Edit1", ""},
        {"新商家", "  ", "必须为商家选择一个正确的类别！", "系统提示", "ComboBox1", "新商家"},
        {" 宏达五金  ", "客户", "此商家名称已经存在！", "提示", "Edit1", ""},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dialogs->clear();
        list->fields.Edit1->setText(QString::fromUtf8(c.name));
        list->fields.ComboBox1->setCurrentText(QString::fromUtf8(c.category));
        // Refilled before every attempt, so each case checks that a refusal leaves the other
        // fields untouched.
        list->fields.Edit2->setText(QStringLiteral("联系人留着"));
        list->BitBtn1->click();
        const Shown shown = dialogs->only();
        EXPECT_EQ(shown.text, QString::fromUtf8(c.message));
        EXPECT_EQ(shown.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(shown.icon, ui::Icon::Error);
        EXPECT_EQ(focused()->objectName(), QString::fromUtf8(c.focus));
        EXPECT_EQ(list->fields.Edit1->text(), QString::fromUtf8(c.nameAfter));
        EXPECT_EQ(list->fields.Edit2->text(), QStringLiteral("联系人留着"));
    }
    // No refused save wrote anything. Only the seeded merchant remains, with the columns
    // insertMerchant left out still NULL.
    EXPECT_EQ(merchants(), QStringList{QStringLiteral("宏达五金|供应商|<null>|<null>|<null>|<null>")});
}

TEST_F(MerchantWindowsTest, SavingStoresTrimmedTextsExactlyAndStartsTheNextMerchantInTheSameCategory) {
    open();
    const auto& f = list->fields;
    // The name carries quotes, a parenthesis, a semicolon and comment dashes. It must come back
    // byte for byte, with only its outer spaces removed.
    f.Edit1->setText(QStringLiteral("  O'Brien's 五金'); delete from 商家; --  "));
    f.ComboBox1->setCurrentText(QStringLiteral(" 客户 "));
    f.Edit2->setText(QStringLiteral(" 王建国"));
    f.Edit3->setText(QStringLiteral("0571-86123456 "));
    // Trimming removes the leading line break and the trailing spaces but keeps the inner line
    // break.
    f.Memo1->setPlainText(QStringLiteral("\n建材市场\nA 区 12 号  "));
    // An empty memo is stored as an empty text, which is why the expected row ends in "|" and not
    // "<null>".
    f.Memo2->setPlainText(QString());
    list->BitBtn1->click();

    const Shown shown = dialogs->only();
    EXPECT_EQ(shown.text, QStringLiteral("新增商家成功！"));
    EXPECT_EQ(shown.caption, QStringLiteral("提示"));
    EXPECT_EQ(shown.icon, ui::Icon::Information);
    EXPECT_EQ(merchants(),
              QStringList{QStringLiteral(
                  "O'Brien's 五金'); delete from 商家; --|客户|王建国|0571-86123456|建材市场\nA 区 12 号|")});
    EXPECT_EQ(listed(), QStringList{QStringLiteral("O'Brien's 五金'); delete from 商家; --")});
    EXPECT_EQ(list->DBGridEh1->footerText(1), QStringLiteral("1"));
    for (QLineEdit* field : {f.Edit1, f.Edit2, f.Edit3})
        EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(f.Memo1->toPlainText().isEmpty());
    // The category survives the save, trimmed from " 客户 " to "客户". The next merchant therefore
    // starts in the same category while the text fields are emptied.
    EXPECT_EQ(f.ComboBox1->currentText(), QStringLiteral("客户"));
    EXPECT_EQ(focused(), f.Edit1);
}

// Unlike saving, the leave check compares the name as typed. " 宏达五金" with its leading space passes
// silently and keeps its space, while the exact name is refused.
TEST_F(MerchantWindowsTest, LeavingTheNameFieldRefusesAnExistingNameAsTyped) {
    insertMerchant({"宏达五金", "供应商"});
    open();
    type(list->fields.Edit1, QStringLiteral(" 宏达五金"));
    press(list->fields.Edit1, Qt::Key_Tab);
    EXPECT_TRUE(dialogs->shown.isEmpty());
    EXPECT_EQ(list->fields.Edit1->text(), QStringLiteral(" 宏达五金"));

    type(list->fields.Edit1, QStringLiteral("宏达五金"));
    press(list->fields.Edit1, Qt::Key_Return);
    const Shown shown = dialogs->only();
    EXPECT_EQ(shown.text, QStringLiteral("此商家已经存在！"));
    EXPECT_EQ(shown.caption, QStringLiteral("提示"));
    EXPECT_EQ(shown.icon, ui::Icon::Error);
    // A refused name is cleared and focus stays in Edit1, so the user cannot move on with it.
    EXPECT_TRUE(list->fields.Edit1->text().isEmpty());
    EXPECT_EQ(focused(), list->fields.Edit1);
}

TEST_F(MerchantWindowsTest, TheQuickSearchFollowsEveryChangeOfTheTextInTheChosenColumn) {
    insertMerchant({"宏达五金", "供应商", "王建国"});
    insertMerchant({"O'Brien", "客户", "李芳"});
    // Leaves the contact NULL, which decides what the empty search text below returns.
    insertMerchant({"导入的商家", "客户"}); // no contact: NULL, as an import leaves an empty cell
    open();
    list->ComboBox3->setCurrentText(QStringLiteral("联系人"));
    // Choosing a column does not re-run the search by itself. Only a change of Edit7's text does.
    EXPECT_EQ(listed().size(), 3) << "changing the column alone does not search";

    list->Edit7->insert(QStringLiteral("王"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("宏达五金")});
    // With the text empty again, NULL contacts no longer match. That leaves two of the three
    // merchants, not all three.
    QTest::keyClick(list->Edit7, Qt::Key_Backspace);
    EXPECT_EQ(listed(), (QStringList{"宏达五金", "O'Brien"})) << "an empty text drops NULL contacts";

    list->ComboBox3->setCurrentText(QStringLiteral("商家名称"));
    // keyClicks sends one key at a time, so the search runs after each character. The apostrophe
    // is matched as a plain character.
    QTest::keyClicks(list->Edit7, QStringLiteral("O'B"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("O'Brien")});

    // A new merchant that does not match the search stays out of the list.
    list->fields.Edit1->setText(QStringLiteral("张师傅"));
    list->BitBtn1->click();
    EXPECT_EQ(listed(), QStringList{QStringLiteral("O'Brien")});
    EXPECT_EQ(merchants().size(), 4);

    dialogs->clear();
    // A column text that is not among the box's choices makes the next text change show an error
    // and leave the list empty, rather than run a query.
    list->ComboBox3->setCurrentText(QStringLiteral("价格"));
    QTest::keyClicks(list->Edit7, QStringLiteral("x"));
    const Shown shown = dialogs->only();
    EXPECT_EQ(shown.kind, Shown::Kind::Error);
    EXPECT_EQ(shown.text, QStringLiteral("“价格”不是可以查询的栏目！请从列表中选择。"));
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(MerchantWindowsTest, TheQuickSearchAlsoFindsByPinyin) {
    insertMerchant({"晨光文具店", "客户", "王建国"});
    insertMerchant({"重庆火锅", "客户", "李芳"});
    insertMerchant({"CG Trading", "供应商"});
    open();
    // Each case picks a search column and a text and names the merchants expected. The cases cover
    // pinyin initials ("cgwj"), full pinyin ("chongqing"), Chinese text, a text that also matches
    // a Latin name literally ("CG"), no match, and contact initials.
    const struct {
        const char* column;
        const char* typed;
        QStringList found;
    } cases[] = {
        {"商家名称", "cgwj", {"晨光文具店"}}, {"商家名称", "CG", {"晨光文具店", "CG Trading"}},
        {"商家名称", "cq", {"重庆火锅"}},     {"商家名称", "chongqing", {"重庆火锅"}},
        {"商家名称", "火锅", {"重庆火锅"}},   {"商家名称", "xyz", {}},
        {"联系人", "wjg", {"晨光文具店"}},
    };
    for (const auto& [column, typed, found] : cases) {
        SCOPED_TRACE(typed);
        list->ComboBox3->setCurrentText(QString::fromUtf8(column));
        list->Edit7->setText(QString::fromUtf8(typed));
        // Both lists are sorted because only the set of matches is checked, not the order.
        QStringList names = listed();
        names.sort();
        QStringList expected = found;
        expected.sort();
        EXPECT_EQ(names, expected);
    }
}

// With no rows, the modify and delete buttons show no message and open no window.
TEST_F(MerchantWindowsTest, WithAnEmptyListModifyAndDeleteDoNothing) {
    open();
    list->BitBtn2->click();
    list->BitBtn3->click();
    EXPECT_TRUE(dialogs->shown.isEmpty());
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
}

TEST_F(MerchantWindowsTest, ModifyCopiesTheCurrentMerchantAndRenamingLeavesEntriesUnderTheOldName) {
    insertMerchant({"宏达五金", "供应商", "王建国", "0571", "建材市场", "月结"});
    insertMerchant({"李记便利店", "客户", "李芳", "138", "解放路\n88 号", "老客户"});
    // A receivable row that refers to the merchant by name. It is used below to show that a rename
    // leaves such rows alone.
    testing_support::execute(
        "insert into 应收款 (分店,日期,商家,金额,说明) values ('总店','2026-03-01','李记便利店',5000000,'')");
    open();
    // Selects the second merchant, so the dialog must load that row and not the first one.
    list->DBGridEh1->setCurrentRow(1);

    // The callback runs while BitBtn2's click holds the dialog open as a modal window, so these
    // checks happen between opening and closing.
    dialogs->onModal(QStringLiteral("Txiugaihuiyuan"), [this](QDialog&) {
        const auto& f = modify->fields;
        EXPECT_EQ(modify->windowTitle(), QStringLiteral("修改供应商（客户）信息"));
        EXPECT_EQ(modify->oldName(), QStringLiteral("李记便利店"));
        EXPECT_EQ((QStringList{f.Edit1->text(), f.ComboBox1->currentText(), f.Edit2->text(), f.Edit3->text(),
                               f.Memo1->toPlainText(), f.Memo2->toPlainText()}),
                  (QStringList{"李记便利店", "客户", "李芳", "138", "解放路\n88 号", "老客户"}));
        EXPECT_EQ(f.ComboBox1->count(), 3);
        f.Edit1->setText(QStringLiteral("李记超市"));
        // The modify dialog accepts an empty category. The saved row then has an empty text
        // between its separators ("李记超市||…").
        f.ComboBox1->setCurrentText(QString());
        modify->BitBtn1->click();
        EXPECT_FALSE(modify->isVisible());
    });
    list->BitBtn2->click();

    const Shown shown = dialogs->only();
    EXPECT_EQ(shown.text, QStringLiteral("修改商家信息成功！"));
    EXPECT_EQ(shown.icon, ui::Icon::Information);
    EXPECT_EQ(merchants(),
              (QStringList{"宏达五金|供应商|王建国|0571|建材市场|月结", "李记超市||李芳|138|解放路\n88 号|老客户"}));
    EXPECT_EQ(listed(), (QStringList{"宏达五金", "李记超市"}));
    // Renaming changes only the merchant table. The receivable still names the old merchant.
    EXPECT_EQ(column("select 商家 from 应收款"), QStringList{QStringLiteral("李记便利店")});
}

TEST_F(MerchantWindowsTest, ModifyKeepsItsOwnNameButRefusesAnEmptyOrAnotherMerchantsName) {
    insertMerchant({"宏达五金", "供应商"});
    insertMerchant({"李记便利店", "客户"});
    open();
    dialogs->onModal(QStringLiteral("Txiugaihuiyuan"), [this](QDialog&) {
        const auto& f = modify->fields;
        // Each pair is a typed name and its refusal. Both refusals clear Edit1 and keep the dialog
        // open.
        const std::pair<const char*, const char*> refusals[] = {{"", "商家名称不能为空！"},
                                                                {"李记便利店", "该商家名称已经存在！"}};
        for (const auto& [name, message] : refusals) {
            dialogs->clear();
            f.Edit1->setText(QString::fromUtf8(name));
            modify->BitBtn1->click();
            EXPECT_EQ(dialogs->only().text, QString::fromUtf8(message));
            EXPECT_EQ(dialogs->only().caption, QStringLiteral("提示"));
            EXPECT_TRUE(f.Edit1->text().isEmpty());
            EXPECT_TRUE(modify->isVisible());
        }
        // Leaving the field with another merchant's name is refused the same way.
        dialogs->clear();
        // The dialog must be shown and active for focus and Tab to work inside it.
        showActive(*modify);
        type(f.Edit1, QStringLiteral("李记便利店"));
        press(f.Edit1, Qt::Key_Tab);
        EXPECT_EQ(dialogs->only().text, QStringLiteral("该商家名称已经存在！"));

        dialogs->clear();
        // With no row chosen, the dialog edits the first merchant. Its own name is therefore
        // accepted, while another merchant's name is refused.
        f.Edit1->setText(QStringLiteral("宏达五金"));
        f.Edit2->setText(QStringLiteral("王建国"));
        modify->BitBtn1->click();
        EXPECT_EQ(dialogs->only().text, QStringLiteral("修改商家信息成功！"));
    });
    list->BitBtn2->click();
    // The dialog writes every field, so empty ones become empty texts.
    EXPECT_EQ(merchants(), (QStringList{"宏达五金|供应商|王建国|||", "李记便利店|客户|<null>|<null>|<null>|<null>"}));
}

TEST_F(MerchantWindowsTest, DeleteAsksOnceAndRemovesTheCurrentMerchantOnOk) {
    insertMerchant({"宏达五金", "供应商"});
    insertMerchant({"李记便利店", "客户"});
    open();
    list->DBGridEh1->setCurrentRow(1);
    // Queues the answers to the next two questions: the first is declined and the second accepted.
    dialogs->answer({false, true});

    // The first question, from BitBtn3, is declined, so both merchants remain.
    list->BitBtn3->click();
    EXPECT_EQ(listed().size(), 2);
    // The popup item asks the same question again. Accepting it removes the current row, row 1.
    popupItem(QStringLiteral("删除商家"))->trigger();

    ASSERT_EQ(dialogs->shown.size(), 2);
    for (const Shown& shown : dialogs->shown) {
        EXPECT_EQ(shown.kind, Shown::Kind::Ask);
        EXPECT_EQ(shown.text, QStringLiteral("确实删除该商家？该操作不可恢复！请谨慎操作！"));
        EXPECT_EQ(shown.caption, QStringLiteral("提示"));
    }
    EXPECT_EQ(merchants(), QStringList{QStringLiteral("宏达五金|供应商|<null>|<null>|<null>|<null>")});
    EXPECT_EQ(listed(), QStringList{QStringLiteral("宏达五金")});
    EXPECT_EQ(list->DBGridEh1->footerText(1), QStringLiteral("1"));
}

TEST_F(MerchantWindowsTest, ThePopUpMenuOffersTheFourListCommands) {
    insertMerchant({"宏达五金", "供应商"});
    open();
    QStringList captions;
    for (QAction* action : list->PopupMenu1->actions())
        captions << action->text();
    EXPECT_EQ(captions, (QStringList{"修改商家", "删除商家", "批量导入商家档案", "导出到EXCEL"}));

    // Both items open their windows modally. dialogs->modalWindows records them by objectName in
    // the order they opened.
    popupItem(QStringLiteral("修改商家"))->trigger();
    popupItem(QStringLiteral("批量导入商家档案"))->trigger();
    EXPECT_EQ(dialogs->modalWindows, (QStringList{"Txiugaihuiyuan", "Tdaoru"}));
}

TEST_F(MerchantWindowsTest, ExportWritesTheListUnderTheDefaultName) {
    insertMerchant({"宏达五金", "供应商", "王建国"});
    open();
    const QString file = path(QStringLiteral("商家列表.csv"));
    // Queues the save dialog's answer: a path in the test folder and filter index 2.
    dialogs->nextFile(ui::FileDialogResult{file, 2});
    popupItem(QStringLiteral("导出到EXCEL"))->trigger();

    ASSERT_EQ(dialogs->fileRequests.size(), 1);
    // The request carries the default folder and filter index 5. The file is still written to the
    // path the queued answer chose.
    EXPECT_EQ(dialogs->fileRequests[0].directory, QStringLiteral("供应商(客户)档案"));
    EXPECT_EQ(dialogs->fileRequests[0].filterIndex, 5);
    EXPECT_EQ(dialogs->only().text, QStringLiteral("导出数据成功！"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(written.readAll()).contains(QStringLiteral("宏达五金")));
}

TEST_F(MerchantWindowsTest, ImportAddsTheNamedRowsClosesTheWindowAndRefreshesTheList) {
    std::vector<QStringList> rows;
    // Ten named rows except rows 3 and 7, which have no name. Only 8 are imported, and with the
    // one existing merchant the list holds 9.
    for (int i = 1; i <= 10; ++i)
        rows.push_back({i == 3 || i == 7 ? QString() : QStringLiteral("导入商家%1").arg(i), QStringLiteral("客户")});
    const QString file = path(QStringLiteral("商家.xlsx"));
    writeWorkbook(Format::Xlsx, file, {QStringLiteral("Sheet1"), merchantSheet(rows)});
    insertMerchant({"宏达五金", "供应商"});
    open();

    dialogs->onModal(QStringLiteral("Tdaoru"), [&](QDialog&) {
        showActive(*importing);
        EXPECT_EQ(importing->windowTitle(), QStringLiteral("导入供应商客户档案"));
        EXPECT_TRUE(importing->Edit2->text().isEmpty());
        // The sheet name field defaults to "sheet1" in lower case.
        EXPECT_EQ(importing->Edit1->text(), QStringLiteral("sheet1"));

        // Clicking with an empty path warns and puts focus on the path field, without reading
        // anything.
        importing->BitBtn1->click();
        Shown shown = dialogs->only();
        EXPECT_EQ(shown.text, QStringLiteral("请正确选择相关EXCEL文件的路径！"));
        EXPECT_EQ(shown.caption, QStringLiteral("警告"));
        EXPECT_EQ(shown.icon, ui::Icon::Warning);
        EXPECT_EQ(focused(), importing->Edit2);

        dialogs->clear();
        // The path is padded with spaces and the sheet field is cleared. The import still finds
        // the file, and the sheet field is refilled with "sheet1".
        importing->Edit2->setText(QStringLiteral("  ") + file + QStringLiteral(" "));
        importing->Edit1->clear();
        importing->BitBtn1->click();
        shown = dialogs->only();
        EXPECT_EQ(shown.text, QStringLiteral("从EXCEL批量导入供应商客户档案成功!"));
        EXPECT_EQ(shown.caption, QStringLiteral("提示"));
        EXPECT_EQ(shown.icon, ui::Icon::Information);
        EXPECT_EQ(importing->Edit1->text(), QStringLiteral("sheet1"));
        EXPECT_FALSE(importing->isVisible());
    });
    // BitBtn5 opens the import dialog. When it closes, the list is refreshed with the new rows.
    list->BitBtn5->click();

    EXPECT_EQ(listed().size(), 9);
    EXPECT_EQ(list->DBGridEh1->footerText(1), QStringLiteral("9"));

    // The entry form now refuses an imported name.
    dialogs->clear();
    // Saving a merchant under an imported name is refused like any other existing name.
    list->fields.Edit1->setText(QStringLiteral("导入商家1"));
    list->BitBtn1->click();
    EXPECT_EQ(dialogs->only().text, QStringLiteral("此商家名称已经存在！"));
}

TEST_F(MerchantWindowsTest, AFailedImportSaysWhyAndKeepsTheWindowOpenWithItsFields) {
    const QString empty = path(QStringLiteral("空表.xlsx"));
    writeWorkbook(Format::Xlsx, empty, {QStringLiteral("Sheet1"), merchantSheet({{"", "客户"}})});
    struct Attempt {
        QString file;
        QString message;
        Shown::Kind kind;
    };
    // A missing file is reported as a Message. A sheet whose only row has no name is reported as a
    // Tell. Only part of each text is compared.
    const Attempt attempts[] = {
        {path(QStringLiteral("没有.xls")), QStringLiteral("找不到EXCEL文件"), Shown::Kind::Message},
        {empty, QStringLiteral("中没有填写商家名称的行，没有导入任何商家！"), Shown::Kind::Tell},
    };
    showActive(*importing);
    for (const Attempt& attempt : attempts) {
        dialogs->clear();
        importing->Edit2->setText(attempt.file);
        // Written in upper case to show that a failed import leaves the sheet name exactly as
        // typed.
        importing->Edit1->setText(QStringLiteral("SHEET1"));
        importing->BitBtn1->click();
        const Shown shown = dialogs->only();
        EXPECT_TRUE(shown.text.contains(attempt.message)) << shown.text.toStdString();
        EXPECT_EQ(shown.kind, attempt.kind);
        EXPECT_TRUE(importing->isVisible());
        EXPECT_EQ(importing->Edit2->text(), attempt.file);
        EXPECT_EQ(importing->Edit1->text(), QStringLiteral("SHEET1"));
    }
    // Neither attempt wrote a merchant.
    EXPECT_TRUE(merchants().isEmpty());
}

TEST_F(MerchantWindowsTest, TheImportWindowChoosesAWorkbookAndOpensTheHelpAtTheXlsxSection) {
    showActive(*importing);
    // The first queued answer is a cancelled dialog, which leaves Edit2 unchanged. The second
    // answer fills it.
    dialogs->nextFile(std::nullopt);
    dialogs->nextFile(ui::FileDialogResult{QStringLiteral("/data/商家.xlsx"), 2});
    importing->Edit2->setText(QStringLiteral("原来的"));
    importing->SpeedButton1->click();
    EXPECT_EQ(importing->Edit2->text(), QStringLiteral("原来的"));
    importing->SpeedButton1->click();
    EXPECT_EQ(importing->Edit2->text(), QStringLiteral("/data/商家.xlsx"));
    ASSERT_EQ(dialogs->fileRequests.size(), 2);
    EXPECT_EQ(dialogs->fileRequests[0].caption, QStringLiteral("请选择相应的Excel文件"));
    // The filter uses the "caption|pattern|" form, with .xls first and .xlsx also offered.
    EXPECT_TRUE(dialogs->fileRequests[0].filter.startsWith(QStringLiteral("Excel(*.xls)|*.xls|")));
    EXPECT_TRUE(dialogs->fileRequests[0].filter.contains(QStringLiteral("*.xlsx")));

    UrlCatcher catcher;
    // Routes file URLs to catcher, so clicking the label records the help URL and does not open
    // it.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QTest::mouseClick(importing->Label3, Qt::LeftButton);
    // The handler is removed before any ASSERT can return early. Otherwise the registration would
    // outlive catcher, a local that is destroyed at the end of the test.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0].toLocalFile(), store::programPath(QStringLiteral("help.html")));
    EXPECT_EQ(catcher.opened[0].fragment(), QStringLiteral("import-xlsx"));
    EXPECT_EQ(importing->Label3->text(), QStringLiteral("如何导入用EXCEL2007(2010)等编辑的表格?"));
}

} // namespace
} // namespace masterdata_testing

#include "MerchantWindowsTest.moc"
