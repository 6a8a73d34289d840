/*
 * Tests backup and restore of the ledger. backupLedger writes a copy that checkLedgerFile must
 * find Sound. The tests expect it to leave no ".part" file and to leave any earlier backup alone
 * when it fails. restoreLedger checks a chosen file first: on refusal or cancel the live ledger,
 * its open connection and every side path stay as they were; on success the old ledger can be kept
 * under a given name. One test kills a separate worker process at random moments, while a table of
 * refusals drives a parameterised restore test.
 */
#include "LedgerFiles.h"
#include "TestSupport.h"

#include "maintenance/Backup.h"
#include "store/DbError.h"
#include "store/Schema.h"
#include "store/TDM1.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <sqlite3.h>

using namespace ledger_files;
using maintenance::FileCheck;
using Outcome = maintenance::FileCheck::Outcome;

namespace {

class Backup : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The backup folder is made up front because several tests write into it, and a target in
        // a missing folder makes backupLedger fail.
        QDir(folder.path()).mkpath(QStringLiteral("backup"));
    }
    QString ledger() const { return path(QStringLiteral("mdb/zhangwu.mdb")); }
    // Counts rows in the named file directly, not through the open connection; value(0) yields an
    // empty string if no row comes back, so a mismatch fails the comparison instead of crashing.
    QString receivableCount(const QString& file) const {
        return fileColumn(file, QStringLiteral("select count(*) from 应收款")).value(0);
    }
    // Garbles the middle of the receivables table's root page; with enough rows it is an interior page, so
    // every lookup through it goes astray. Opening the ledger still works: only the table is hurt.
    void damageReceivablesTable(const QString& file) const {
        // Pages are numbered from 1, so page N starts at (N-1)*size; with a 4096-byte page and
        // root page 5 the write starts at 16384+8 and covers 2048 bytes.
        const int size = pageSize(file);
        overwrite(file, qint64(rootPage(file, QStringLiteral("应收款")) - 1) * size + 8, QByteArray(size / 2, '\xA5'));
    }
};

TEST_F(Backup, CopyHoldsTheLedgerAndReplacesTheEarlierBackup) {
    const QString target = path(QStringLiteral("backup/2026-03-04.bak"));
    addReceivables(3, QStringLiteral("2026-03-01"));
    maintenance::backupLedger(target);
    // A backup must pass the same file check that restore uses.
    EXPECT_EQ(maintenance::checkLedgerFile(target).outcome, Outcome::Sound);
    EXPECT_EQ(receivableCount(target), QStringLiteral("3"));

    addReceivables(2, QStringLiteral("2026-03-02"));
    maintenance::backupLedger(target);
    // The second backup to the same name holds all 5 rows, so it replaced the first rather than
    // leaving it.
    EXPECT_EQ(receivableCount(target), QStringLiteral("5"));
    // The copy carries the program's application_id, which the file check relies on to tell a
    // ledger from another program's database.
    EXPECT_EQ(fileColumn(target, QStringLiteral("pragma application_id")),
              QStringList{QString::number(store::Schema::applicationId)});
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
    // Only files are listed, so exactly one backup file is left and nothing else is beside it.
    EXPECT_EQ(QDir(path(QStringLiteral("backup"))).entryList(QDir::Files), QStringList{"2026-03-04.bak"});
}

TEST_F(Backup, AWriteNotYetCommittedIsNeverCopied) {
    const QString target = path(QStringLiteral("backup/x.bak"));
    store::DM1.transaction([&] {
        run(QStringLiteral("insert into 商家(商家名称) values('未提交')"));
        // The backup is attempted while an insert is still uncommitted inside the transaction; it
        // must throw, not copy a state that includes or omits the row.
        EXPECT_THROW(maintenance::backupLedger(target), store::DbError);
    });
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(Backup, AFailureSaysWhyAndLeavesNothingBehind) {
    struct Case {
        const char* name;
        QString target;
        const char* reason;
    };
    // The folder inside makes taken.bak a non-empty folder, so renaming a finished copy onto that
    // name cannot succeed.
    QDir(folder.path()).mkpath(QStringLiteral("backup/taken.bak/inside"));
    const Case cases[] = {
        {"missing folder", path(QStringLiteral("nowhere/x.bak")), "不存在"},
        {"a folder holds the name", path(QStringLiteral("backup/taken.bak")), "无法把文件改名为"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            maintenance::backupLedger(c.target);
            ADD_FAILURE() << "no error";
        } catch (const store::DbError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.reason))) << error.what();
        }
        // Whatever the cause, the partly written file is removed.
        EXPECT_FALSE(QFile::exists(c.target + QStringLiteral(".part")));
    }
    // The folder that held the name is not removed or replaced.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("backup/taken.bak"))).isDir());
}

