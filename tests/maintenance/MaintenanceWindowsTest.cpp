/*
 * Drives the program's maintenance commands through the real main window and the backup functions
 * it calls. Each test checks files on disk, the ledger's contents and every recorded dialog.
 * Maintenance starts AppWindows with the administrator logged in and counts program ends through
 * the quitWithoutBackup hook instead of quitting. AdministratorCommands repeats one check over the
 * restore, history deletion and initialisation menu items. MissingLedger and KilledRun work on a
 * ledger file only and call the start-up paths that handle a missing ledger and the leftovers of
 * an interrupted run. The clock is fixed, so backup names built from the day and time are known in
 * advance.
 */
#include "LedgerFiles.h"
#include "TestSupport.h"

#include "access/CurrentOperator.h"
#include "access/Operators.h"
#include "app/AppWindows.h"
#include "app/TMAIN.h"
#include "maintenance/Backup.h"
#include "maintenance/MaintenanceWindows.h"
#include "maintenance/Tbeifentishi.h"
#include "maintenance/Tzhengli.h"
#include "settings/LedgerChoice.h"
#include "settings/SettingsFile.h"
#include "store/TDM1.h"
#include "ui/MainWindowHooks.h"
#include "ui/MenuRegistry.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace ledger_files;
using maintenance::Tbeifentishi;
using maintenance::Tzhengli;
using testing_support::Shown;
using Outcome = maintenance::FileCheck::Outcome;

namespace {

// This is the exit prompt's label text, with the backup folder in place of %1; answerPrompt
// compares it whole.
QString exitPrompt(const QString& backupFolder) {
    return QStringLiteral("   \n    退出系统前软件已经自动进行数据备份！备份文件名称为当前日期，\n"
                          "备份文件存放在“%1”文件夹中。\n您还需要再次手动备份，以便保留备份文件副本吗？")
        .arg(backupFolder);
}
// This message follows every manual backup or copy elsewhere, whether it comes from the menu or
// from the exit prompt.
const QString backupDone =
    QStringLiteral("备份数据成功！说明：备份产生的文件是无法打开的，作用是如果电脑或软件出了问题，"
                   "可以重新安装软件后恢复备份，没有问题就把备份保留，不用处理！");

// The program as the user has it: the real main window with every window, the administrator logged in.
class Maintenance : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        if (testing_support::onServer()) {
            // The program opens a server ledger only once its administrator has a password.
            operators::setPassword(operators::administratorName, QStringLiteral("管理"));
            // The server choice is written before AppWindows starts, so the main window opens the
            // server ledger. writeLedgerChoice returns a non-empty error text on failure.
            EXPECT_EQ(settings::writeLedgerChoice({true, testing_support::testServer()}), QString());
        }
        store::DM1.ADOConnection1.close(); // the main window opens the ledger itself
        windows = std::make_unique<app::AppWindows>();
        ASSERT_TRUE(windows->started());
        // Ending the program only increments programEnds. A test can therefore check whether a
        // command ended it (1) or not (0) and keep running.
        ui::mainWindowHooks().quitWithoutBackup = [this] { ++programEnds; };
        operators::setCurrentOperator({operators::administratorName, {}});
    }
    void TearDown() override {
        windows.reset();
        operators::setCurrentOperator({});
        ProgramFolderTest::TearDown();
    }

    QString ledger() const { return path(QStringLiteral("mdb/zhangwu.mdb")); }
    // The exit backup is named after the fixed clock's day, so one file exists per day and later
    // exits that day replace it.
    QString exitBackupFile() const { return path(QStringLiteral("backup/2026-03-04.bak")); }
    // The merchants of a backup file, or of the ledger itself (also on a server).
    QString merchants(const QString& file) const {
        const QString sql = QStringLiteral("select 商家名称 from 商家 order by rowid");
        // The ledger's own path goes through ledgerColumn, which reads a server ledger when there
        // is one; any other path is a backup file.
        return (file == ledger() ? ledgerColumn(file, sql) : fileColumn(file, sql)).join(u',');
    }
    void addMerchant(const QString& name) { run(QStringLiteral("insert into 商家(商家名称) values('%1')").arg(name)); }
    QByteArray ledgerBytes() {
        // Read as the file is on disk; the connection holds nothing unwritten between statements.
        return ledgerState(ledger());
    }
    // Lets the exit backup prompt be answered with one of its buttons (or closed with its close box).
    void answerPrompt(const char* button) {
        // The hook runs while the prompt is modal. It checks the title and label, then clicks the
        // named button or, for null, closes the window as its close box would.
        dialogs->onModal(QStringLiteral("Tbeifentishi"), [this, button](QDialog& window) {
            EXPECT_EQ(window.windowTitle(), QStringLiteral("退出备份提示"));
            EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                      exitPrompt(path(QStringLiteral("backup"))));
            if (button)
                window.findChild<QPushButton*>(QString::fromLatin1(button))->click();
            else
                window.close();
        });
    }
    // The prompt stays a child of the main window after it closes, so its answer can be read
    // afterwards.
    QString answer() const { return windows->TMAIN_->findChild<Tbeifentishi*>()->answer; }

    std::unique_ptr<app::AppWindows> windows;
    int programEnds = 0;
};

