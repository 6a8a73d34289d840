/*
 * Checks the ledger location window, Tzhangbenweizhi, by clicking its buttons and reading what it
 * saves to the settings file and what it shows through the recorded dialogs. Each test starts with
 * the window freshly shown to the administrator, and typeServer selects the server choice and
 * fills its fields before a click. BitBtn2 saves, BitBtn1 tests a connection, BitBtn4 copies the
 * local ledger file to a server and BitBtn5 copies the open ledger to a new file. Queued answers
 * and file results in dialogs stand in for the user. LedgerLocationOnServer tests run only when
 * the process has a test server.
 */
#include "LedgerFiles.h"
#include "TestSupport.h"

#include "access/CurrentOperator.h"
#include "maintenance/Tzhangbenweizhi.h"
#include "settings/LedgerChoice.h"
#include "settings/SettingsFile.h"
#include "store/ProgramFolder.h"
#include "store/Schema.h"
#include "store/TDM1.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace ledger_files;
using maintenance::Tzhangbenweizhi;
using testing_support::Shown;

namespace {

// Every successful save shows this confirmation, and it is compared as the whole text.
const QString saved = QStringLiteral("账本位置已保存，下次启动本程序时生效。");

// The ledger location window as the administrator opens it.
class LedgerLocation : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        operators::setCurrentOperator({operators::administratorName, {}});
        // The operator is set before the window is shown. Tests that change the operator
        // afterwards show that the check is made on each click.
        open();
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: the window, then the operator, then the
        // folder.
        window.reset();
        operators::setCurrentOperator({});
        ProgramFolderTest::TearDown();
    }
    void open() {
        window = std::make_unique<Tzhangbenweizhi>();
        window->FormShow();
    }
    // Types a server into the window: the test server, unless changed.
    void typeServer(const store::ServerLocation& server, const QString& password = {}) {
        // The server choice is selected first because the file choice disables the server fields,
        // as the first test checks.
        window->RadioButton2->setChecked(true);
        window->Edit1->setText(server.host);
        window->Edit2->setText(QString::number(server.port));
        window->Edit3->setText(server.database);
        window->Edit4->setText(server.user);
        // The seat name is always this fixed text, and the first test expects it back as seatName.
        window->Edit5->setText(QStringLiteral("前台"));
        window->Edit6->setText(password);
    }
    // The server of this test process as another seat would reach it.
    static store::ServerLocation server() { return testing_support::testServer(); }

    std::unique_ptr<Tzhangbenweizhi> window;
};

TEST_F(LedgerLocation, AServerIsSavedWithoutItsPasswordAndAFileChoiceKeepsItsFields) {
    store::ServerLocation typed;
    // The surrounding spaces check that the host is saved trimmed.
    typed.host = QStringLiteral("  192.168.1.20 ");
    typed.port = 5433;
    typed.database = QStringLiteral("qandrel");
    typed.user = QStringLiteral("前台");
    typeServer(typed, QStringLiteral("秘密-1234"));
    window->BitBtn2->click();

    EXPECT_EQ(dialogs->only().text, saved);
    const settings::LedgerChoice choice = settings::readLedgerChoice();
    EXPECT_TRUE(choice.onServer);
    EXPECT_EQ(choice.server.host, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(choice.server.port, 5433);
    EXPECT_EQ(choice.server.database, QStringLiteral("qandrel"));
    EXPECT_EQ(choice.server.user, QStringLiteral("前台"));
    EXPECT_EQ(choice.server.seatName, QStringLiteral("前台"));
    EXPECT_TRUE(choice.server.password.isEmpty());
    const QByteArray file = readBytes(settings::settingsFilePath());
    EXPECT_FALSE(file.contains("1234")) << "the password never reaches the settings file";

    // Shown again, the window holds what was saved and no password.
    dialogs->clear();
    // A new window reads what was saved, so this checks the saved choice and not what the old
    // window still held.
    open();
    EXPECT_TRUE(window->RadioButton2->isChecked());
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("192.168.1.20"));
    EXPECT_TRUE(window->Edit6->text().isEmpty());

    // Back to the file: the server's fields stay for the next time.
    window->RadioButton1->setChecked(true);
    EXPECT_FALSE(window->Edit1->isEnabled());
    window->BitBtn2->click();
    EXPECT_EQ(dialogs->only().text, saved);
    const settings::LedgerChoice back = settings::readLedgerChoice();
    EXPECT_FALSE(back.onServer);
    EXPECT_EQ(back.server.host, QStringLiteral("192.168.1.20"));
}

