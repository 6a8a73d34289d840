/*
 * Tests the main window that app::AppWindows builds over a temporary program folder: the default
 * and stored look, the banner rule, a ledger that cannot be opened, tool buttons mirroring menu
 * items, closing with its backup, restoring a missing ledger, display settings, the about box, the
 * first-run prompt, the login timer and the banner layout. Messages and modal windows are caught
 * by the fixture's dialogs fake, which records them by text and class name, takes scripted
 * answers, and can act inside a modal through onModal. Each test builds its own AppWindows, so the
 * window reads the settings and opens the ledger anew each time. The last two tests check the
 * SingleInstance lock file on its own.
 */
#include "TestSupport.h"

#include "access/CurrentOperator.h"
#include "access/Operators.h"
#include "app/AppWindows.h"
#include "app/MarqueeLabel.h"
#include "app/SingleInstance.h"
#include "app/TMAIN.h"
#include "settings/LedgerChoice.h"
#include "settings/SettingsFile.h"
#include "settings/Tbeijing.h"
#include "store/ProgramFolder.h"
#include "store/TDM1.h"
#include "ui/MainWindowHooks.h"
#include "ui/MenuRegistry.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSysInfo>
#include <QTest>
#include <QToolButton>

using app::TMAIN;

namespace {

class MainWindow : public testing_support::ProgramFolderTest {
protected:
    // On a server, the administrator gets a password before the server ledger is chosen; in either
    // case the connection is then closed.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        if (testing_support::onServer()) {
            // The program opens a server ledger only once its administrator has a password.
            operators::setPassword(operators::administratorName, QStringLiteral("管理"));
            EXPECT_EQ(settings::writeLedgerChoice({true, testing_support::testServer()}), QString());
        }
        // The main window opens the ledger itself.
        store::DM1.ADOConnection1.close();
    }
    // Settings take effect only when they are written before AppWindows is built.
    void writeSettings(std::initializer_list<std::pair<QString, QString>> values) {
        for (const auto& [key, value] : values)
            settings::writeSetting(key, value);
    }
    // The toolbar colour is read from RzToolButton4 alone.
    QColor toolbarColor(const TMAIN& main) { return main.RzToolButton4->palette().color(QPalette::ButtonText); }
    QColor bannerColor(const TMAIN& main) { return main.Label1->palette().color(QPalette::WindowText); }
};

TEST_F(MainWindow, WithoutSettingsShowsTheDefaultLook) {
    app::AppWindows windows;
    // started() is false when the ledger could not be opened, as the test with the unusable file
    // shows.
    ASSERT_TRUE(windows.started());
    TMAIN& main = *windows.TMAIN_;
    EXPECT_EQ(main.windowTitle(), QStringLiteral("**公司QandrelV6.8"));
    EXPECT_EQ(main.Label1->text(), QStringLiteral("**公司Qandrel"));
    EXPECT_FALSE(main.Label1->isHidden());
    EXPECT_EQ(bannerColor(main), QColor(0, 128, 0));
    EXPECT_EQ(toolbarColor(main), QColor(12, 5, 122));
    EXPECT_EQ(main.RzMarqueeStatus1->text(), QString());
    EXPECT_EQ(main.RzMarqueeStatus1->stepInterval(), 18);
    // No picture beside the program: hidden, without a message.
    EXPECT_TRUE(main.Image1->isHidden());
    EXPECT_TRUE(dialogs->shown.isEmpty());
    // The fresh ledger was created by the start.
    EXPECT_EQ(column("select 用户名 from 人员"), QStringList{"系统管理员"});
}

TEST_F(MainWindow, StoredSettingsAreApplied) {
    // A real image file beside the program, so Image1 is shown.
    QDir(folder.path()).mkpath("pictures");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(path("pictures/shop.png")));
    writeSettings({{settings::key::storeName, "张记"},
                   {settings::key::marquee, "欢迎"},
                   {settings::key::background, path("pictures/shop.png")},
                   {settings::key::toolbarColor, "abc"},
                   {settings::key::bannerColor, "255"},
                   {settings::key::showBanner, "否"}});
    app::AppWindows windows;
    TMAIN& main = *windows.TMAIN_;
    EXPECT_EQ(main.windowTitle(), QStringLiteral("张记QandrelV6.8"));
    EXPECT_EQ(main.RzMarqueeStatus1->text(), QStringLiteral("欢迎"));
    EXPECT_FALSE(main.Image1->isHidden());
    EXPECT_TRUE(main.Label1->isHidden());
    EXPECT_EQ(bannerColor(main), QColor(255, 0, 0));
    EXPECT_EQ(toolbarColor(main), QColor(12, 5, 122)) << "a colour that is no number keeps the design colour";
}