TEST_F(Maintenance, ExitBackupCreatesItsFolderAndThePromptActsOnItsAnswer) {
    struct Case {
        const char* button; // nullptr: the close box
        const char* answer;
        bool savesACopy;
        const char* promptSetting;
    };
    // Only the first button asks for a second copy, and the close box counts as declining. The
    // third button stops future prompts by writing the setting off.
    const Case cases[] = {
        {"BitBtn1", "备份", true, "是"},
        {"BitBtn2", "不备份", false, "是"},
        {nullptr, "不备份", false, "是"},
        {"BitBtn3", "不提醒", false, "否"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The folder is removed each time so exitBackup must make it again.
        QDir(path(QStringLiteral("backup"))).removeRecursively();
        // The setting is reset because the third case turns it off.
        settings::writeSetting(settings::key::backupPrompt, QStringLiteral("是"));
        dialogs->clear();
        answerPrompt(c.button);
        if (c.savesACopy)
            dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("copy")), 1});

        maintenance::exitBackup();

        // Whatever the answer, the automatic backup is made first and is a sound ledger.
        EXPECT_EQ(maintenance::checkLedgerFile(exitBackupFile()).outcome, Outcome::Sound);
        EXPECT_EQ(dialogs->modalWindows, QStringList{"Tbeifentishi"});
        EXPECT_EQ(answer(), QString::fromUtf8(c.answer));
        EXPECT_EQ(dialogs->fileRequests.size(), c.savesACopy ? 1 : 0);
        EXPECT_EQ(QFile::exists(path(QStringLiteral("copy.bak"))), c.savesACopy);
        EXPECT_EQ(dialogs->texts(), c.savesACopy ? QStringList{backupDone} : QStringList{});
        EXPECT_EQ(settings::readSetting(settings::key::backupPrompt, {}), QString::fromUtf8(c.promptSetting));
        // The copy is removed so the next case's existence check starts clean.
        QFile::remove(path(QStringLiteral("copy.bak")));
    }
}

TEST_F(Maintenance, WithoutTheBackupFlagAnotherBackupIsNotOffered) {
    // Disabling the N3 menu item takes away the backup right. Answering the prompt's first button
    // then opens no file dialog and shows nothing, though the exit backup is still written.
    ui::menuItem(QStringLiteral("N3"))->setEnabled(false);
    answerPrompt("BitBtn1");
    maintenance::exitBackup();
    EXPECT_TRUE(dialogs->fileRequests.isEmpty());
    EXPECT_TRUE(dialogs->shown.isEmpty());
    EXPECT_TRUE(QFile::exists(exitBackupFile()));
}

TEST_F(Maintenance, PromptSwitchedOffStillBacksUpAndTheLaterExitOfADayWins) {
    // With the prompt off, no window appears, but each exit still writes the day's backup.
    settings::writeSetting(settings::key::backupPrompt, QStringLiteral("否"));
    addMerchant(QStringLiteral("早"));
    maintenance::exitBackup();
    addMerchant(QStringLiteral("晚"));
    maintenance::exitBackup();
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
    EXPECT_TRUE(dialogs->shown.isEmpty());
    EXPECT_EQ(QDir(path(QStringLiteral("backup"))).entryList(QDir::Files), QStringList{"2026-03-04.bak"});
    // Both merchants are in one file, which shows that the second exit replaced the day's file
    // rather than adding another.
    EXPECT_EQ(merchants(exitBackupFile()), QStringLiteral("早,晚"));
}

// A failed exit backup says why and offers a copy elsewhere instead of the prompt, which would say a backup was made.
TEST_F(Maintenance, AFailedExitBackupSaysWhyAndOffersACopyElsewhere) {
    // A file where the backup folder belongs: the folder cannot be made.
    writeBytes(path(QStringLiteral("backup")), "x");
    settings::writeSetting(settings::key::backupPrompt, QStringLiteral("是"));
    // The same failure runs twice: once accepting the offer of a copy elsewhere and once declining
    // it.
    for (const bool copyElsewhere : {true, false}) {
        SCOPED_TRACE(copyElsewhere);
        dialogs->clear();
        QFile::remove(path(QStringLiteral("elsewhere.bak")));
        dialogs->answer({copyElsewhere});
        if (copyElsewhere)
            dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("elsewhere")), 1});
        maintenance::exitBackup();
        ASSERT_FALSE(dialogs->shown.isEmpty());
        // The failure question comes first, and the reason the folder is missing is part of its
        // text.
        const Shown failed = dialogs->shown.first();
        EXPECT_TRUE(failed.text.startsWith(QStringLiteral("退出前的自动备份没有完成！\n")))
            << failed.text.toStdString();
        EXPECT_TRUE(failed.text.contains(QStringLiteral("不存在"))) << failed.text.toStdString();
        EXPECT_TRUE(failed.text.endsWith(QStringLiteral("是否现在把数据备份到其他位置？")));
        EXPECT_EQ(failed.caption, QStringLiteral("错误"));
        EXPECT_EQ(dialogs->modalWindows, QStringList{});
        // After the question, the only dialog is the copy's success message, and it appears only
        // when the offer was accepted.
        EXPECT_EQ(dialogs->texts().mid(1), copyElsewhere ? QStringList{backupDone} : QStringList{});
        EXPECT_EQ(QFile::exists(path(QStringLiteral("elsewhere.bak"))), copyElsewhere);
        if (copyElsewhere) {
            EXPECT_EQ(maintenance::checkLedgerFile(path(QStringLiteral("elsewhere.bak"))).outcome, Outcome::Sound);
        }
    }
}

