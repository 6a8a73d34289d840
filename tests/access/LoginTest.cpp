/*
 * Drives the login window Tloginform through real key and mouse events. Each test seeds the
 * operators table, shows the window active, and then types or clicks as a user would. It then
 * checks the recorded dialogs, the current operator, the main-window hook counters and which menu
 * items are enabled. The Login fixture owns one window per test and destroys it before the shared
 * fixture tears down. A parameterised suite repeats the gating check once per permission flag. The
 * hint tests skip on a server ledger, and one test runs only there.
 */
#include "AccessTest.h"

#include "access/CurrentOperator.h"
#include "access/Operators.h"
#include "access/Password.h"
#include "access/Tloginform.h"
#include "settings/SettingsFile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

using operators::Flags;

namespace operators {
// Lets gtest print a flag parameter by its menu item instead of as raw bytes.
void PrintTo(const PermissionFlag& flag, std::ostream* os) {
    *os << flag.menuItem;
}
} // namespace operators
using testing_support::Shown;

namespace {

// Flag numbers start at 1, so onlyFlag(3) sets index 2 and leaves every other flag false.
Flags onlyFlag(int number) {
    Flags flags{};
    flags[number - 1] = true;
    return flags;
}

class Login : public access_testing::AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        window = std::make_unique<operators::Tloginform>();
    }
    void TearDown() override {
        window.reset();
        AccessTest::TearDown();
    }

    // findText returns -1 for a name that is not listed, so callers pass names already in the
    // combo.
    void chooseAndLogIn(const QString& name, const QString& password) {
        window->cbusername->setCurrentIndex(window->cbusername->findText(name));
        window->edtpassword->setText(password);
        window->button1->click();
    }

    // Checks every sign of a refused login: one error dialog with the given text, the window still
    // open, no operator set, focus on the expected field, and neither the status pane nor the
    // first-run timer touched.
    void expectRefused(const QString& text, QWidget* focus) {
        EXPECT_EQ(dialogs->only().text, text);
        EXPECT_EQ(dialogs->only().caption, "提示");
        EXPECT_EQ(dialogs->only().icon, ui::Icon::Error);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(operators::currentOperator().name.isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), focus);
        EXPECT_TRUE(shownOperators.isEmpty());
        EXPECT_EQ(firstRunTimerStarts, 0);
    }

    std::unique_ptr<operators::Tloginform> window;
};

TEST_F(Login, FreshLedgerAdministratorLogsInWithEmptyPasswordAndIsAskedForTheStoreName) {
    int settingsOpened = 0;
    bool loginStillOpen = false;
    // Records whether the login was still visible when item N17 fired, which shows the item is
    // triggered before the window hides.
    QObject::connect(item("N17"), &QAction::triggered, [&] {
        ++settingsOpened;
        loginStillOpen = window->isVisible();
    });
    showActive(*window);
    EXPECT_EQ(window->cbusername->currentText(), operators::administratorName);
    EXPECT_EQ(QApplication::focusWidget(), window->cbusername);

    // Return in the name combo only moves focus to the password field. The second Return, in the
    // password field, logs in.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window->edtpassword);
    QTest::keyClick(window->edtpassword, Qt::Key_Return);

    EXPECT_EQ(dialogs->texts(), QStringList{"请设置您的公司名称！"});
    EXPECT_EQ(dialogs->only().caption, "提示");
    EXPECT_EQ(dialogs->only().icon, ui::Icon::Information);
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_TRUE(loginStillOpen);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(operators::currentOperator().name, operators::administratorName);
    EXPECT_TRUE(operators::isAdministrator());
    EXPECT_EQ(shownOperators, QStringList{operators::administratorName});
    EXPECT_EQ(firstRunTimerStarts, 1);
    // The administrator ends up with every gated item enabled.
    for (const operators::PermissionFlag& flag : operators::permissionFlags)
        EXPECT_TRUE(item(flag.menuItem)->isEnabled()) << flag.menuItem;
}

TEST_F(Login, ListsOperatorsGreatestNameFirstAndStartsOnTheFirst) {
    nameTheStore();
    insertOperatorRow("Anna", {}, {});
    insertOperatorRow("Zoe", {}, {});
    insertOperatorRow("张三", {}, {});
    // Text left in the password field must be gone once the window is shown.
    window->edtpassword->setText("left over");
    showActive(*window);

    QStringList listed;
    for (int i = 0; i < window->cbusername->count(); ++i)
        listed << window->cbusername->itemText(i);
    // Chinese order, descending: Han names before Latin ones, 张 (zhang) before 系 (xi).
    EXPECT_EQ(listed, QStringList({"张三", "系统管理员", "Zoe", "Anna"}));
    EXPECT_EQ(window->cbusername->currentIndex(), 0);
    EXPECT_TRUE(window->edtpassword->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), window->cbusername);
}