TEST_F(MainWindow, BannerIsShownOnlyForExactlyYes) {
    // Only the exact text 是 shows the banner; 否, an empty value and 是的 all hide it.
    for (const QString& value : {QStringLiteral("是"), QStringLiteral("否"), QString(), QStringLiteral("是的")}) {
        writeSettings({{settings::key::showBanner, value}});
        app::AppWindows windows;
        EXPECT_EQ(windows.TMAIN_->Label1->isHidden(), value != QStringLiteral("是")) << value.toStdString();
    }
}

TEST_F(MainWindow, ALedgerThatCannotBeOpenedEndsTheStart) {
    SKIP_ON_SERVER(); // for a server ledger, LedgerStartTest
    QDir(folder.path()).mkpath("mdb");
    QFile file(path("mdb/zhangwu.mdb"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' make a file that exists but is no ledger.
    file.write(QByteArray(4096, 'x'));
    file.close();
    app::AppWindows windows;
    EXPECT_FALSE(windows.started());
    const auto shown = dialogs->only();
    // The fixed text, and below it the file and why it cannot be used.
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("无法连接到指定的数据库！请重试！\n\n账务数据库文件：%1\n"
                                                     "原因：该文件不是本程序的账务数据库。")
                                          .arg(QDir::toNativeSeparators(path("mdb/zhangwu.mdb")))))
        << shown.text.toStdString();
    EXPECT_EQ(shown.caption, QStringLiteral("错误"));
    EXPECT_EQ(shown.icon, ui::Icon::Error);
    // The start stops before any Tbeijing is created under the main window.
    EXPECT_EQ(windows.TMAIN_->findChild<settings::Tbeijing*>(), nullptr);
}

TEST_F(MainWindow, MenuHoldsEveryItemAndToolButtonsFollowTheirItems) {
    app::AppWindows windows;
    TMAIN& main = *windows.TMAIN_;
    // Object names of the menu items, each of which must be found through ui::menuItem.
    const QStringList items = {"N20", "N2", "N3",  "N29", "N5",  "N6",  "N31", "N17", "N21", "N22", "N8", "N10",
                               "N11", "N4", "N12", "N27", "N28", "N24", "N25", "N15", "N16", "N18", "N19"};
    for (const QString& name : items)
        EXPECT_NE(ui::menuItem(name), nullptr) << name.toStdString();
    EXPECT_EQ(ui::menuItem("N21")->text(), QStringLiteral("分店名称设置"));
    // Seven top-level menus.
    EXPECT_EQ(main.menuBar()->actions().size(), 7);

    // Each tool button paired with the menu item it mirrors.
    const std::pair<QToolButton*, const char*> mirrored[] = {{main.RzToolButton1, "N8"},  {main.RzToolButton4, "N10"},
                                                             {main.RzToolButton5, "N4"},  {main.RzToolButton6, "N11"},
                                                             {main.RzToolButton8, "N12"}, {main.RzToolButton9, "N15"},
                                                             {main.RzToolButton10, "N16"}};
    // A disabled item disables its button, and neither a click on the button nor a click on the
    // item fires triggered; once it is enabled again, one click of each gives two triggers, so the
    // button goes through the item's action.
    for (const auto& [button, item] : mirrored) {
        int clicks = 0;
        QObject::connect(ui::menuItem(item), &QAction::triggered, [&clicks] { ++clicks; });
        ui::menuItem(item)->setEnabled(false);
        EXPECT_FALSE(button->isEnabled()) << item;
        button->click();
        ui::clickMenuItem(item);
        EXPECT_EQ(clicks, 0) << item;
        ui::menuItem(item)->setEnabled(true);
        button->click();
        ui::clickMenuItem(item);
        EXPECT_EQ(clicks, 2) << item;
    }
}