TEST_F(Maintenance, ADamagedLedgerIsReportedAtExitAndTheLastGoodBackupKept) {
    // This test damages file bytes, which a server ledger does not have.
    SKIP_ON_SERVER();
    // 600 rows with 200-character remarks make the receivables table span many pages.
    addReceivables(600, QStringLiteral("2026-03-01"), 200);
    settings::writeSetting(settings::key::backupPrompt, QStringLiteral("否"));
    maintenance::exitBackup();
    // These are the last good backup's bytes, which the failed exit must leave untouched.
    const QByteArray good = readBytes(exitBackupFile());

    // The ledger is closed while its bytes are changed, then reopened so the program runs on the
    // damaged file.
    store::DM1.ADOConnection1.close();
    const int size = pageSize(ledger());
    // The offset (root - 1) × page size + 8 skips the first eight bytes of the table's root page;
    // with 4096-byte pages and root page 5 it is 16392. Half a page of one repeated byte follows.
    overwrite(ledger(), qint64(rootPage(ledger(), QStringLiteral("应收款")) - 1) * size + 8,
              QByteArray(size / 2, '\xA5'));
    store::DM1.ADOConnection1.open(ledger());

    maintenance::exitBackup();
    const Shown shown = dialogs->only();
    EXPECT_TRUE(shown.text.contains(QStringLiteral("账本文件已损坏"))) << shown.text.toStdString();
    EXPECT_EQ(shown.icon, ui::Icon::Error);
    // The damaged ledger is reported instead of being backed up over the good file.
    EXPECT_EQ(readBytes(exitBackupFile()), good);
}

TEST_F(Maintenance, ManualBackupAppendsBakReplacesWithoutAskingAndOffersTheLastName) {
    addMerchant(QStringLiteral("甲"));
    // The chosen name already ends in .bak, yet the backup becomes x.bak.bak: the suffix is added
    // to whatever name comes back.
    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("x.bak")), 1});
    ui::clickMenuItem(QStringLiteral("N3"));
    ASSERT_EQ(dialogs->fileRequests.size(), 1);
    const ui::FileDialogRequest first = dialogs->fileRequests[0];
    // The first suggestion is a file in the backup folder named after the day.
    EXPECT_EQ(first.directory, path(QStringLiteral("backup/2026-03-04")));
    EXPECT_EQ(first.filter, QStringLiteral("BAK文件|*.BAK|所有文件|*.*"));
    // No overwrite question is asked, and the second backup below replaces this file silently.
    EXPECT_FALSE(first.confirmOverwrite);
    EXPECT_EQ(merchants(path(QStringLiteral("x.bak.bak"))), QStringLiteral("甲"));
    const Shown done = dialogs->only();
    EXPECT_EQ(done.text, backupDone);
    EXPECT_EQ(done.caption, QStringLiteral("提示"));
    EXPECT_EQ(done.icon, ui::Icon::Information);

    addMerchant(QStringLiteral("乙"));
    dialogs->clear();
    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("x.bak")), 1});
    ui::clickMenuItem(QStringLiteral("N3"));
    // The next suggestion is the name the dialog last returned, before the suffix was added.
    EXPECT_EQ(dialogs->fileRequests[0].directory, path(QStringLiteral("x.bak")));
    EXPECT_EQ(merchants(path(QStringLiteral("x.bak.bak"))), QStringLiteral("甲,乙"));

    // The two ways a dialog can be cancelled, no result and an empty result, both end the command
    // with nothing shown.
    for (const auto& cancelled : {std::optional<ui::FileDialogResult>{}, std::optional(ui::FileDialogResult{})}) {
        dialogs->clear();
        dialogs->nextFile(cancelled);
        ui::clickMenuItem(QStringLiteral("N3"));
        EXPECT_TRUE(dialogs->shown.isEmpty());
    }
}

TEST_F(Maintenance, AFailedManualBackupSaysSo) {
    // A folder that does not exist makes the backup fail.
    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("gone/x")), 1});
    ui::clickMenuItem(QStringLiteral("N3"));
    const Shown shown = dialogs->only();
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("备份数据失败，请重试！!\n"))) << shown.text.toStdString();
    EXPECT_EQ(shown.caption, QStringLiteral("错误"));
    EXPECT_EQ(shown.icon, ui::Icon::Error);
}

// The three administrator commands: a refusal for anyone else, then three questions of which each may stop.
struct AdministratorCommand {
    const char* item;
    const char* refusal;
    const char* caption;
    // These are the three confirmation texts in the order they are asked, and a no to any of them
    // ends the command.
    const char* questions[3];
};

// The entries are restore (N29), history deletion (N5) and initialisation (N6), matching how the
// tests below use these items.
const AdministratorCommand administratorCommands[] = {
    {"N29",
     "只有系统管理员有数据恢复的权限！请用系统管理员身份登陆后进行数据恢复操作！",
     "提示",
     {"确实进行数据库恢复？如果进行本项操作，将要覆盖原来数据库中所有的数据！该操作不可恢复("
      "只有系统管理员可以进行此操作)"
      "！",
      "再次核对：确实进行数据库恢复？如果进行本项操作，将要覆盖原来所有的数据！该操作不可恢复("
      "只有系统管理员可以进行此操作"
      ")！",
      "为了防止错误操作，第三次进行核对：确实进行数据库恢复？如果进行本项操作，将要覆盖原来数据库中所有的数据！该操作不"
      "可恢"
      "复(只有系统管理员可以进行此操作)！"}},
    {"N5",
     "只有系统管理员有进行历史数据删除的权限！请用系统管理员身份登陆后进行历史数据删除操作！",
     "数据删除核对",
     {"确实进行历史数据删除？该操作不可恢复(只有系统管理员可以进行此操作)！",
      "再次核对:确实进行历史数据删除？该操作不可恢复(只有系统管理员可以进行此操作)！",
      "第三次核对:确实进行历史数据删除？该操作不可恢复(只有系统管理员可以进行此操作)！"}},
    {"N6",
     "只有系统管理员有进行数据初始化的权限！请用系统管理员身份登陆后进行数据初始化操作！",
     "数据初始化核对",
     {"确实进行数据初始化？该操作将删除软件中的全部数据。该操作不可恢复。请谨慎操作(只有系统管理员可以进行此操作)！",
      "再次核对:确实进行数据初始化？该操作将删除软件中的全部数据。该操作不可恢复。请谨慎操作("
      "只有系统管理员可以进行此操作)"
      "！",
      "第三次核对:确实进行数据初始化？该操作将删除软件中的全部数据。该操作不可恢复。请谨慎操作("
      "只有系统管理员可以进行此操作"
      ")！"}},
};