TEST_F(Login, LetterCaseOfLatinLettersIsIgnoredAndThePasswordIsKeptAsTyped) {
    nameTheStore();
    operators::addOperator("Bob", "Secret7", onlyFlag(10));
    showActive(*window);

    chooseAndLogIn("Bob", "sECRET7");

    // Any unexpected dialog texts are joined into the failure message.
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join('|').toStdString();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(operators::currentOperator().name, "Bob");
    // The current operator keeps the password exactly as it was typed, not as it was stored.
    EXPECT_EQ(operators::currentOperator().password, "sECRET7");
    EXPECT_FALSE(operators::isAdministrator());
}

TEST_F(Login, WrongPasswordIsRefusedWithTheFocusOnThePassword) {
    nameTheStore();
    operators::addOperator("Bob", "Secret7", {});
    showActive(*window);

    chooseAndLogIn("Bob", "Secret8");

    expectRefused("密码错误，请重新输入！", window->edtpassword);
}

TEST_F(Login, TypedNameIsMatchedIgnoringCaseWhenLeavingTheList) {
    nameTheStore();
    insertOperatorRow("Bob", {}, onlyFlag(3));
    showActive(*window);
    // Selecting the preselected name first makes the typed text replace it.
    window->cbusername->lineEdit()->selectAll();
    QTest::keyClicks(window->cbusername, "bOB");
    QTest::keyClick(window->cbusername, Qt::Key_Return);

    EXPECT_TRUE(dialogs->shown.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), window->edtpassword);
    // The combo ends up showing the stored spelling, not the typed one.
    EXPECT_EQ(window->cbusername->currentText(), "Bob");
    QTest::keyClick(window->edtpassword, Qt::Key_Return);
    EXPECT_EQ(operators::currentOperator().name, "Bob");
    // Only flag 3 was set, and item N27 is expected to be enabled after the login.
    EXPECT_TRUE(item("N27")->isEnabled());
}

TEST_F(Login, UnknownNameIsRefusedWhenLeavingTowardsThePasswordAndAtLogin) {
    nameTheStore();
    showActive(*window);
    window->cbusername->lineEdit()->selectAll();
    QTest::keyClicks(window->cbusername, "nobody");

    QTest::keyClick(window->cbusername, Qt::Key_Return);
    expectRefused("不存在的操作员！", window->cbusername);
    // The unknown name stays selected, so the user can overwrite it at once.
    EXPECT_EQ(window->cbusername->lineEdit()->selectedText(), "nobody");

    // Leaving towards a button shows nothing; the login itself refuses.
    dialogs->clear();
    window->button1->setFocus();
    EXPECT_TRUE(dialogs->shown.isEmpty());
    window->button1->click();
    // The refusal at login uses a different text from the one shown when leaving the combo.
    expectRefused("不存在的操作人员！", window->cbusername);
}

TEST_F(Login, EmptyOperatorsTableRefusesEveryAttempt) {
    nameTheStore();
    // Deleting every row removes the administrator too, so even the default selection is refused.
    column("delete from 人员");
    showActive(*window);
    window->button1->click();
    expectRefused("不存在的操作人员！", window->cbusername);
}

TEST_F(Login, PlainTextPasswordOfAnOlderLedgerIsReplacedByItsHash) {
    nameTheStore();
    insertOperatorRow("Bob", "Plain9", {});
    showActive(*window);
    chooseAndLogIn("Bob", "pLAIN9");
    EXPECT_FALSE(window->isVisible());

    // After the login, the stored plain value must have become a hash that matches the password in
    // any letter case but not a different password.
    const QString stored = column("select 密码 from 人员 where 用户名='Bob'").value(0);
    EXPECT_TRUE(operators::isPasswordHash(stored)) << stored.toStdString();
    EXPECT_TRUE(operators::passwordMatches(stored, "PLAIN9"));
    EXPECT_FALSE(operators::passwordMatches(stored, "Plain0"));
}

