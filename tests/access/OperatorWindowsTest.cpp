/*
 * Exercises the operator list Tcaozuorenyuan together with its add window Txinzengcaozuo and its
 * modify window Txiugaicaozuo. The fixture creates all three, wires the two edit windows into the
 * list with setEditWindows, and logs in as the administrator. TearDown destroys the windows in
 * reverse order of creation. Tests act through the widgets or the operators functions. They then
 * compare the grid, the checked flag boxes, the recorded dialogs and the rows of 人员 read back with
 * SQL. Parameterised suites cover each refused save and the administrator's protection, and a last
 * test scans the ledger file for password bytes.
 */
#include "AccessTest.h"

#include "access/CurrentOperator.h"
#include "access/Operators.h"
#include "access/Password.h"
#include "access/Tcaozuorenyuan.h"
#include "access/Txinzengcaozuo.h"
#include "access/Txiugaicaozuo.h"
#include "store/TDM1.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using operators::Flags;

namespace {

// Numbers run from 1 to 13. flagsFrom({2, 13}) sets indices 1 and 12.
Flags flagsFrom(std::initializer_list<int> numbers) {
    Flags flags{};
    for (int number : numbers)
        flags[number - 1] = true;
    return flags;
}

Flags shownFlags(const operators::FlagBoxes& boxes) {
    return operators::checkedFlags(boxes);
}

class OperatorWindows : public access_testing::AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        list = std::make_unique<operators::Tcaozuorenyuan>();
        adding = std::make_unique<operators::Txinzengcaozuo>();
        changing = std::make_unique<operators::Txiugaicaozuo>();
        list->setEditWindows(adding.get(), changing.get());
        operators::setCurrentOperator({operators::administratorName, {}});
    }
    void TearDown() override {
        changing.reset();
        adding.reset();
        list.reset();
        AccessTest::TearDown();
    }

    // Reads one column of every grid row, top to bottom.
    QStringList gridColumn(int column) const {
        QStringList cells;
        for (int row = 0; row < list->StringGrid1->rowCount(); ++row)
            cells << list->StringGrid1->item(row, column)->text();
        return cells;
    }
    void selectRow(int row) {
        list->StringGrid1->selectRow(row);
        list->StringGrid1->setCurrentCell(row, 0);
    }
    // Rows of 人员 as "name|flag1…flag13", the flags as stored numbers.
    QStringList operatorRows() const {
        // The || operator joins the name, a bar and the thirteen flag columns. With flags 1 and 13
        // set this gives "-1", then eleven "0", then "-1": Bob|-100000000000-1.
        return column("select 用户名 || '|' || [1]||[2]||[3]||[4]||[5]||[6]||[7]||[8]||[9]||[10]||[11]||[12]||"
                      "[13] from 人员 order by rowid");
    }
    void fill(operators::OperatorForm& form, const QString& name, const QString& password, const QString& repeat) {
        form.Edit1->setText(name);
        form.Edit3->setText(password);
        form.Edit4->setText(repeat);
    }
    QString storedPassword(const QString& name) const {
        // ifnull turns NULL into the text 'NULL', so a missing password reads differently from an
        // empty one.
        return column(QStringLiteral("select ifnull(密码,'NULL') from 人员 where 用户名='%1'").arg(name)).value(0);
    }

    std::unique_ptr<operators::Tcaozuorenyuan> list;
    std::unique_ptr<operators::Txinzengcaozuo> adding;
    std::unique_ptr<operators::Txiugaicaozuo> changing;
};