class AdministratorCommands : public Maintenance, public testing::WithParamInterface<AdministratorCommand> {};

TEST_P(AdministratorCommands, RefuseOthersAndStopAtAnyCancel) {
    const AdministratorCommand& command = GetParam();
    addMerchant(QStringLiteral("甲"));
    // This is the ledger's state before anything is tried, compared again at the end.
    const QByteArray before = ledgerBytes();

    // Any operator other than the administrator gets only the refusal.
    operators::setCurrentOperator({QStringLiteral("张三"), {}});
    ui::clickMenuItem(QString::fromLatin1(command.item));
    const Shown refusal = dialogs->only();
    EXPECT_EQ(refusal.text, QString::fromUtf8(command.refusal));
    EXPECT_EQ(refusal.caption, QStringLiteral("提示"));
    EXPECT_EQ(refusal.icon, ui::Icon::Error);

    operators::setCurrentOperator({operators::administratorName, {}});
    // Each pass queues cancelAt yes answers and then a no. For cancelAt 2, two questions are
    // accepted, the third is refused and three questions are recorded, with no file dialog or
    // window after them.
    for (int cancelAt = 0; cancelAt < 3; ++cancelAt) {
        SCOPED_TRACE(cancelAt);
        dialogs->clear();
        for (int i = 0; i < cancelAt; ++i)
            dialogs->answer({true});
        dialogs->answer({false});
        ui::clickMenuItem(QString::fromLatin1(command.item));
        ASSERT_EQ(dialogs->shown.size(), cancelAt + 1);
        for (int i = 0; i <= cancelAt; ++i) {
            EXPECT_EQ(dialogs->shown[i].text, QString::fromUtf8(command.questions[i]));
            EXPECT_EQ(dialogs->shown[i].caption, QString::fromUtf8(command.caption));
            EXPECT_EQ(dialogs->shown[i].kind, Shown::Kind::Ask);
        }
        EXPECT_TRUE(dialogs->fileRequests.isEmpty());
        EXPECT_TRUE(dialogs->modalWindows.isEmpty());
    }
    EXPECT_EQ(ledgerBytes(), before);
    EXPECT_EQ(programEnds, 0);
    // No safety backup was made either, because the backup folder was never created.
    EXPECT_FALSE(QDir(path(QStringLiteral("backup"))).exists());
}

// Each instance is named after its menu item.
INSTANTIATE_TEST_SUITE_P(Items, AdministratorCommands, testing::ValuesIn(administratorCommands),
                         [](const auto& info) { return std::string(info.param.item); });

TEST_F(Maintenance, BackupAndRestoreDialogsOpenInTheBackupFolderMadeWhenMissing) {
    ASSERT_FALSE(QDir(path(QStringLiteral("backup"))).exists()); // new books, not yet closed once
    // Cancelled file dialogs still leave the folder made. N3 suggests a file inside it, and N29
    // suggests the folder itself.
    dialogs->nextFile(std::nullopt);
    ui::clickMenuItem(QStringLiteral("N3"));
    // Three yes answers reach the restore's file dialog.
    dialogs->answer({true, true, true});
    dialogs->nextFile(std::nullopt);
    ui::clickMenuItem(QStringLiteral("N29"));

    ASSERT_EQ(dialogs->fileRequests.size(), 2);
    EXPECT_EQ(QFileInfo(dialogs->fileRequests[0].directory).path(), path(QStringLiteral("backup")));
    EXPECT_EQ(dialogs->fileRequests[1].directory, path(QStringLiteral("backup")));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("backup"))).isDir());
    EXPECT_EQ(programEnds, 0);
}

TEST_F(Maintenance, RestoreRefusesAFileThatIsNoLedgerAndTheProgramGoesOn) {
    addMerchant(QStringLiteral("甲"));
    const QByteArray before = ledgerBytes();
    // Plain text with a .bak name makes the restore judge the file by its content and not by its
    // name.
    writeBytes(path(QStringLiteral("notes.bak")), "not a ledger");
    dialogs->answer({true, true, true});
    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("notes.bak")), 1});
    ui::clickMenuItem(QStringLiteral("N29"));

    EXPECT_EQ(dialogs->fileRequests[0].filter, QStringLiteral("BAK文件|*.BAK|所有文件|*.*"));
    const Shown refused = dialogs->shown.last();
    EXPECT_EQ(refused.text, QStringLiteral("所选文件不是有效的账本备份，未做任何更改！\n原因：文件不是数据库文件"));
    EXPECT_EQ(refused.caption, QStringLiteral("错误"));
    EXPECT_EQ(refused.icon, ui::Icon::Error);
    EXPECT_EQ(programEnds, 0);
    // The refused restore leaves the ledger unchanged byte for byte, still open and usable.
    EXPECT_EQ(ledgerBytes(), before);
    EXPECT_TRUE(store::DM1.ADOConnection1.isOpen());
    EXPECT_EQ(column(QStringLiteral("select 商家名称 from 商家 order by rowid")), QStringList{"甲"});
}

