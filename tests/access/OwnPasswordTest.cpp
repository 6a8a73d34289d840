/*
 * Tests two windows that act for the logged-in operator. Txiugaimima changes that operator's
 * stored password. Tguaqi locks the program until the password typed at login is entered again.
 * Each fixture creates its window per test and drops it before the shared fixture tears down.
 * Tests set the current operator first, because both windows work from it. Results are checked
 * through the recorded dialogs, window visibility and layout, and the stored 密码 value read back
 * with SQL.
 */
#include "AccessTest.h"

#include "access/CurrentOperator.h"
#include "access/Operators.h"
#include "access/Password.h"
#include "access/Tguaqi.h"
#include "access/Txiugaimima.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class PasswordChange : public access_testing::AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        window = std::make_unique<operators::Txiugaimima>();
    }
    void TearDown() override {
        window.reset();
        AccessTest::TearDown();
    }
    void change(const QString& oldPassword, const QString& newPassword, const QString& repeat) {
        // The window is shown before the fields are filled, because showing clears the
        // old-password field.
        showActive(*window);
        window->Edit2->setText(oldPassword);
        window->Edit3->setText(newPassword);
        window->Edit4->setText(repeat);
        window->BitBtn1->click();
    }
    QString stored(const QString& name) const {
        // ifnull maps NULL to an empty string, so a cleared password reads back as empty.
        return column(QStringLiteral("select ifnull(密码,'') from 人员 where 用户名='%1'").arg(name)).value(0);
    }

    std::unique_ptr<operators::Txiugaimima> window;
};

TEST_F(PasswordChange, OpensOnTheCurrentOperatorAndEnterWalksToConfirm) {
    // The name appears in the disabled Edit1, and text left in Edit2 is cleared.
    operators::setCurrentOperator({"Bob", "x"});
    window->Edit2->setText("left over");
    showActive(*window);
    EXPECT_EQ(window->Edit1->text(), "Bob");
    EXPECT_FALSE(window->Edit1->isEnabled());
    EXPECT_TRUE(window->Edit2->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), window->Edit2);
    QTest::keyClick(window->Edit2, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window->Edit3);
    QTest::keyClick(window->Edit3, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window->Edit4);
    QTest::keyClick(window->Edit4, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), window->BitBtn1);
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

TEST_F(PasswordChange, AdministratorWithEmptyPasswordSetsANewOne) {
    operators::setCurrentOperator({operators::administratorName, {}});
    // The spaces around the first new entry do not stop it matching the plain repeat, and the
    // stored result matches "Neu-8".
    change("", " Neu-8 ", "Neu-8");

    EXPECT_EQ(dialogs->only().text, "登陆密码修改成功！下次登陆请使用新密码。");
    EXPECT_EQ(dialogs->only().caption, "提示");
    EXPECT_EQ(dialogs->only().icon, ui::Icon::Information);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(operators::passwordMatches(stored(operators::administratorName), "Neu-8"));
    EXPECT_FALSE(operators::passwordMatches(stored(operators::administratorName), ""));
    // The run keeps the password typed at login.
    EXPECT_EQ(operators::currentOperator().password, "");
}

TEST_F(PasswordChange, OldPasswordFollowsTheLoginLetterCaseRuleAndTheNewOneMayBeEmpty) {
    operators::addOperator("Bob", "Secret7", {});
    operators::setCurrentOperator({"Bob", "Secret7"});
    // The old password matches in any letter case, and two empty new fields store an empty
    // password.
    change("sECRET7", "", "");
    EXPECT_EQ(dialogs->only().text, "登陆密码修改成功！下次登陆请使用新密码。");
    EXPECT_TRUE(stored("Bob").isEmpty());
}

struct RefusedChange {
    const char* label;
    const char* oldPassword;
    const char* newPassword;
    const char* repeat;
    const char* message;
};

void PrintTo(const RefusedChange& c, std::ostream* os) {
    *os << c.label;
}

class PasswordChangeRefused : public PasswordChange, public ::testing::WithParamInterface<RefusedChange> {};

TEST_P(PasswordChangeRefused, ChangesNothing) {
    operators::addOperator("Bob", "Secret7", {});
    operators::setCurrentOperator({"Bob", "Secret7"});
    const QString before = stored("Bob");
    change(GetParam().oldPassword, GetParam().newPassword, GetParam().repeat);

    EXPECT_EQ(dialogs->only().text, GetParam().message);
    // The caption for these refusals is different from the one used by the login.
    EXPECT_EQ(dialogs->only().caption, "错误");
    EXPECT_EQ(dialogs->only().icon, ui::Icon::Error);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(stored("Bob"), before);
}