TEST_F(Backup, ADamagedLedgerIsFoundAndTheLastGoodBackupKept) {
    SKIP_ON_SERVER();
    // 600 rows make the receivables table's root an interior page, which damageReceivablesTable
    // needs to break every lookup.
    addReceivables(600, QStringLiteral("2026-03-01"), 200);
    const QString target = path(QStringLiteral("backup/2026-03-04.bak"));
    maintenance::backupLedger(target);
    const QByteArray good = readBytes(target);

    // The bytes are changed only while the connection is closed, so the reopened connection reads
    // the damaged pages from disk.
    store::DM1.ADOConnection1.close();
    damageReceivablesTable(ledger());
    store::DM1.ADOConnection1.open(ledger()); // a damaged table does not stop the ledger from opening

    try {
        maintenance::backupLedger(target);
        ADD_FAILURE() << "a damaged ledger was backed up";
    } catch (const store::DbError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("账本文件已损坏"))) << error.what();
    }
    // The refused backup left the earlier good backup byte for byte.
    EXPECT_EQ(readBytes(target), good);
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
}

// A backup process killed at random moments: whatever is found under the backup's name afterwards is a whole,
// sound ledger (or nothing before the first backup finished).
TEST_F(Backup, AKilledBackupNeverLeavesADamagedFileUnderItsName) {
    SKIP_ON_SERVER();
    constexpr int rows = 5000;
    addReceivables(rows, QStringLiteral("2026-03-01"), 600); // about 10 MB, so a kill often lands mid-copy
    const QString target = path(QStringLiteral("backup/killed.bak"));
    const QStringList arguments{ledger(), target};

    // How long the worker takes to start and to make one backup, so the kills spread over both.
    QElapsedTimer clock;
    // A calibration run: the worker prints "done" after each backup, so the first time covers
    // start-up plus one backup and the gap to the second covers one backup.
    QProcess calibration;
    clock.start();
    calibration.start(QStringLiteral(BACKUP_WORKER), arguments);
    ASSERT_TRUE(calibration.waitForStarted());
    QList<qint64> finishedAt;
    // Each wait allows up to 30 s for output; the loop ends after two "done" lines or when a wait
    // times out.
    while (finishedAt.size() < 2 && calibration.waitForReadyRead(30000))
        while (calibration.canReadLine())
            if (calibration.readLine().startsWith("done"))
                finishedAt << clock.elapsed();
    calibration.kill();
    calibration.waitForFinished();
    // If the worker failed early, its error output explains why.
    ASSERT_EQ(finishedAt.size(), 2) << calibration.readAllStandardError().toStdString();
    // Removing the calibration's file lets the kills before the first finished backup find nothing
    // under the name, which the loop accepts.
    QFile::remove(target);
    // With "done" at 800 ms and 1100 ms, round is 300 ms and span is 800+600 = 1400 ms, so kills
    // fall anywhere from start-up to about two backups in.
    const qint64 round = std::max<qint64>(finishedAt[1] - finishedAt[0], 1);
    qint64 span = finishedAt[0] + 2 * round;

    // The seed is traced so a failing run can be repeated with the same kill times.
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", span " << span << " ms, round " << round << " ms");
    QRandomGenerator random(seed);
    int killedMidBackup = 0;
    int finished = 0;
    // At least 24 kills; more, over a longer span, while a busy machine has let no backup finish yet.
    for (int kill = 0; kill < 24 || (finished == 0 && kill < 72); ++kill) {
        if (kill > 0 && kill % 8 == 0 && finished == 0)
            span *= 2;
        QProcess worker;
        worker.start(QStringLiteral(BACKUP_WORKER), arguments);
        ASSERT_TRUE(worker.waitForStarted());
        // bounded gives a delay from 0 up to span-1 ms.
        QThread::msleep(random.bounded(quint32(span)));
        worker.kill();
        worker.waitForFinished();
        // Backups the worker reported as finished before being killed.
        finished += int(worker.readAllStandardOutput().count("done"));
        // A ".part" file left behind means this kill landed while a backup was being written.
        if (QFile::exists(target + QStringLiteral(".part")))
            ++killedMidBackup;
        // Before any backup has finished there may be nothing under the name, which is allowed.
        if (!QFile::exists(target))
            continue;
        const FileCheck check = maintenance::checkLedgerFile(target);
        // Any file under the backup's name must be whole: sound and holding every row.
        ASSERT_EQ(check.outcome, Outcome::Sound) << "kill " << kill << ": " << check.reason.toStdString();
        ASSERT_EQ(receivableCount(target), QString::number(rows)) << "kill " << kill;
    }
    RecordProperty("killedMidBackup", killedMidBackup);
    RecordProperty("backupsFinished", finished);
    // Both counts above zero show the random kills actually hit mid-copy and also let backups
    // complete.
    EXPECT_GT(killedMidBackup, 0) << "no kill landed while a backup was being written";
    EXPECT_GT(finished, 0) << "no backup ever finished";
}