TEST_F(Maintenance, RestoreOfAGoodBackupKeepsTheReplacedLedgerAndEndsTheProgram) {
    addMerchant(QStringLiteral("甲"));
    // The backup is saved as saved.bak because the suffix is added, and that is the name the
    // restore then picks.
    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("saved")), 1});
    ui::clickMenuItem(QStringLiteral("N3"));
    addMerchant(QStringLiteral("乙"));
    dialogs->clear();

    dialogs->answer({true, true, true});
    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("saved.bak")), 1});
    ui::clickMenuItem(QStringLiteral("N29"));

    // The replaced ledger is kept in the backup folder under a name built from the fixed clock's
    // day and time, and the message names it.
    const QString kept = path(QStringLiteral("backup/恢复前-2026-03-04-093000.bak"));
    EXPECT_EQ(
        dialogs->shown.last().text,
        QStringLiteral("恢复数据成功！请您重新运行软件！\n原来的账本已保存为 %1，需要时也可以用“数据恢复”恢复它。")
            .arg(QDir::toNativeSeparators(kept)));
    EXPECT_EQ(dialogs->shown.last().icon, ui::Icon::Information);
    EXPECT_EQ(programEnds, 1);
    // The restored ledger holds only the backup's merchant, while the kept file holds both.
    EXPECT_EQ(merchants(ledger()), QStringLiteral("甲"));
    EXPECT_EQ(merchants(kept), QStringLiteral("甲,乙"));
}

// A ledger with rows before and after 2026-01-01 in the dated tables.
void addHistory() {
    // For each of two days this adds one receivable of 1000000 and one cash repayment of 2500000
    // in stored units. The preview shows them as 100.00 and 250.00, dividing by 10000.
    for (const char* day : {"2025-12-31", "2026-01-01"}) {
        run(QStringLiteral("insert into 应收款(分店,日期,商家,金额) values('总店','%1','甲',1000000)").arg(day));
        run(QStringLiteral(
                "insert into 应收款还款记录(类别,银行账户,日期,金额) values('日常收支','现金账户','%1',2500000)")
                .arg(day));
    }
}

QString cell(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    // A missing item reads as an empty string, so a missing row fails the comparison instead of
    // crashing.
    return item ? item->text() : QString();
}

TEST_F(Maintenance, HistoryDeletionShowsWhatGoesThenDeletesAfterASafetyBackup) {
    addHistory();
    dialogs->answer({true, true, true});
    dialogs->onModal(QStringLiteral("Tzhengli"), [this](QDialog& window) {
        auto& zhengli = static_cast<Tzhengli&>(window);
        // The picker opens on the fixed clock's day, and both receivables fall before it, so row 1
        // counts 2.
        EXPECT_EQ(zhengli.DateTimePicker1->date(), QDate(2026, 3, 4));
        EXPECT_EQ(cell(zhengli.DeletedRows, 1, 0), QStringLiteral("应收款"));
        EXPECT_EQ(cell(zhengli.DeletedRows, 1, 1), QStringLiteral("2"));

        // Moving the date to the second day leaves only the earlier row to delete: count 1, amount
        // 100.00. The cash account goes from 500.00, which is two repayments, by -250.00 to
        // 250.00.
        zhengli.DateTimePicker1->setDate(QDate(2026, 1, 1));
        zhengli.refreshPreview();
        EXPECT_EQ(cell(zhengli.DeletedRows, 1, 1), QStringLiteral("1"));
        EXPECT_EQ(cell(zhengli.DeletedRows, 1, 2), QStringLiteral("100.00"));
        ASSERT_EQ(zhengli.BalanceChanges->rowCount(), 1);
        EXPECT_EQ(cell(zhengli.BalanceChanges, 0, 0), QStringLiteral("现金账户"));
        EXPECT_EQ(cell(zhengli.BalanceChanges, 0, 1), QStringLiteral("500.00"));
        EXPECT_EQ(cell(zhengli.BalanceChanges, 0, 2), QStringLiteral("-250.00"));
        EXPECT_EQ(cell(zhengli.BalanceChanges, 0, 3), QStringLiteral("250.00"));

        dialogs->answer({true});
        // BitBtn1 asks a fourth question before deleting, and its yes is queued just before the
        // click.
        zhengli.BitBtn1->click();
        EXPECT_EQ(zhengli.result(), QDialog::Accepted);
    });
    ui::clickMenuItem(QStringLiteral("N5"));

    EXPECT_EQ(dialogs->shown[3].text, QStringLiteral("确实删除历史数据？该操作不可恢复！"));
    EXPECT_EQ(dialogs->shown[3].caption, QStringLiteral("删除核对"));
    EXPECT_EQ(dialogs->shown.last().text, QStringLiteral("历史记录删除成功！"));
    EXPECT_EQ(dialogs->shown.last().icon, ui::Icon::Information);
    // Only the row on the chosen day stays.
    EXPECT_EQ(column(QStringLiteral("select 日期 from 应收款")), QStringList{"2026-01-01"});
    const QString safety = path(QStringLiteral("backup/2026-03-04-093000-历史数据删除.bak"));
    // The safety backup was taken before deleting, so it still counts both rows.
    EXPECT_EQ(fileColumn(safety, QStringLiteral("select count(*) from 应收款")), QStringList{"2"});

    // The picker keeps the date last chosen for the rest of the run.
    dialogs->clear();
    dialogs->answer({true, true, true});
    dialogs->onModal(QStringLiteral("Tzhengli"), [](QDialog& window) {
        auto& zhengli = static_cast<Tzhengli&>(window);
        // The second opening starts on the chosen date, where nothing is left to delete (count 0).
        // BitBtn2 then closes the window without a fourth question.
        EXPECT_EQ(zhengli.DateTimePicker1->date(), QDate(2026, 1, 1));
        EXPECT_EQ(cell(zhengli.DeletedRows, 1, 1), QStringLiteral("0"));
        zhengli.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    });
    ui::clickMenuItem(QStringLiteral("N5"));
    EXPECT_EQ(dialogs->shown.size(), 3);
}