// An empty old password is refused because the operator has a stored one.
INSTANTIATE_TEST_SUITE_P(Cases, PasswordChangeRefused,
                         ::testing::Values(RefusedChange{"WrongOld", "Secret8", "a", "a", "旧密码不正确！"},
                                           RefusedChange{"EmptyOld", "", "a", "a", "旧密码不正确！"},
                                           RefusedChange{"NewDiffer", "Secret7", "abc", "abC", "两次密码不一致！"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PasswordChange, OperatorDeletedSinceLoginIsToldInsteadOfAFalseSuccess) {
    // An operator name with no row in the table must get an error, not a success.
    operators::setCurrentOperator({"Ghost", {}});
    change("", "a", "a");
    EXPECT_EQ(dialogs->only().text, "操作人员“Ghost”已不存在，无法修改密码！");
    EXPECT_EQ(dialogs->only().caption, "错误");
    EXPECT_EQ(dialogs->only().icon, ui::Icon::Error);
    EXPECT_TRUE(window->isVisible());
}

class TemporaryLeave : public access_testing::AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        window = std::make_unique<operators::Tguaqi>();
    }
    void TearDown() override {
        window.reset();
        AccessTest::TearDown();
    }
    // The unlocked and locked layouts swap which controls are visible and change the captions.
    void expectInitialLayout() {
        EXPECT_EQ(window->windowTitle(), "暂时离开");
        EXPECT_EQ(window->GroupBox1->title(), "暂时离开");
        EXPECT_TRUE(window->BitBtn1->isVisible());
        EXPECT_TRUE(window->BitBtn2->isVisible());
        EXPECT_FALSE(window->Label1->isVisible());
        EXPECT_FALSE(window->Edit1->isVisible());
        EXPECT_FALSE(window->BitBtn3->isVisible());
    }
    void expectLockedLayout() {
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), "继续使用系统");
        EXPECT_EQ(window->GroupBox1->title(), "继续使用系统");
        EXPECT_FALSE(window->BitBtn1->isVisible());
        EXPECT_FALSE(window->BitBtn2->isVisible());
        EXPECT_TRUE(window->Label1->isVisible());
        EXPECT_TRUE(window->Edit1->isVisible());
        EXPECT_TRUE(window->BitBtn3->isVisible());
    }
    void unlockWith(const QString& password) {
        window->Edit1->setText(password);
        // Return in Edit1 submits the unlock attempt.
        QTest::keyClick(window->Edit1, Qt::Key_Return);
    }

    std::unique_ptr<operators::Tguaqi> window;
};

TEST_F(TemporaryLeave, CancelClosesWithoutLocking) {
    showActive(*window);
    expectInitialLayout();
    window->BitBtn2->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

TEST_F(TemporaryLeave, LockedWindowOpensOnlyWithThePasswordTypedAtLogin) {
    // Stored "Secret7", typed "sECRET7" at login, changed since: only the login-time text unlocks.
    operators::addOperator("Bob", "NewPass", {});
    // The current operator holds the text typed at login, not the stored password.
    operators::setCurrentOperator({"Bob", "sECRET7"});
    showActive(*window);
    window->BitBtn1->click();
    expectLockedLayout();
    EXPECT_EQ(QApplication::focusWidget(), window->Edit1);

    // Escape and close() both leave the window locked.
    QTest::keyClick(window->Edit1, Qt::Key_Escape);
    window->close();
    expectLockedLayout();

    // The old stored form, the new stored password and an empty entry are all refused.
    for (const char* wrong : {"Secret7", "NewPass", ""}) {
        dialogs->clear();
        unlockWith(wrong);
        EXPECT_EQ(dialogs->only().text, "对不起，密码错误！注意：密码就是您的登陆本软件的密码！") << wrong;
        EXPECT_EQ(dialogs->only().caption, "提示");
        EXPECT_EQ(dialogs->only().icon, ui::Icon::Error);
        expectLockedLayout();
    }

    dialogs->clear();
    unlockWith("sECRET7");
    EXPECT_EQ(dialogs->only().text, "系统可以继续使用！");
    EXPECT_EQ(dialogs->only().icon, ui::Icon::Information);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);

    // Reopening after an unlock starts from the first layout with an empty field.
    showActive(*window);
    expectInitialLayout();
    EXPECT_TRUE(window->Edit1->text().isEmpty());
}

TEST_F(TemporaryLeave, RestoringFromMinimisedKeepsTheLockAndItsCaptionBarHasNoButtons) {
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                          Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
    showActive(*window);
    window->BitBtn1->click();
    window->Edit1->setText(QStringLiteral("半截"));
    window->showMinimized();
    window->showNormal();
    expectLockedLayout();
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("半截"));
    // reject() does not leave the locked state either.
    window->reject();
    expectLockedLayout();
}

} // namespace