// The row with an empty name must not be listed. The password column shows asterisks only where a
// password was set.
TEST_F(OperatorWindows, ListShowsOperatorsInTableOrderWithoutTheirPasswords) {
    operators::addOperator("Zoe", "zoe-secret", flagsFrom({2, 13}));
    insertOperatorRow("", "x", {});
    operators::addOperator("Anna", {}, flagsFrom({5}));
    showActive(*list);

    EXPECT_EQ(gridColumn(0), QStringList({"系统管理员", "Zoe", "Anna"}));
    EXPECT_EQ(gridColumn(1), QStringList({"", "******", ""}));
    EXPECT_EQ(list->StringGrid1->currentRow(), 0);
    // The administrator row, current after showing, displays every flag checked.
    EXPECT_EQ(shownFlags(list->CheckBox), flagsFrom({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));

    const QPoint secondRow = list->StringGrid1->visualItemRect(list->StringGrid1->item(1, 0)).center();
    QTest::mouseClick(list->StringGrid1->viewport(), Qt::LeftButton, {}, secondRow);
    // After clicking the second row, the boxes must show that operator's flags 2 and 13.
    QTest::mouseDClick(list->StringGrid1->viewport(), Qt::LeftButton, {}, secondRow);
    EXPECT_EQ(shownFlags(list->CheckBox), flagsFrom({2, 13}));

    // Any window over the list sends the selection back to the first operator.
    list->BitBtn1->click();
    // BitBtn1 opens the add window modally, and the list then returns to the first row.
    EXPECT_EQ(dialogs->modalWindows, QStringList{"Txinzengcaozuo"});
    EXPECT_EQ(list->StringGrid1->currentRow(), 0);
    EXPECT_EQ(shownFlags(list->CheckBox), flagsFrom({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

struct AdministratorRefusal {
    const char* button;
    const char* message;
};

void PrintTo(const AdministratorRefusal& c, std::ostream* os) {
    *os << c.button;
}

class AdministratorIsProtected : public OperatorWindows, public ::testing::WithParamInterface<AdministratorRefusal> {};

TEST_P(AdministratorIsProtected, WhoeverIsLoggedIn) {
    // A non-administrator is logged in, so the refusal must not depend on who is logged in.
    operators::setCurrentOperator({"Bob", {}});
    operators::addOperator("Bob", {}, flagsFrom({1}));
    showActive(*list);
    selectRow(0);
    // The button is looked up by the object name given in the parameter.
    list->findChild<QPushButton*>(GetParam().button)->click();

    EXPECT_EQ(dialogs->only().text, GetParam().message);
    EXPECT_EQ(dialogs->only().caption, "提示");
    EXPECT_EQ(dialogs->only().icon, ui::Icon::Error);
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
    // Nothing may change. The administrator's flags read back as 1 each, while the operator's flag
    // 1 reads -1.
    EXPECT_EQ(operatorRows(), QStringList({"系统管理员|1111111111111", "Bob|-1000000000000"}));
}

INSTANTIATE_TEST_SUITE_P(
    ModifyAndDelete, AdministratorIsProtected,
    ::testing::Values(AdministratorRefusal{"BitBtn2",
                                           "对不起！系统管理员的信息不能修改！如要修改密码，请点击“密码修改”！"},
                      AdministratorRefusal{"BitBtn3", "对不起！系统管理员不能删除！"}),
    [](const auto& info) { return std::string(info.param.button); });

// The first question is answered No and nothing is deleted. The second is answered Yes, which
// removes the row from both the grid and the table.
TEST_F(OperatorWindows, DeletingAnOperatorAsksOnceAndOnlyOkDeletes) {
    operators::addOperator("Bob", {}, {});
    operators::addOperator("Eve", {}, {});
    showActive(*list);

    selectRow(1);
    dialogs->answer({false});
    list->BitBtn3->click();
    EXPECT_EQ(dialogs->only().text, "确实删除该操作人员？该删除不可恢复！请谨慎操作！");
    EXPECT_EQ(dialogs->only().caption, "删除记录");
    EXPECT_EQ(gridColumn(0), QStringList({"系统管理员", "Bob", "Eve"}));

    dialogs->clear();
    selectRow(1);
    dialogs->answer({true});
    list->BitBtn3->click();
    EXPECT_EQ(dialogs->texts(),
              QStringList({"确实删除该操作人员？该删除不可恢复！请谨慎操作！", "删除操作人员成功！"}));
    EXPECT_EQ(dialogs->shown.last().icon, ui::Icon::Information);
    EXPECT_EQ(gridColumn(0), QStringList({"系统管理员", "Eve"}));
    EXPECT_EQ(column("select 用户名 from 人员 order by rowid"), QStringList({"系统管理员", "Eve"}));
}

TEST_F(OperatorWindows, NewOperatorIsSavedWithHashedPasswordAndTheWindowStaysReady) {
    showActive(*list);
    // The list is shown first so the refresh of its grid after saving can be checked.
    showActive(*adding);
    EXPECT_EQ(QApplication::focusWidget(), adding->Edit1);
    // The name is typed with spaces around it, and the saved row starts with "Bob|", so the name
    // is trimmed. Return then walks Edit1, Edit3, Edit4 and BitBtn1 without a dialog.
    QTest::keyClicks(adding->Edit1, "  Bob ");
    QTest::keyClick(adding->Edit1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), adding->Edit3);
    QTest::keyClicks(adding->Edit3, "Pw1");
    QTest::keyClick(adding->Edit3, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), adding->Edit4);
    QTest::keyClicks(adding->Edit4, "Pw1");
    QTest::keyClick(adding->Edit4, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), adding->BitBtn1);
    EXPECT_TRUE(dialogs->shown.isEmpty());
    adding->CheckBox[0]->setChecked(true);
    adding->CheckBox[12]->setChecked(true);
    QTest::keyClick(adding->BitBtn1, Qt::Key_Return);

    EXPECT_EQ(dialogs->only().text, "新增操作人员成功！");
    EXPECT_EQ(dialogs->only().icon, ui::Icon::Information);
    EXPECT_EQ(operatorRows().value(1), "Bob|-100000000000-1");
    const QString stored = storedPassword("Bob");
    EXPECT_TRUE(operators::isPasswordHash(stored));
    // Lower-case "pw1" matches the hash stored for "Pw1", so letter case is ignored.
    EXPECT_TRUE(operators::passwordMatches(stored, "pw1"));
    // After saving, the window stays open with empty fields and boxes, ready for the next
    // operator.
    EXPECT_TRUE(adding->isVisible());
    for (QLineEdit* field : {adding->Edit1, adding->Edit3, adding->Edit4})
        EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(shownFlags(adding->CheckBox), Flags{});
    EXPECT_EQ(gridColumn(0), QStringList({"系统管理员", "Bob"}));
    EXPECT_EQ(gridColumn(1), QStringList({"", "******"}));
}

struct RefusedSave {
    const char* label;
    const char* name;
    const char* password;
    const char* repeat;
    const char* message;
    const char* focus;     // the field that gets the focus
    const char* nameAfter; // what the name field holds afterwards
};

void PrintTo(const RefusedSave& c, std::ostream* os) {
    *os << c.label;
}

class NewOperatorRefused : public OperatorWindows, public ::testing::WithParamInterface<RefusedSave> {};

TEST_P(NewOperatorRefused, WritesNothing) {
    const RefusedSave& c = GetParam();
    operators::addOperator("Bob", {}, {});
    showActive(*adding);
    fill(*adding, c.name, c.password, c.repeat);
    adding->BitBtn1->click();

    EXPECT_EQ(dialogs->only().text, c.message);
    EXPECT_EQ(dialogs->only().caption, "提示");
    EXPECT_EQ(dialogs->only().icon, ui::Icon::Error);
    EXPECT_EQ(column("select 用户名 from 人员 order by rowid"), QStringList({"系统管理员", "Bob"}));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focus);
    EXPECT_EQ(adding->Edit1->text(), c.nameAfter);
    // Only a password mismatch empties both password fields. The name is kept and focus goes to
    // Edit3.
    if (QString(c.message) == "两次密码不一致！") {
        EXPECT_TRUE(adding->Edit3->text().isEmpty());
        EXPECT_TRUE(adding->Edit4->text().isEmpty());
    }
}

std::string caseLabel(const ::testing::TestParamInfo<RefusedSave>& info) {
    return info.param.label;
}

// The padded administrator name is refused as taken, which shows names are trimmed before the
// duplicate check.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewOperatorRefused,
    ::testing::Values(RefusedSave{"BlankName", "   ", "a", "a", "用户名不能为空！", "Edit1", ""},
                      RefusedSave{"TakenName", "Bob", "a", "a", "此用户名已经存在！", "Edit1", ""},
                      RefusedSave{"Administrator", " 系统管理员 ", "", "", "此用户名已经存在！", "Edit1", ""},
                      RefusedSave{"PasswordsDiffer", "Eve", "abc", "ABC", "两次密码不一致！", "Edit3", "Eve"}),
    caseLabel);