// Makes a file from a good backup of the ledger, for restore to refuse.
using FileMaker = void (*)(const QString& good, const QString& chosen);

// One refusal case: a test name, how to make the file from a good backup, and text the refusal
// reason must contain.
struct Refusal {
    const char* name;
    FileMaker make;
    const char* reason;
};

// Reads the whole file, toggles one bit at offset (bit 1 toggles the value 2 of that byte), and
// writes it back.
void flipBit(const QString& file, qint64 offset, int bit) {
    QByteArray bytes = readBytes(file);
    bytes[offset] = char(bytes[offset] ^ (1 << bit));
    writeBytes(file, bytes);
}

const Refusal refusals[] = {
    {"EmptyFile", [](const QString&, const QString& chosen) { writeBytes(chosen, {}); }, "文件是空的"},
    {"TruncatedLedger",
     [](const QString& good, const QString& chosen) {
         const QByteArray bytes = readBytes(good);
         // Keeps the first half of the bytes, so the file ends part-way through its pages.
         writeBytes(chosen, bytes.left(bytes.size() / 2));
     },
     "损坏"},
    {"FlippedBitInTheHeader",
     [](const QString& good, const QString& chosen) {
         QFile::copy(good, chosen);
         // Changes a bit within the file's first bytes, so the header no longer reads as a
         // database file.
         flipBit(chosen, 3, 1);
     },
     "不是数据库文件"},
    {"FlippedBitInATablePage",
     [](const QString& good, const QString& chosen) {
         QFile::copy(good, chosen);
         // The cell count of the receivables table's root page.
         flipBit(chosen, qint64(rootPage(good, QStringLiteral("应收款")) - 1) * pageSize(good) + 4, 2);
     },
     "损坏"},
    {"TextFile",
     [](const QString&, const QString& chosen) { writeBytes(chosen, QStringLiteral("账本\n备份\n").toUtf8()); },
     "不是数据库文件"},
    {"AnotherProgramsDatabase",
     [](const QString&, const QString& chosen) {
         // chosen does not exist yet, so this gives a new database whose only table shares a name
         // with a ledger table.
         execute(chosen, QStringLiteral("create table 商家(名称 text); insert into 商家 values('x')"));
     },
     "别的程序"},
    {"TableDropped",
     [](const QString& good, const QString& chosen) {
         QFile::copy(good, chosen);
         execute(chosen, QStringLiteral("drop table 应付款还款记录"));
     },
     "缺少数据表“应付款还款记录”"},
    {"ColumnMissing",
     [](const QString& good, const QString& chosen) {
         QFile::copy(good, chosen);
         execute(chosen, QStringLiteral("drop table 商家; create table 商家(商家名称 text, 类别 text)"));
     },
     "数据表“商家”缺少字段“联系人”"},
    {"NewerProgramsLedger",
     [](const QString& good, const QString& chosen) {
         QFile::copy(good, chosen);
         // One above the schema version this program knows.
         execute(chosen, QStringLiteral("pragma user_version=%1").arg(store::Schema::userVersion + 1));
     },
     "更新版本"},
    // A file that passes as a ledger but brings more than one: each of these would act on the books later.
    {"Trigger",
     [](const QString& good, const QString& chosen) {
         QFile::copy(good, chosen);
         execute(chosen,
                 QStringLiteral("create trigger 清空 after insert on 应收款还款记录 begin delete from 应收款; end"));
     },
     "触发器“清空”"},
    {"OurTriggerMadeOver",
     [](const QString& good, const QString& chosen) {
         QFile::copy(good, chosen);
         // The trigger keeps the program's own name but gets another body, so the check must
         // compare definitions, not just names.
         execute(chosen, QStringLiteral("drop trigger qandrel_日记账_记入; create trigger qandrel_日记账_记入 after "
                                        "insert on 应收款还款记录 begin delete from 应收款; end"));
     },
     "触发器“qandrel_日记账_记入”"},
    {"View",
     [](const QString& good, const QString& chosen) {
         QFile::copy(good, chosen);
         execute(chosen, QStringLiteral("create view 全部商家 as select * from 商家"));
     },
     "视图“全部商家”"},
    {"TableOfItsOwn",
     [](const QString& good, const QString& chosen) {
         QFile::copy(good, chosen);
         execute(chosen, QStringLiteral("create table 附注(内容 text)"));
     },
     "数据表“附注”"},
    {"TableOfAnotherShape",
     [](const QString& good, const QString& chosen) {
         QFile::copy(good, chosen);
         // Same name and column as the ledger's table, but a different definition.
         execute(chosen, QStringLiteral("drop table 分店名称; create table 分店名称 (分店名称 text unique)"));
     },
     "数据表“分店名称”的定义与本程序的账本不同"},
    {"NoAdministrator",
     [](const QString& good, const QString& chosen) {
         QFile::copy(good, chosen);
         execute(chosen, QStringLiteral("delete from 人员; insert into 人员(用户名) values('张三')"));
     },
     "没有操作人员“系统管理员”"},
    {"LaterTableInAnOlderLedger",
     [](const QString& good, const QString& chosen) {
         QFile::copy(good, chosen);
         // Marks the file as version 3 while it still holds 已结账款, which the reason says a version
         // 3 ledger must not have.
         execute(chosen, QStringLiteral("drop table 已结账款起点; pragma user_version=3"));
     },
     "账本版本 3 不应有数据表“已结账款”"},
    {"NoOperatorAtAll",
     [](const QString& good, const QString& chosen) {
         QFile::copy(good, chosen);
         // Unlike NoAdministrator, no operator at all is left, which gets its own reason.
         execute(chosen, QStringLiteral("delete from 人员"));
     },
     "没有任何操作人员"},
};