TEST_F(LedgerLocation, EveryFieldThatReachesTheServerIsRequired) {
    // Pointers to members let one loop blank each listed field in turn on an otherwise fully typed
    // server. Edit5 and Edit6 are left out of this list.
    const std::pair<QLineEdit * Tzhangbenweizhi::*, const char*> fields[] = {
        {&Tzhangbenweizhi::Edit1, "服务器地址"},
        {&Tzhangbenweizhi::Edit2, "端口"},
        {&Tzhangbenweizhi::Edit3, "数据库"},
        {&Tzhangbenweizhi::Edit4, "用户名"},
    };
    window->show();
    for (const auto& [field, name] : fields) {
        SCOPED_TRACE(name);
        typeServer(server());
        (window.get()->*field)->setText(QStringLiteral("  "));
        dialogs->clear();
        window->BitBtn2->click();
        const Shown asked = dialogs->only();
        EXPECT_EQ(asked.text, QStringLiteral("请填写%1！").arg(QString::fromUtf8(name)));
        EXPECT_EQ(asked.icon, ui::Icon::Error);
        // The refused field receives the focus, which needs the window shown.
        EXPECT_EQ(window->focusWidget(), window.get()->*field);
        EXPECT_FALSE(settings::readLedgerChoice().onServer);
    }
}

TEST_F(LedgerLocation, OnlyTheAdministratorSavesOrCopies) {
    operators::setCurrentOperator({QStringLiteral("张三"), {}});
    typeServer(server());
    // Each button is refused before it asks for anything, so no file dialog is requested.
    for (QPushButton* button : {window->BitBtn2, window->BitBtn4, window->BitBtn5}) {
        SCOPED_TRACE(button->text().toStdString());
        dialogs->clear();
        button->click();
        const Shown refused = dialogs->only();
        EXPECT_EQ(refused.text, QStringLiteral("只有系统管理员才能更改账本位置或复制账本！"));
        EXPECT_EQ(refused.icon, ui::Icon::Error);
    }
    EXPECT_FALSE(settings::readLedgerChoice().onServer);
    EXPECT_TRUE(dialogs->fileRequests.isEmpty());
}

// What the test server holds for this process, read on a connection of its own.
QStringList serverColumn(const QString& sql) {
    // The file name is not used for a server ledger.
    return ledgerColumn({}, sql);
}

class LedgerLocationOnServer : public LedgerLocation {
protected:
    void SetUp() override {
        if (!testing_support::onServer())
            GTEST_SKIP() << "a server ledger only";
        LedgerLocation::SetUp();
    }
};

TEST_F(LedgerLocationOnServer, TestingTheConnectionSaysWhatTheDatabaseHolds) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* says;
        ui::Icon icon;
    };
    const store::ServerLocation location = server();
    // The cases run in order on one server, and each starts from the state the previous one left.
    // They give a ledger, then an emptied schema, then that empty database with a foreign table,
    // then a rebuilt ledger whose schema_version is one past Schema::userVersion.
    const Case cases[] = {
        {"a ledger", [] {}, "上是本程序的账本（数据版本 %1）", ui::Icon::Information},
        {"an empty database",
         [&] {
             // DM1's connection is closed before the schema is rebuilt under it.
             store::DM1.close();
             testing_support::freshServerSchema(location);
         },
         "上的数据库是空的", ui::Icon::Information},
        {"another program's tables",
         [&] { testing_support::runOnServer(location, {QStringLiteral("create table 别的表 (x integer)")}); },
         "它不是本程序的账本", ui::Icon::Error},
        {"a newer ledger",
         [&] {
             testing_support::freshServerSchema(location);
             // Opening the empty schema once through DM1 turns it into a ledger. The
             // empty-database case shows that freshServerSchema alone does not do this.
             store::DM1.ADOConnection1.openServer(location, true);
             store::DM1.close();
             testing_support::runOnServer(
                 location,
                 {QStringLiteral("update qandrel_ledger set schema_version = %1").arg(store::Schema::userVersion + 1)});
         },
         "由更新版本的本程序建立", ui::Icon::Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        dialogs->clear();
        typeServer(location);
        window->BitBtn1->click();
        const Shown shown = dialogs->only();
        EXPECT_TRUE(shown.text.contains(location.describe())) << shown.text.toStdString();
        // The %1 in each expected fragment is filled with the program's schema version; fragments
        // without %1 are left unchanged.
        EXPECT_TRUE(shown.text.contains(QString::fromUtf8(c.says).arg(store::Schema::userVersion)))
            << shown.text.toStdString();
        EXPECT_EQ(shown.icon, c.icon);
    }
    // Nothing was saved by testing.
    EXPECT_FALSE(settings::readLedgerChoice().onServer);

    store::ServerLocation nowhere = location;
    // Port 1 replaces the test server's port so the connection fails. The failure goes to the
    // error list rather than the shown dialogs, and it names the server.
    nowhere.port = 1;
    typeServer(nowhere);
    window->BitBtn1->click();
    const QStringList errors = dialogs->takeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("无法连接到账务服务器"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(nowhere.describe())) << errors[0].toStdString();
}