TEST_F(OperatorWindows, SelectAllCaptionSurvivesShowingTheWindowAgain) {
    showActive(*adding);
    // The first click checks every box and switches the caption.
    adding->Button1->click();
    EXPECT_EQ(adding->Button1->text(), "全清");
    EXPECT_EQ(shownFlags(adding->CheckBox), flagsFrom({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));

    adding->hide();
    // Showing the window again clears the boxes but keeps the caption, so the next click clears
    // boxes that are already empty and switches the caption back.
    showActive(*adding);
    EXPECT_EQ(shownFlags(adding->CheckBox), Flags{});
    EXPECT_EQ(adding->Button1->text(), "全清");
    adding->Button1->click();
    EXPECT_EQ(adding->Button1->text(), "全选");
    EXPECT_EQ(shownFlags(adding->CheckBox), Flags{});
}

TEST_F(OperatorWindows, ModifyOpensWithEmptyPasswordsAndKeepsTheStoredOneWhenLeftEmpty) {
    operators::addOperator("Bob", "Old1", flagsFrom({4, 6}));
    const QString before = storedPassword("Bob");
    showActive(*list);
    selectRow(1);
    // The handler runs when BitBtn2 shows Txiugaicaozuo modally, so the test can work in the
    // window while it is open.
    dialogs->onModal("Txiugaicaozuo", [&](QDialog& shown) {
        showActive(shown);
        EXPECT_EQ(changing->Edit1->text(), "Bob");
        EXPECT_EQ(QApplication::focusWidget(), changing->Edit1);
        EXPECT_TRUE(changing->Edit3->text().isEmpty());
        EXPECT_TRUE(changing->Edit4->text().isEmpty());
        EXPECT_EQ(shownFlags(changing->CheckBox), flagsFrom({4, 6}));
        changing->Edit1->setText(" Robert ");
        changing->CheckBox[3]->setChecked(false);
        changing->BitBtn1->click();
        EXPECT_FALSE(changing->isVisible());
    });
    list->BitBtn2->click();

    EXPECT_EQ(dialogs->only().text, "修改操作人员成功！请牢记编号和密码！");
    EXPECT_EQ(dialogs->only().icon, ui::Icon::Information);
    // Flag 4 is now clear and flag 6 set: five "0", then "-1", then seven "0". The new name is
    // stored trimmed.
    EXPECT_EQ(operatorRows().value(1), "Robert|00000-10000000");
    // Leaving both password fields empty keeps the old hash unchanged.
    EXPECT_EQ(storedPassword("Robert"), before);
    EXPECT_EQ(gridColumn(0), QStringList({"系统管理员", "Robert"}));
}

TEST_F(OperatorWindows, ModifySetsANewPasswordWhenBothFieldsAgree) {
    operators::addOperator("Bob", "Old1", {});
    // setOldName names the row to update without going through the list.
    changing->setOldName("Bob");
    showActive(*changing);
    fill(*changing, "Bob", "New2", "New2");
    changing->BitBtn1->click();
    EXPECT_EQ(dialogs->only().text, "修改操作人员成功！请牢记编号和密码！");
    // Any letter case of the new password matches, and the old one no longer does.
    EXPECT_TRUE(operators::passwordMatches(storedPassword("Bob"), "NEW2"));
    EXPECT_FALSE(operators::passwordMatches(storedPassword("Bob"), "Old1"));
}

class ModifyRefused : public OperatorWindows, public ::testing::WithParamInterface<RefusedSave> {};

TEST_P(ModifyRefused, WritesNothing) {
    const RefusedSave& c = GetParam();
    operators::addOperator("Bob", {}, {});
    operators::addOperator("Eve", {}, flagsFrom({7}));
    // The snapshot covers both operators, so a refused rename onto another operator's row is
    // caught too.
    const QStringList before = operatorRows();
    changing->setOldName("Eve");
    showActive(*changing);
    fill(*changing, c.name, c.password, c.repeat);
    changing->BitBtn1->click();

    EXPECT_EQ(dialogs->only().text, c.message);
    EXPECT_EQ(dialogs->only().icon, ui::Icon::Error);
    EXPECT_EQ(operatorRows(), before);
    EXPECT_TRUE(changing->isVisible());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focus);
    EXPECT_EQ(changing->Edit1->text(), c.nameAfter);
}