TEST_F(Maintenance, HistoryDeletionStopsAtItsLastQuestionAndWhenTheSafetyBackupFails) {
    addHistory();
    const QByteArray before = ledgerBytes();
    dialogs->answer({true, true, true});
    dialogs->onModal(QStringLiteral("Tzhengli"), [this](QDialog& window) {
        auto& zhengli = static_cast<Tzhengli&>(window);
        // The fourth question is answered no, so nothing is deleted and the window stays open.
        dialogs->answer({false});
        zhengli.BitBtn1->click();

        writeBytes(path(QStringLiteral("backup")), "x"); // no backup folder can be made
        dialogs->answer({true});
        zhengli.BitBtn1->click();
        const Shown failed = dialogs->shown.last();
        EXPECT_TRUE(failed.text.startsWith(
            QStringLiteral("操作前的安全备份没有完成，历史数据删除没有进行，数据没有任何改动。\n")))
            << failed.text.toStdString();
        EXPECT_EQ(failed.icon, ui::Icon::Error);
        // The window is not accepted, so the deletion did not happen.
        EXPECT_NE(zhengli.result(), QDialog::Accepted);
    });
    ui::clickMenuItem(QStringLiteral("N5"));
    // Neither refusal changed the ledger.
    EXPECT_EQ(ledgerBytes(), before);
}

TEST_F(Maintenance, AHistoryPreviewThatCannotBeReadShowsNoFiguresOfAnEarlierOne) {
    // File bytes are damaged, so a server ledger is skipped.
    SKIP_ON_SERVER();
    addReceivables(600, QStringLiteral("2025-12-31"), 200);
    const auto openDeletion = [this](const std::function<void(Tzhengli&)>& look) {
        dialogs->answer({true, true, true});
        dialogs->onModal(QStringLiteral("Tzhengli"), [look](QDialog& window) {
            auto& zhengli = static_cast<Tzhengli&>(window);
            look(zhengli);
            zhengli.BitBtn2->click();
        });
        ui::clickMenuItem(QStringLiteral("N5"));
    };
    // The first opening reads all 600 rows, which are dated before the default day.
    openDeletion([](Tzhengli& zhengli) { EXPECT_EQ(cell(zhengli.DeletedRows, 1, 1), QStringLiteral("600")); });

    // The receivables table is damaged between two openings of the window.
    store::DM1.ADOConnection1.close();
    const int size = pageSize(ledger());
    overwrite(ledger(), qint64(rootPage(ledger(), QStringLiteral("应收款")) - 1) * size + 8,
              QByteArray(size / 2, '\xA5'));
    store::DM1.ADOConnection1.open(ledger());
    openDeletion([](Tzhengli& zhengli) {
        // After the damage, the tables are emptied rather than left showing the first opening's
        // figures, and a note says why.
        EXPECT_EQ(zhengli.DeletedRows->rowCount(), 0);
        EXPECT_EQ(zhengli.BalanceChanges->rowCount(), 0);
        EXPECT_EQ(zhengli.PreviewNote->text(), QStringLiteral("无法读取将要删除的数据。"));
    });
    // The read failure is also reported once, as an error that names the damage.
    const QStringList errors = dialogs->takeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("损坏"))) << errors[0].toStdString();
}

TEST_F(Maintenance, InitialisationLeavesTheSeedRowsKeepsTheSettingsAndEndsTheProgram) {
    addHistory();
    addMerchant(QStringLiteral("甲"));
    settings::writeSetting(settings::key::storeName, QStringLiteral("张记"));
    const QByteArray settingsBefore = readBytes(settings::settingsFilePath());
    dialogs->answer({true, true, true});
    ui::clickMenuItem(QStringLiteral("N6"));

    const Shown done = dialogs->shown.last();
    EXPECT_EQ(done.text, QStringLiteral("数据初始化成功！请重新打开软件使用！"));
    EXPECT_EQ(done.caption, QStringLiteral("提示"));
    EXPECT_EQ(done.icon, ui::Icon::Information);
    // As after a restore, the program is ended.
    EXPECT_EQ(programEnds, 1);
    // Only the seed row in the staff table survives, and the merchants are emptied.
    EXPECT_EQ(column(QStringLiteral("select 用户名 from 人员")), QStringList{"系统管理员"});
    EXPECT_EQ(column(QStringLiteral("select count(*) from 商家")), QStringList{"0"});
    // Settings are kept outside the ledger and stay unchanged byte for byte.
    EXPECT_EQ(readBytes(settings::settingsFilePath()), settingsBefore);
    const QString safety = path(QStringLiteral("backup/2026-03-04-093000-数据初始化.bak"));
    // The safety backup taken first still holds the merchant.
    EXPECT_EQ(merchants(safety), QStringLiteral("甲"));
}