TEST_F(LedgerLocationOnServer, TheLocalLedgerGoesToAnEmptyServerAndComesBackWhole) {
    {
        // A connection of its own writes the rows to the file and closes at the end of the block,
        // before the copy reads the file.
        store::Connection local;
        local.open(store::ledgerPath());
        const auto add = [&](const QString& sql) { local.prepare(sql)->run({}); };
        add(QStringLiteral("insert into 商家(商家名称) values('华联超市')"));
        add(QStringLiteral("insert into 应收款(分店,日期,商家,金额) values('总店','2026-03-01','华联超市',1234500)"));
        add(QStringLiteral("insert into 应收款还款记录(类别,银行账户,日期,金额) values('日常收支','现金账户',"
                           "'2026-03-02',98765)"));
    }
    // The copy needs an empty server database, as the second click shows.
    store::DM1.close();
    testing_support::freshServerSchema(server());
    typeServer(server());
    // One yes answers the confirmation, and the completion message follows as the second dialog.
    dialogs->answer({true});
    window->BitBtn4->click();
    ASSERT_EQ(dialogs->shown.size(), 2) << dialogs->texts().join(u'|').toStdString();
    EXPECT_TRUE(dialogs->shown[1].text.startsWith(QStringLiteral("复制完成"))) << dialogs->texts()[1].toStdString();
    EXPECT_EQ(serverColumn(QStringLiteral("select 商家 || ':' || 金额 from 应收款")), QStringList{"华联超市:1234500"});
    EXPECT_EQ(serverColumn(QStringLiteral("select sum(金额) from 应收款还款记录")), QStringList{"98765"});

    // A second copy would mix two sets of books: the database is no longer empty.
    dialogs->clear();
    dialogs->answer({true});
    window->BitBtn4->click();
    ASSERT_EQ(dialogs->takeErrors().size(), 1);
    EXPECT_EQ(serverColumn(QStringLiteral("select count(*) from 应收款")), QStringList{"1"});

    // And back into a new file, from the server ledger the program now has open.
    store::DM1.ADOConnection1.openServer(server());
    dialogs->clear();
    const QString copy = path(QStringLiteral("backup/服务器账本-2026-03-04.mdb"));
    dialogs->nextFile(ui::FileDialogResult{copy, 1});
    window->BitBtn5->click();
    EXPECT_EQ(dialogs->fileRequests[0].directory, copy);
    EXPECT_TRUE(dialogs->only().text.startsWith(QStringLiteral("复制完成")));
    EXPECT_EQ(fileColumn(copy, QStringLiteral("select 商家 || ':' || 金额 from 应收款")),
              QStringList{"华联超市:1234500"});
    EXPECT_EQ(fileColumn(copy, QStringLiteral("select sum(金额) from 应收款还款记录")), QStringList{"98765"});

    // A copy never replaces a file.
    dialogs->clear();
    dialogs->nextFile(ui::FileDialogResult{copy, 1});
    window->BitBtn5->click();
    // A second copy to the same path is refused with an already-exists message rather than
    // replacing the file.
    EXPECT_TRUE(dialogs->only().text.contains(QStringLiteral("已经存在")));
}

TEST_F(LedgerLocationOnServer, ACopyTheServerRefusesLeavesItsDatabaseEmpty) {
    {
        store::Connection local;
        local.open(store::ledgerPath());
        // Not a number: a ledger file takes it, the server's exact money column does not.
        local
            .prepare(QStringLiteral("insert into 应收款(分店,日期,商家,金额) values('总店','2026-03-01','甲','12元')"))
            ->run({});
    }
    store::DM1.close();
    testing_support::freshServerSchema(server());
    typeServer(server());
    dialogs->answer({true});
    window->BitBtn4->click();
    ASSERT_EQ(dialogs->takeErrors().size(), 1);
    // The refused copy leaves nothing behind: the server still reads as empty, so it can take a
    // later copy.
    EXPECT_EQ(store::Connection::inspectServer(server()), store::ServerContent::Empty);
}

} // namespace