// Renaming onto an existing name would merge two operators, or make a second administrator.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModifyRefused,
    ::testing::Values(RefusedSave{"EmptyName", "", "", "", "用户名不能为空！", "Edit1", ""},
                      RefusedSave{"PasswordsDiffer", "Eve", "abc", "abd", "两次密码不一致！", "Edit3", "Eve"},
                      RefusedSave{"RenameOntoOperator", "Bob", "", "", "此用户名已经存在！", "Edit1", ""},
                      RefusedSave{"RenameOntoAdministrator", "系统管理员", "", "", "此用户名已经存在！", "Edit1", ""}),
    caseLabel);

// Passwords reach the table through adding, modifying and setPassword. The connection is closed
// before the file is read.
TEST_F(OperatorWindows, NoPasswordCanBeFoundInTheLedgerFile) {
    SKIP_ON_SERVER();
    const QStringList passwords{"Tr0ub4dor&3", "correcthorse", "密码一二三", "Qx7pLm"};
    operators::addOperator("Bob", passwords[0], flagsFrom({1}));
    operators::addOperator("Eve", passwords[1], {});
    operators::modifyOperator("Eve", "Eve", passwords[2], {});
    operators::setPassword("Bob", passwords[3]);
    store::DM1.ADOConnection1.close();

    QFile ledger(path("mdb/zhangwu.mdb"));
    ASSERT_TRUE(ledger.open(QIODevice::ReadOnly));
    const QByteArray bytes = ledger.readAll();
    for (const QString& password : passwords) {
        // Each password is looked for as typed and as foldLatinCase gives it.
        for (const QString& form : {password, operators::foldLatinCase(password)}) {
            EXPECT_FALSE(bytes.contains(form.toUtf8())) << form.toStdString();
            // utf16() with size()*2 bytes gives the UTF-16 form in the machine's byte order.
            EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(form.utf16()), form.size() * 2)))
                << form.toStdString();
        }
    }
}

} // namespace