// The queries end with the statement of account and, right after it, the overview, which its item opens.
TEST_F(MainWindow, QueriesMenuOpensTheOverviewAfterTheStatementOfAccount) {
    app::AppWindows windows;
    QStringList queries;
    for (const QAction* menu : windows.TMAIN_->menuBar()->actions())
        if (menu->text() == QStringLiteral("基本查询"))
            for (const QAction* item : menu->menu()->actions())
                queries << item->text();
    EXPECT_EQ(queries, (QStringList{"账单查询", "结账记录查询", "对账单与账龄分析", "经营概况", "操作日志"}));
    // The item opens OverviewWindow modally, without any message.
    ui::clickMenuItem("N34");
    EXPECT_EQ(dialogs->modalWindows, QStringList{"OverviewWindow"});
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

TEST_F(MainWindow, ClosingAsksAndOnlyOkCloses) {
    app::AppWindows windows;
    TMAIN& main = *windows.TMAIN_;
    main.show();
    // The first answer is no, so the exit question is refused and the window stays open.
    dialogs->answer({false});
    main.RzToolButton3->click();
    EXPECT_TRUE(main.isVisible());
    const auto shown = dialogs->only();
    EXPECT_EQ(shown.text, QStringLiteral("确实要退出本系统吗？"));
    EXPECT_EQ(shown.caption, QStringLiteral("系统提示"));
    EXPECT_EQ(shown.kind, testing_support::Shown::Kind::Ask);
    // close() goes through the same question, and this yes confirms it.
    dialogs->answer({true});
    main.close();
    EXPECT_FALSE(main.isVisible());
    // The confirmed close made the day's backup and asked about a second copy.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("backup/2026-03-04.bak"))));
    EXPECT_EQ(dialogs->modalWindows, QStringList{QStringLiteral("Tbeifentishi")});
}

TEST_F(MainWindow, EndingWithoutTheClosingQuestionMakesNoBackup) {
    app::AppWindows windows;
    windows.TMAIN_->show();
    // quitWithoutBackup ends the window without the exit question, so there is neither a backup
    // nor a dialog.
    ui::mainWindowHooks().quitWithoutBackup();
    EXPECT_FALSE(windows.TMAIN_->isVisible());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("backup/2026-03-04.bak"))));
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

TEST_F(MainWindow, AMissingLedgerIsOfferedBackFromTheNewestBackupBeforeAnEmptyOneIsMade) {
    SKIP_ON_SERVER();
    {
        app::AppWindows windows;
        // A branch row that only the backup can bring back later.
        store::DM1.ADOall.setSql(store::Statement("insert into 分店名称([分店名称]) values('东店')"));
        store::DM1.ADOall.execSql();
        // Yes to the exit question, so the close writes the backup that holds 东店.
        dialogs->answer({true});
        windows.TMAIN_->close();
    }
    store::DM1.close();
    // The ledger is deleted only after the connection is closed, so the next start finds none.
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("mdb/zhangwu.mdb"))));
    dialogs->clear();
    // Yes accepts the offer to restore from the newest backup.
    dialogs->answer({true});
    app::AppWindows windows;
    ASSERT_TRUE(windows.started());
    EXPECT_TRUE(dialogs->texts().join(u'|').contains(QStringLiteral("2026-03-04.bak")))
        << dialogs->texts().join(u'|').toStdString();
    // The added branch proves the backup was restored, since a newly made empty ledger would hold
    // only 总店.
    EXPECT_EQ(column("select 分店名称 from 分店名称 order by rowid"), (QStringList{"总店", "东店"}));
}

TEST_F(MainWindow, DisplaySettingsChangeTheMainWindowAtOnceAndSurviveARestart) {
    {
        app::AppWindows windows;
        TMAIN& main = *windows.TMAIN_;
        // Fills the form as a user would: a name with blanks around it, banner colour 255, banner
        // hidden, then BitBtn1 to accept.
        dialogs->onModal("Tbeijing", [](QDialog& window) {
            auto& beijing = static_cast<settings::Tbeijing&>(window);
            beijing.Edit5->setText(QStringLiteral(" 李记 "));
            beijing.Edit3->setText(QStringLiteral("255"));
            beijing.RadioHide->setChecked(true);
            beijing.BitBtn1->click();
        });
        ui::clickMenuItem("N17");
        EXPECT_EQ(dialogs->modalWindows, QStringList{"Tbeijing"});
        // The title shows the name without its blanks.
        EXPECT_EQ(main.windowTitle(), QStringLiteral("李记QandrelV6.8"));
        EXPECT_TRUE(main.Label1->isHidden());
        EXPECT_EQ(bannerColor(main), QColor(255, 0, 0));
        // Closing the connection lets the next AppWindows open the ledger itself, as after a real
        // restart.
        store::DM1.ADOConnection1.close();
    }
    app::AppWindows restarted;
    EXPECT_EQ(restarted.TMAIN_->windowTitle(), QStringLiteral("李记QandrelV6.8"));
    EXPECT_TRUE(restarted.TMAIN_->Label1->isHidden());
}