class RestoreRefuses : public Backup, public testing::WithParamInterface<Refusal> {};

TEST_P(RestoreRefuses, AndTheLiveLedgerStaysByteForByte) {
    addReceivables(600, QStringLiteral("2026-03-01"), 200);
    const QString good = path(QStringLiteral("backup/good.bak"));
    maintenance::backupLedger(good);
    const QString chosen = path(QStringLiteral("chosen.bak"));
    // The bad file is made after the good backup, which it is built from.
    GetParam().make(good, chosen);
    // One more row after the backup makes the live ledger differ from any backup: 600+1 = 601
    // rows, which must still be there afterwards.
    addReceivables(1, QStringLiteral("2026-03-02"));
    const QByteArray before = ledgerState(ledger());

    const QString keep = path(QStringLiteral("backup/恢复前.bak"));
    // A refusal must not create the keep file or a ".restore" file beside the ledger, and must
    // leave the connection open.
    const auto result = maintenance::restoreLedger(chosen, ledger(), keep);
    EXPECT_EQ(result.check.outcome, Outcome::Refused);
    EXPECT_TRUE(result.check.reason.contains(QString::fromUtf8(GetParam().reason)))
        << result.check.reason.toStdString();
    EXPECT_EQ(ledgerState(ledger()), before);
    EXPECT_TRUE(store::DM1.ADOConnection1.isOpen());
    EXPECT_FALSE(QFile::exists(keep));
    EXPECT_FALSE(QFile::exists(ledger() + QStringLiteral(".restore")));
    EXPECT_EQ(column(QStringLiteral("select count(*) from 应收款")), QStringList{"601"});
}