// Start-up with the ledger file gone.
class MissingLedger : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override {
        // These tests need a ledger file, and the backup folder exists before any backup is
        // written.
        if (testing_support::onServer())
            GTEST_SKIP() << "a ledger file only";
        ProgramFolderTest::SetUp();
        QDir(folder.path()).mkpath(QStringLiteral("backup"));
    }
    // A backup holding one merchant, dated `minutesAgo` before the fixed clock.
    QString makeBackup(const QString& name, const QString& merchant, int minutesAgo) {
        // Each backup holds just one merchant, so the restored merchant shows which file was used.
        run(QStringLiteral("delete from 商家"));
        run(QStringLiteral("insert into 商家(商家名称) values('%1')").arg(merchant));
        const QString file = path(QStringLiteral("backup/") + name);
        maintenance::backupLedger(file);
        QFile f(file);
        // The modification time, set relative to the fixed clock, decides which backup counts as
        // newest.
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime(QDate(2026, 3, 4), QTime(9, 30)).addSecs(-60 * minutesAgo),
                      QFileDevice::FileModificationTime);
        return file;
    }
    void loseLedger() {
        store::DM1.ADOConnection1.close();
        QFile::remove(path(QStringLiteral("mdb/zhangwu.mdb")));
    }
    QString merchantsAfterStart() {
        // Opens the ledger as start-up would and lists its merchants joined by commas.
        store::DM1.ADOConnection1.open(path(QStringLiteral("mdb/zhangwu.mdb")));
        return column(QStringLiteral("select 商家名称 from 商家 order by rowid")).join(u',');
    }
};

TEST_F(MissingLedger, TheNewestBackupIsOfferedAndRestored) {
    makeBackup(QStringLiteral("2026-03-02.bak"), QStringLiteral("旧"), 60 * 48);
    makeBackup(QStringLiteral("2026-03-03.bak"), QStringLiteral("新"), 60 * 15);
    // This file sorts last by name but is oldest by time, which shows that the name does not
    // decide.
    makeBackup(QStringLiteral("older-name-but-oldest.bak"), QStringLiteral("最旧"), 60 * 100);
    loseLedger();

    dialogs->answer({true});
    maintenance::offerBackupForMissingLedger();
    // The dialogs are the offer, then the success message.
    ASSERT_EQ(dialogs->shown.size(), 2);
    const QString question = dialogs->shown[0].text;
    // The offer names the newest file, saved fifteen hours before the fixed clock, together with
    // its time.
    EXPECT_TRUE(question.contains(QStringLiteral("2026-03-03.bak（保存于 2026-03-03 18:30:00）")))
        << question.toStdString();
    EXPECT_EQ(dialogs->shown[0].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(dialogs->shown[1].text, QStringLiteral("已从备份 2026-03-03.bak 恢复账本。"));
    EXPECT_EQ(merchantsAfterStart(), QStringLiteral("新"));
}

TEST_F(MissingLedger, ChoosingNewBooksRestoresNothing) {
    makeBackup(QStringLiteral("2026-03-03.bak"), QStringLiteral("新"), 10);
    loseLedger();
    dialogs->answer({false});
    maintenance::offerBackupForMissingLedger();
    EXPECT_EQ(dialogs->shown.size(), 1);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("mdb/zhangwu.mdb"))));
    // Nothing was restored, so the reopened ledger has no merchants.
    EXPECT_EQ(merchantsAfterStart(), QString());
}

TEST_F(MissingLedger, ADamagedNewestBackupIsReportedAndTheNextOffered) {
    makeBackup(QStringLiteral("good.bak"), QStringLiteral("好"), 60);
    // This garbage file has no time set and is offered first as the newest.
    writeBytes(path(QStringLiteral("backup/broken.bak")), "garbage");
    loseLedger();
    // Two yes answers are queued: one for the damaged file and one for the next.
    dialogs->answer({true, true});
    maintenance::offerBackupForMissingLedger();
    // The dialogs are the offer, the refusal, the offer of the next newer backup, then the success
    // message.
    ASSERT_EQ(dialogs->shown.size(), 4);
    EXPECT_TRUE(dialogs->shown[0].text.contains(QStringLiteral("broken.bak")));
    EXPECT_EQ(dialogs->shown[1].text,
              QStringLiteral("所选文件不是有效的账本备份，未做任何更改！\n原因：文件不是数据库文件"));
    EXPECT_TRUE(dialogs->shown[2].text.contains(QStringLiteral("下一个较新的备份是：\ngood.bak")));
    EXPECT_EQ(merchantsAfterStart(), QStringLiteral("好"));
}

// A backup that could not be restored for a cause outside it (here the ledger's folder cannot be made) is
// offered again with that cause named; no older backup is offered in its place.
TEST_F(MissingLedger, ACauseOutsideTheBackupIsNamedAndTheSameBackupOfferedAgain) {
    makeBackup(QStringLiteral("2026-03-02.bak"), QStringLiteral("旧"), 60 * 48);
    makeBackup(QStringLiteral("2026-03-03.bak"), QStringLiteral("新"), 60 * 15);
    loseLedger();
    // Replacing the mdb folder with a file makes the ledger's folder impossible to create, which
    // is a cause outside the backup.
    QDir(path(QStringLiteral("mdb"))).removeRecursively();
    writeBytes(path(QStringLiteral("mdb")), "x");

    // Yes answers the first offer and no answers the repeated one.
    dialogs->answer({true, false});
    maintenance::offerBackupForMissingLedger();
    ASSERT_EQ(dialogs->shown.size(), 3) << dialogs->texts().join(u'|').toStdString();
    const Shown failed = dialogs->shown[1];
    EXPECT_TRUE(failed.text.startsWith(QStringLiteral("恢复数据失败！\n"))) << failed.text.toStdString();
    EXPECT_TRUE(failed.text.contains(QStringLiteral("文件夹 %1 不存在").arg(QDir::toNativeSeparators(path("mdb")))))
        << failed.text.toStdString();
    EXPECT_TRUE(failed.text.contains(QStringLiteral("这不是备份文件的问题"))) << failed.text.toStdString();
    EXPECT_EQ(failed.icon, ui::Icon::Error);
    // The repeated offer is the same newest backup, not the older one.
    EXPECT_EQ(dialogs->shown[2].kind, Shown::Kind::Ask);
    EXPECT_TRUE(dialogs->shown[2].text.contains(QStringLiteral("最新的备份是：\n2026-03-03.bak")))
        << dialogs->shown[2].text.toStdString();
    // Both backups are left as they were.
    EXPECT_EQ(QDir(path(QStringLiteral("backup"))).entryList(QDir::Files),
              (QStringList{"2026-03-02.bak", "2026-03-03.bak"}));
}