TEST_F(MainWindow, AboutBoxNamesTheFoldersAndClosesOnAClick) {
    // The books apart from the program, as in an installed copy.
    store::setDataFolder(path("books"));
    app::AppWindows windows;
    // Runs inside the modal about box: its labels must show the program name, the version and both
    // folders, and a click on Label3 accepts it.
    dialogs->onModal("Tguanyu", [this](QDialog& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("关于本软件"));
        QStringList texts;
        for (const QLabel* label : window.findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains("Qandrel"));
        EXPECT_TRUE(texts.contains("程序版本：6.8"));
        EXPECT_TRUE(texts.contains(QStringLiteral("账本文件夹：") + path("books"))) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("程序文件夹：") + folder.path())) << texts.join('|').toStdString();
        QTest::mouseClick(window.findChild<QLabel*>("Label3"), Qt::LeftButton);
        EXPECT_EQ(window.result(), QDialog::Accepted);
    });
    ui::clickMenuItem("N19");
    EXPECT_EQ(dialogs->modalWindows, QStringList{"Tguanyu"});
}

TEST_F(MainWindow, FirstRunQuestionComesWhileNoOpeningBalanceIsJournalled) {
    app::AppWindows windows;
    // Calls the timer's handler directly instead of waiting for the timer.
    windows.TMAIN_->Timer2Timer();
    const auto shown = dialogs->only();
    EXPECT_EQ(shown.text, QStringLiteral("第一次运行软件。请您录入“期初应收款收入”和“期初应付款支出”两个金额。"));
    EXPECT_EQ(shown.caption, QStringLiteral("系统提示"));
    EXPECT_EQ(shown.icon, ui::Icon::Error);

    dialogs->clear();
    // One journal row of that category, even with the amount 0, stops the question.
    store::DM1.ADOall.setSql(
        store::Statement("insert into 应收款还款记录([编号],[类别],[金额]) values('0','期初应收款收入',0)"));
    store::DM1.ADOall.execSql();
    windows.TMAIN_->Timer2Timer();
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

TEST_F(MainWindow, RestoringFromMinimisedDoesNotBringTheLoginBack) {
    app::AppWindows windows;
    TMAIN& main = *windows.TMAIN_;
    main.show();
    EXPECT_TRUE(main.Timer1.isActive()); // opening shows the login
    // Stopped by hand; minimising and restoring must not start it again.
    main.Timer1.stop();
    main.showMinimized();
    main.showNormal();
    EXPECT_FALSE(main.Timer1.isActive());
}

TEST_F(MainWindow, BannerIsCentredOnResize) {
    app::AppWindows windows;
    TMAIN& main = *windows.TMAIN_;
    main.resize(1000, 700);
    main.show();
    QWidget* area = main.centralWidget();
    const QLabel* banner = main.Label1;
    EXPECT_EQ(banner->x(), (area->width() - banner->width()) / 2);
    // The banner sits half its height above the vertical centre: an area 600 high with a banner 40
    // high gives y = (600 − 80) / 2 = 260, while Image1 fills the whole area.
    EXPECT_EQ(banner->y(), (area->height() - 2 * banner->height()) / 2);
    EXPECT_EQ(main.Image1->geometry(), area->rect());
}

TEST(SingleInstance, SecondCopyIsRefusedAndAStaleLockIsTakenOver) {
    QTemporaryDir dir;
    const QString lock = dir.filePath("qandrelsolo.lock");
    {
        app::SingleInstance first(lock);
        // A second instance on the same path, while the first is alive, sees another copy; the
        // lock is released when the first leaves the scope.
        EXPECT_TRUE(first.isFirst());
        app::SingleInstance second(lock);
        EXPECT_EQ(second.state(), app::SingleInstance::State::AnotherCopyRuns);
    }
    // A lock left by a process that no longer exists.
    QFile stale(lock);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // The lock holds the process id, the program name and the host on separate lines; with id
    // 999999 on this host, the lock is treated as stale and taken over.
    stale.write("999999\nqandrel\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();
    app::SingleInstance next(lock);
    EXPECT_TRUE(next.isFirst());
}

TEST(SingleInstance, ALockThatCannotBeTakenIsAFailureNotARunningCopy) {
    QTemporaryDir dir;
    // A folder that cannot exist, since a file has its name: the lock file can never be created.
    QFile blocker(dir.filePath("folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString lock = dir.filePath("folder/qandrelsolo.lock");
    const app::SingleInstance instance(lock);
    // A lock that cannot be created gives Failed, and failure() names the path with native
    // separators.
    EXPECT_EQ(instance.state(), app::SingleInstance::State::Failed);
    EXPECT_TRUE(instance.failure().contains(QDir::toNativeSeparators(lock))) << instance.failure().toStdString();
}

} // namespace