// Each instance is named after its case, so a failure names the refusal.
INSTANTIATE_TEST_SUITE_P(Files, RestoreRefuses, testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Backup, AGoodBackupIsRestoredAndTheReplacedLedgerKept) {
    SKIP_ON_SERVER();
    addReceivables(2, QStringLiteral("2026-03-01"));
    const QString good = path(QStringLiteral("elsewhere.bak"));
    maintenance::backupLedger(good);
    addReceivables(5, QStringLiteral("2026-03-02"));
    // Closed so the replaced ledger's bytes can be read as a file, then reopened so the restore
    // starts from the usual open state.
    store::DM1.ADOConnection1.close();
    const QByteArray replaced = readBytes(ledger());
    store::DM1.ADOConnection1.open(ledger());

    // The keep name is backup/恢复前- plus the time as yyyy-MM-dd-HHmmss: 9:30:00 on 2026-03-04 gives
    // 093000.
    const QString keep = maintenance::replacedLedgerPath(QDateTime(QDate(2026, 3, 4), QTime(9, 30, 0)));
    EXPECT_EQ(keep, path(QStringLiteral("backup/恢复前-2026-03-04-093000.bak")));
    const QByteArray chosen = readBytes(good);
    const auto result = maintenance::restoreLedger(good, ledger(), keep);
    EXPECT_EQ(result.check.outcome, Outcome::Sound);
    EXPECT_EQ(result.replacedKeptAs, keep);
    // A successful file restore leaves the connection closed; it is reopened below.
    EXPECT_FALSE(store::DM1.ADOConnection1.isOpen());
    // The chosen backup is read, not changed.
    EXPECT_EQ(readBytes(good), chosen);
    EXPECT_EQ(readBytes(keep), replaced);
    // The kept ledger is itself a backup that can be restored.
    EXPECT_EQ(maintenance::checkLedgerFile(keep).outcome, Outcome::Sound);
    // The kept ledger holds all 2+5 = 7 rows it had when it was replaced.
    EXPECT_EQ(receivableCount(keep), QStringLiteral("7"));

    store::DM1.ADOConnection1.open(ledger());
    EXPECT_EQ(column(QStringLiteral("select count(*) from 应收款")), QStringList{"2"});
    // The backup's own log comes back, and goes on with the restore: from where, and how far the replaced log went.
    EXPECT_EQ(
        column(QStringLiteral("select 操作 || '|' || 改后 from 操作日志 order by 序号")),
        QStringList{QStringLiteral("数据恢复|{\"原账本另存为\":\"%1\",\"原账本日志末哈希\":\"\",\"原账本日志条数\":0,"
                                   "\"恢复自\":\"%2\"}")
                        .arg(keep, good)});
}

// A backup made before paid-off entries were kept lacks their tables: it is restored, and opening it adds them
// and starts their history on the day of the upgrade.
TEST_F(Backup, ABackupFromBeforePaidOffEntriesWereKeptIsRestoredAndUpgraded) {
    addReceivables(3, QStringLiteral("2026-03-01"));
    const QString older = path(QStringLiteral("older.bak"));
    maintenance::backupLedger(older);
    // Dropping the later tables and setting user_version to 3 makes the copy look like a ledger
    // from an older version.
    execute(older, QStringLiteral("drop table 已结账款; drop table 已结账款起点; drop table 关账; drop table 操作日志; "
                                  "drop table 操作日志链头; pragma user_version=3"));

    const auto result = maintenance::restoreLedger(older, ledger(), {});
    ASSERT_EQ(result.check.outcome, Outcome::Sound) << result.check.reason.toStdString();
    // A server ledger takes the backup's rows and stays open; a ledger file is replaced and opened again.
    if (!testing_support::onServer()) {
        store::DM1.ADOConnection1.open(ledger());
        EXPECT_EQ(column(QStringLiteral("pragma user_version")),
                  QStringList{QString::number(store::Schema::userVersion)});
        EXPECT_EQ(maintenance::checkLedgerFile(ledger()).outcome, Outcome::Sound);
    }
    // The paid-off history starts on the day the restored ledger was upgraded, which is today.
    EXPECT_EQ(column(QStringLiteral("select 日期 from 已结账款起点")),
              QStringList{QDate::currentDate().toString(Qt::ISODate)});
    EXPECT_EQ(column(QStringLiteral("select count(*) from 已结账款")), QStringList{"0"});
    EXPECT_EQ(column(QStringLiteral("select count(*) from 应收款")), QStringList{"3"});
}