TEST_F(MissingLedger, NothingIsAskedWithoutBackupsOrWithALedger) {
    maintenance::offerBackupForMissingLedger(); // the ledger is there
    loseLedger();
    maintenance::offerBackupForMissingLedger(); // no backups
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

// Start-up after a run that was killed while it wrote a backup or restored one.
class KilledRun : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override {
        if (testing_support::onServer())
            GTEST_SKIP() << "a ledger file only";
        ProgramFolderTest::SetUp();
        QDir(folder.path()).mkpath(QStringLiteral("backup"));
        // The ledger gets one merchant so that it differs from new books.
        run(QStringLiteral("insert into 商家(商家名称) values('现在')"));
    }
    QString ledger() const { return path(QStringLiteral("mdb/zhangwu.mdb")); }
    // Starts the program as the user does; what it shows stays in `dialogs`.
    void start() {
        // The connection is closed before start-up so it opens the ledger itself, and after it so
        // the file can be read directly.
        store::DM1.ADOConnection1.close();
        {
            app::AppWindows windows;
            EXPECT_TRUE(windows.started());
        }
        store::DM1.ADOConnection1.close();
    }
    QString merchants() const {
        // group_concat returns one value for the whole table. With no merchants it returns null,
        // which reads as an empty string.
        return fileColumn(ledger(), QStringLiteral("select group_concat(商家名称) from 商家")).value(0);
    }
};

TEST_F(KilledRun, LeftoversAreRemovedAndOnlyAnUnfinishedRestoreIsTold) {
    struct Case {
        const char* name;
        bool ledgerThere;
        bool restoreCopy;
        bool told;
    };
    const QString unfinished =
        QStringLiteral("上次的数据恢复没有完成（程序在恢复过程中被中断），账本没有任何改动，仍是恢复前的数据。\n"
                       "如仍需恢复，请用系统管理员身份登陆后再次进行“数据恢复”。");
    // These partial files carry names the program itself would write. mine.bak.part is not such a
    // name and must be left alone.
    const QStringList ownParts = {"2026-03-03.bak.part", "2026-03-04-093000-历史数据删除.bak.part",
                                  "恢复前-2026-03-04-093000.bak.part"};
    // A leftover restore copy and its side files; only the first of them is a real backup.
    const QStringList restoreFiles = {"zhangwu.mdb.restore", "zhangwu.mdb.restore-wal", "zhangwu.mdb.restore-shm",
                                      "zhangwu.mdb.restore.part"};
    const QString otherBackup = QStringLiteral("backup/old.bak");
    // old.bak is taken before the merchant is renamed. If the leftover restore copy were applied,
    // the merchants would show the old name.
    maintenance::backupLedger(path(otherBackup));
    run(QStringLiteral("update 商家 set 商家名称='之后'"));
    store::DM1.ADOConnection1.close();
    const QByteArray ledgerBytes = readBytes(ledger());

    // Only a leftover restore with a ledger present is reported. Without a ledger, the
    // missing-ledger offer is the only dialog.
    for (const Case& c : {Case{"backups only", true, false, false}, Case{"restore with a ledger", true, true, true},
                          Case{"restore without a ledger", false, true, false}}) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        if (c.ledgerThere)
            writeBytes(ledger(), ledgerBytes);
        else
            QFile::remove(ledger());
        for (const QString& name : ownParts)
            writeBytes(path(QStringLiteral("backup/") + name), "part");
        writeBytes(path(QStringLiteral("backup/mine.bak.part")), "not the program's");
        if (c.restoreCopy) {
            // The restore copy is a real backup, while the side files only need to exist.
            QFile::copy(path(otherBackup), ledger() + QStringLiteral(".restore"));
            for (const QString& name : restoreFiles.mid(1))
                writeBytes(path(QStringLiteral("mdb/") + name), "side");
        }
        if (!c.ledgerThere)
            dialogs->answer({false}); // the offer of a backup for the missing ledger: start afresh

        start();

        // Start-up removed the program's own partial files but not the foreign one.
        EXPECT_EQ(QDir(path(QStringLiteral("backup"))).entryList(QDir::Files),
                  (QStringList{"mine.bak.part", "old.bak"}));
        // All restore leftovers are gone from the ledger's folder.
        EXPECT_EQ(QDir(path(QStringLiteral("mdb"))).entryList(QDir::Files), QStringList{"zhangwu.mdb"});
        if (c.told) {
            const Shown told = dialogs->only();
            EXPECT_EQ(told.text, unfinished);
            EXPECT_EQ(told.caption, QStringLiteral("提示"));
            EXPECT_EQ(told.icon, ui::Icon::Information);
        } else if (c.ledgerThere) {
            EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
        } else {
            // Only the offer of a backup for the missing ledger.
            EXPECT_TRUE(dialogs->only().text.startsWith(QStringLiteral("找不到账务数据库文件")));
        }
        // A ledger that was present keeps its later data, and a missing one starts as new books
        // with no merchants.
        EXPECT_EQ(merchants(), c.ledgerThere ? QStringLiteral("之后") : QString());
    }
}

} // namespace