TEST_F(Login, EscapeAndTheCloseBoxDoNotGetPastTheLogin) {
    nameTheStore();
    showActive(*window);
    // Neither Escape nor close() may hide the window or request a quit. Only button2 calls
    // quitWithoutBackup.
    QTest::keyClick(window->edtpassword, Qt::Key_Escape);
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(quitRequests, 0);

    window->button2->click();
    EXPECT_EQ(quitRequests, 1);
    EXPECT_TRUE(operators::currentOperator().name.isEmpty());
    EXPECT_EQ(firstRunTimerStarts, 0);
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

TEST_F(Login, PasswordHintCanBeSwitchedOffForGood) {
    SKIP_ON_SERVER();
    nameTheStore();
    showActive(*window);
    // The height is taken before the click so the shrink can be checked as exactly 40 pixels. The
    // buttons meanwhile move up 45, from y 150 to 105.
    const int tall = window->height();
    EXPECT_TRUE(window->Label3->isVisible());
    EXPECT_TRUE(window->Label16->isVisible());
    EXPECT_EQ(window->button1->y(), 150);
    EXPECT_EQ(window->button2->y(), 150);

    QTest::mouseClick(window->Label16, Qt::LeftButton);

    // Clicking the second label stores the answer in the settings, which is why a fresh Tloginform
    // below opens without the hint.
    EXPECT_EQ(settings::readSetting(settings::key::loginHint, {}), "否");
    EXPECT_FALSE(window->Label3->isVisible());
    EXPECT_FALSE(window->Label16->isVisible());
    EXPECT_EQ(window->height(), tall - 40);
    EXPECT_EQ(window->button1->y(), 105);
    EXPECT_EQ(window->button2->y(), 105);

    operators::Tloginform next;
    showActive(next);
    EXPECT_FALSE(next.Label3->isVisible());
    EXPECT_EQ(next.height(), tall - 40);
    EXPECT_EQ(next.button1->y(), 105);
}

// As a user sees the hint with the program's face: three lines apart from each other, none cut, above the buttons.
TEST_F(Login, PasswordHintShowsItsLinesApartWithinTheWindow) {
    SKIP_ON_SERVER();
    nameTheStore();
    const testing_support::ProgramFont font;
    operators::Tloginform login;
    showActive(login);
    const QLabel& hint = *login.Label3;

    // QTextDocument turns the label's HTML into plain text, so the lines can be compared and
    // measured one at a time.
    QTextDocument shown;
    shown.setHtml(hint.text());
    const QStringList lines = shown.toPlainText().split(u'\n');
    EXPECT_EQ(lines, (QStringList{"      系统管理员初始密码为 空！ ", "请登陆软件后点菜单“系统设置”→",
                                  "“修改操作人员登陆密码”修改密码！"}));
    for (const QString& line : lines)
        EXPECT_LE(hint.fontMetrics().horizontalAdvance(line), hint.width()) << line.toStdString();
    const QList<testing_support::InkBand> bands = testing_support::inkBands(*login.Label3);
    // One ink band per line is expected. Neighbouring bands must be at least 2 pixels apart, and
    // the ink must stay clear of the label's top row and its last two rows.
    ASSERT_EQ(bands.size(), 3);
    EXPECT_GE(testing_support::narrowestGap(bands), 2) << "the glyphs of neighbouring lines touch";
    EXPECT_GT(bands.first().top, 0);
    EXPECT_LT(bands.last().bottom, hint.height() - 1);
    // The hint must end at or above the top of button1, and button1 must end inside the window.
    EXPECT_LE(hint.geometry().bottom(), login.button1->y());
    EXPECT_LE(login.button1->geometry().bottom(), login.height());
}

TEST_F(Login, AServerLedgerNeverHintsAtAnEmptyAdministratorPassword) {
    // The opposite case to the two hint tests, which skip on a server.
    if (!testing_support::onServer())
        GTEST_SKIP() << "a server ledger only";
    nameTheStore();
    showActive(*window);
    EXPECT_FALSE(window->Label3->isVisible());
    EXPECT_FALSE(window->Label16->isVisible());
    // 105 is the compact button position that the earlier test sees once the hint is switched off.
    EXPECT_EQ(window->button1->y(), 105);
}

// Each operator holds exactly one flag: among the gated items only that flag's item ends up enabled, and
// the items no flag gates stay as they were.
class LoginGating : public Login, public ::testing::WithParamInterface<operators::PermissionFlag> {};

// The operator holds only the parameter's flag and has an empty password.
TEST_P(LoginGating, EnablesExactlyTheItemsOfTheSetFlags) {
    nameTheStore();
    const operators::PermissionFlag flag = GetParam();
    insertOperatorRow("Bob", {}, onlyFlag(flag.number));
    showActive(*window);

    chooseAndLogIn("Bob", {});

    ASSERT_FALSE(window->isVisible()) << dialogs->texts().join('|').toStdString();
    // Among the gated items, only the one whose flag number matches the parameter may be enabled.
    for (const operators::PermissionFlag& other : operators::permissionFlags)
        EXPECT_EQ(item(other.menuItem)->isEnabled(), other.number == flag.number) << other.menuItem;
    for (const QString& name : access_testing::ungatedItems)
        EXPECT_TRUE(item(name)->isEnabled()) << name.toStdString();
}

// Names each instance after its flag number, for example Flag7, so a failure points at the flag.
INSTANTIATE_TEST_SUITE_P(EachFlag, LoginGating, ::testing::ValuesIn(operators::permissionFlags),
                         [](const auto& info) { return "Flag" + std::to_string(info.param.number); });

// Flags default to all false here, the opposite of the administrator case.
TEST_F(Login, OperatorWithoutFlagsFindsEveryGatedItemDisabled) {
    nameTheStore();
    insertOperatorRow("Bob", {}, {});
    showActive(*window);
    chooseAndLogIn("Bob", {});
    for (const operators::PermissionFlag& flag : operators::permissionFlags)
        EXPECT_FALSE(item(flag.menuItem)->isEnabled()) << flag.menuItem;
}

TEST_F(Login, RestoringFromMinimisedKeepsWhatWasTypedAndTheCaptionBarHasNoButtons) {
    // The window must carry none of the caption-bar button hints.
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                          Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
    window->show();
    window->edtpassword->setText(QStringLiteral("typed"));
    // Minimising and restoring must leave the typed text in place.
    window->showMinimized();
    window->showNormal();
    EXPECT_EQ(window->edtpassword->text(), QStringLiteral("typed"));
    window->hide();
}

} // namespace