// The totals a file keeps beside its journal are not taken on trust: wrong ones, or a trigger missing that keeps
// them, are made afresh from the journal.
TEST_F(Backup, ARestoredLedgerKeepsItsJournalTotalsFromItsOwnRows) {
    // Two journal rows, so the kept daily totals and balances have something to sum.
    testing_support::execute(QStringLiteral("insert into 应收款还款记录 (银行账户, 日期, 金额) values ('现金账户', "
                                            "'2026-03-01', 1000000), ('工行', '2026-03-02', 20000)"));
    const QString chosen = path(QStringLiteral("totals.bak"));
    maintenance::backupLedger(chosen);
    // Spoils the copy's kept totals three ways: each daily total off by one, the balances emptied,
    // and the trigger that updates totals on delete removed.
    execute(chosen, QStringLiteral("update %1 set 金额 = 金额 + 1; delete from %2; drop trigger qandrel_日记账_删除")
                        .arg(QString::fromUtf8(store::Schema::keptDailyTotalsTable),
                             QString::fromUtf8(store::Schema::keptBalancesTable)));

    const auto result = maintenance::restoreLedger(chosen, ledger(), {});
    ASSERT_EQ(result.check.outcome, Outcome::Sound) << result.check.reason.toStdString();
    if (!testing_support::onServer())
        store::DM1.ADOConnection1.open(ledger());
    // An empty difference means the kept totals match the journal rows again.
    EXPECT_EQ(testing_support::keptTotalsDifference(), "");
    // A delete after the restore keeps the totals right only if the dropped trigger was made
    // again.
    testing_support::execute(QStringLiteral("delete from 应收款还款记录 where 银行账户 = '工行'"));
    EXPECT_EQ(testing_support::keptTotalsDifference(), "");
}

// Sort keys only order names: those of a file from elsewhere, and those of the books it replaces, are not
// trusted but made again.
TEST_F(Backup, ARestoredLedgerMakesItsSortKeysAgain) {
    addReceivables(3, QStringLiteral("2026-03-01"));
    const QString chosen = path(QStringLiteral("keyed.bak"));
    maintenance::backupLedger(chosen);
    // One sort key in the chosen file and one in the live ledger; the restore must keep neither.
    execute(chosen, QStringLiteral("insert into qandrel_sort_keys (name, sort_key) values ('甲', '0')"));
    run(QStringLiteral("insert into qandrel_sort_keys (name, sort_key) values ('乙', '0')"));

    const auto result = maintenance::restoreLedger(chosen, ledger(), {});
    ASSERT_EQ(result.check.outcome, Outcome::Sound) << result.check.reason.toStdString();
    if (!testing_support::onServer())
        store::DM1.ADOConnection1.open(ledger());
    EXPECT_EQ(column(QStringLiteral("select count(*) from qandrel_sort_keys")), QStringList{"0"});
    EXPECT_EQ(column(QStringLiteral("select count(*) from 应收款")), QStringList{"3"});
}

// What is left in mdb/ besides the ledger.
QStringList besideTheLedger(const QString& ledger) {
    // Hidden files are listed too, so any side file left by SQLite beside the ledger shows up.
    QStringList names = QFileInfo(ledger).dir().entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QFileInfo(ledger).fileName());
    return names;
}

TEST_F(Backup, ARestoredLedgerKeepsOnlyTheIndexesTheProgramMakes) {
    SKIP_ON_SERVER();
    addReceivables(20, QStringLiteral("2026-03-01"));
    const QString chosen = path(QStringLiteral("indexed.bak"));
    maintenance::backupLedger(chosen);
    // One index of its own, and one of ours made differently: unique, it would refuse a second equal name.
    execute(chosen, QStringLiteral("create index 说明索引 on 应收款 (说明); drop index 商家_名称; "
                                   "create unique index 商家_名称 on 商家 (商家名称)"));
    // The index names of the live ledger before the restore, which the restored ledger must match.
    const QStringList ourIndexes = fileColumn(ledger(), QStringLiteral("select name from sqlite_master where "
                                                                       "type='index' order by name"));

    const auto result = maintenance::restoreLedger(chosen, ledger(), {});
    ASSERT_EQ(result.check.outcome, Outcome::Sound) << result.check.reason.toStdString();
    EXPECT_EQ(fileColumn(ledger(), QStringLiteral("select name from sqlite_master where type='index' order by name")),
              ourIndexes);
    // The unique index from the file was replaced by the program's own non-unique definition.
    EXPECT_EQ(fileColumn(ledger(), QStringLiteral("select sql from sqlite_master where name='商家_名称'")),
              QStringList{"CREATE INDEX 商家_名称 on 商家 (商家名称)"});
    EXPECT_EQ(receivableCount(ledger()), QStringLiteral("20"));
    EXPECT_EQ(besideTheLedger(ledger()), QStringList{});
}

// A file in WAL mode, as another program may leave it: its latest transactions still in "-wal" beside it.
TEST_F(Backup, AFileInWalModeIsRestoredWithItsLogAndLeavesNoSideFiles) {
    SKIP_ON_SERVER();
    addReceivables(3, QStringLiteral("2026-03-01"));
    const QString written = path(QStringLiteral("wal/written.db"));
    QDir(folder.path()).mkpath(QStringLiteral("wal"));
    maintenance::backupLedger(written);
    // Switches the copy to WAL mode, as another program might leave it.
    execute(written, QStringLiteral("pragma journal_mode=WAL"));

    const QString withLog = path(QStringLiteral("with-log.bak"));
    const QString withoutLog = path(QStringLiteral("without-log.bak"));
    {
        // The writer stays open while its files are copied, so the last rows are in the log only.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(written.toUtf8().constData(), &db), SQLITE_OK);
        // With automatic checkpoints off, the inserted rows stay in the "-wal" file and do not
        // reach the main file.
        sqlite3_exec(db, "pragma wal_autocheckpoint=0", nullptr, nullptr, nullptr);
        ASSERT_EQ(sqlite3_exec(db, "insert into 应收款(日期,金额) values('2026-03-02',1),('2026-03-02',2)", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        // withLog gets the main file and its "-wal" file; withoutLog gets the main file alone,
        // without the last two rows.
        ASSERT_TRUE(QFile::copy(written, withLog));
        ASSERT_TRUE(QFile::copy(written + QStringLiteral("-wal"), withLog + QStringLiteral("-wal")));
        ASSERT_TRUE(QFile::copy(written, withoutLog));
        sqlite3_close(db);
    }
    // Checked as it is, it is refused without a side file appearing beside it.
    const FileCheck direct = maintenance::checkLedgerFile(withoutLog);
    EXPECT_EQ(direct.outcome, Outcome::Refused);
    EXPECT_TRUE(direct.reason.contains(QStringLiteral("WAL"))) << direct.reason.toStdString();
    EXPECT_FALSE(QFile::exists(withoutLog + QStringLiteral("-shm")));

    struct Case {
        QString chosen;
        const char* receivables;
    };
    // With its log, the restore yields 3+2 = 5 rows; from the main file alone, only the first 3.
    for (const Case& c : {Case{withLog, "5"}, Case{withoutLog, "3"}}) {
        SCOPED_TRACE(c.chosen.toStdString());
        const QByteArray chosenBefore = readBytes(c.chosen);
        const auto result = maintenance::restoreLedger(c.chosen, ledger(), {});
        ASSERT_EQ(result.check.outcome, Outcome::Sound) << result.check.reason.toStdString();
        EXPECT_EQ(besideTheLedger(ledger()), QStringList{});
        EXPECT_EQ(receivableCount(ledger()), QString::fromUtf8(c.receivables));
        EXPECT_EQ(maintenance::checkLedgerFile(ledger()).outcome, Outcome::Sound);
        // Restoring must not write into the chosen file, for example by checkpointing its log into
        // it.
        EXPECT_EQ(readBytes(c.chosen), chosenBefore);
    }
}

TEST_F(Backup, StoppingTheCheckChangesNothing) {
    const QString good = path(QStringLiteral("backup/good.bak"));
    maintenance::backupLedger(good);
    const QByteArray before = ledgerState(ledger());
    const auto result =
        maintenance::restoreLedger(good, ledger(), path(QStringLiteral("backup/keep.bak")), [] { return false; });
    EXPECT_EQ(result.check.outcome, Outcome::Cancelled);
    EXPECT_EQ(ledgerState(ledger()), before);
    EXPECT_TRUE(store::DM1.ADOConnection1.isOpen());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("backup/keep.bak"))));
}

} // namespace
