/*
 * Menu handlers and start-up and exit steps for backup, restore, history deletion, initialisation
 * and the lock date. createWindows must run first: it creates the windows kept in the
 * function-static Windows, sets the first suggested backup name and binds the menu items. The
 * restore and initialise handlers end the program after success. cleanUpAfterKilledRun and
 * offerBackupForMissingLedger belong to start-up, and exitBackup to the end of the program. All of
 * them report store::UserError to the user through ui::tell instead of letting it propagate.
 */
#include "maintenance/MaintenanceWindows.h"

#include "access/CurrentOperator.h"
#include "maintenance/Backup.h"
#include "maintenance/Initialisation.h"
#include "maintenance/Tbeifentishi.h"
#include "maintenance/Tguanzhang.h"
#include "maintenance/Tzhangbenweizhi.h"
#include "maintenance/Tzhengli.h"
#include "settings/SettingsFile.h"
#include "store/DbError.h"
#include "store/ProgramFolder.h"
#include "store/TDM1.h"
#include "ui/Dialogs.h"
#include "ui/MainWindowHooks.h"
#include "ui/MenuRegistry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>

namespace maintenance {

using store::DbError;

namespace {

const QString backupFilter = QStringLiteral("BAK文件|*.BAK|所有文件|*.*");

// The QPointer fields turn null when their owner destroys the windows, which is why each use
// checks them before showing.
struct Windows {
    QPointer<Tbeifentishi> beifentishi;
    QPointer<Tzhengli> zhengli;
    QPointer<Tguanzhang> guanzhang;
    // What the manual backup's save dialog offers: the start-up date at first, then the name last chosen.
    QString backupName;
};

// A function-local static, built on first use and shared by every handler and by createWindows.
Windows& windows() {
    static Windows instance;
    return instance;
}

// Does nothing when the main window set no quit hook.
void endProgram() {
    if (const auto& quit = ui::mainWindowHooks().quitWithoutBackup)
        quit();
}

// Refuses anyone but the administrator, then asks three times; true when every answer was OK.
bool administratorConfirms(const QString& refusal, const QString& caption, const QStringList& questions) {
    // The questions are asked only after the administrator check passes; the first answer that is
    // not OK stops the asking.
    return operators::administratorOnly(refusal) && ui::askEach(questions, caption);
}

// A busy indicator for the long check of a chosen file, shown once the check takes noticeable time, with a
// button that stops it.
class CheckProgress {
public:
    // A range of 0 to 0 makes a busy bar with no percentage. reset() and hide() keep the dialog
    // hidden after setMinimumDuration(0), so only keepGoing decides when it appears.
    CheckProgress()
        : dialog_(QStringLiteral("正在检查备份文件是否完好，请稍候……"), QStringLiteral("取消"), 0, 0,
                  QApplication::activeWindow()) {
        dialog_.setWindowTitle(QStringLiteral("数据恢复"));
        dialog_.setWindowModality(Qt::ApplicationModal);
        dialog_.setMinimumDuration(0);
        dialog_.setMinimumWidth(320);
        dialog_.reset();
        dialog_.hide();
        timer_.start();
    }

    // The lambda holds `this`, so it must not be called after the CheckProgress is gone. Both
    // callers keep the CheckProgress alive for the whole restoreLedger call. Events are processed
    // only once the dialog is shown; that is what lets a click on 取消 reach wasCanceled().
    KeepGoing keepGoing() {
        return [this] {
            if (!dialog_.isVisible() && timer_.elapsed() > 300)
                dialog_.show();
            if (dialog_.isVisible())
                QApplication::processEvents();
            return !dialog_.wasCanceled();
        };
    }

private:
    QProgressDialog dialog_;
    QElapsedTimer timer_;
};

QString refusalText(const QString& reason) {
    return QStringLiteral("所选文件不是有效的账本备份，未做任何更改！\n原因：%1").arg(reason);
}

// The backup and restore dialogs open in the backup folder, which a new set of books does not have until its
// first exit: without it they would open wherever the program happened to start.
void makeBackupFolder() {
    QDir().mkpath(backupFolder());
}

// Manual backup. ".bak" is appended to the chosen name, and the name kept for the next dialog is
// the one without it, so the dialog offers the same name again. A cancelled or empty choice does
// nothing.
void N3Click() {
    Windows& state = windows();
    makeBackupFolder();
    const auto chosen = ui::saveFileName({QStringLiteral("数据备份"), state.backupName, backupFilter, 1, false});
    if (!chosen || chosen->fileName.isEmpty())
        return;
    state.backupName = chosen->fileName;
    try {
        backupLedger(chosen->fileName + QStringLiteral(".bak"));
    } catch (const store::UserError& error) {
        ui::tell(QStringLiteral("备份数据失败，请重试！!\n%1").arg(error.message()), QStringLiteral("错误"),
                 ui::Icon::Error);
        return;
    }
    ui::tell(QStringLiteral("备份数据成功！说明：备份产生的文件是无法打开的，作用是如果电脑或软件出了问题，可以重新安装"
                            "软件后恢复备份，没有问题就把备份保留，不用处理！"),
             QStringLiteral("提示"), ui::Icon::Information);
}

// Restore. The old ledger is kept under a timestamped name in backup/. After a sound restore the
// ledger stays closed, so the program ends. After a thrown error the program also ends, with the
// message to reopen and retry.
void N29Click() {
    if (!administratorConfirms(
            QStringLiteral("只有系统管理员有数据恢复的权限！请用系统管理员身份登陆后进行数据恢复操作！"),
            QStringLiteral("提示"),
            {QStringLiteral("确实进行数据库恢复？如果进行本项操作，将要覆盖原来数据库中所有的数据！该操作不可恢复(只有"
                            "系统管理员可以进行此操作)！"),
             QStringLiteral("再次核对：确实进行数据库恢复？如果进行本项操作，将要覆盖原来所有的数据！该操作不可恢复(只"
                            "有系统管理员可以进行此操作)！"),
             QStringLiteral("为了防止错误操作，第三次进行核对：确实进行数据库恢复？如果进行本项操作，将要覆盖原来数据库"
                            "中所有的数据！该操作不可恢复(只有系统管理员可以进行此操作)！")}))
        return;
    makeBackupFolder();
    const auto chosen = ui::openFileName({QStringLiteral("数据恢复"), backupFolder(), backupFilter, 1, false});
    if (!chosen || chosen->fileName.isEmpty())
        return;

    const store::Connection& connection = store::DM1.ADOConnection1;
    // A server ledger's incoming copy is checked beside the local ledger file, where a start after a kill finds it.
    const QString ledger = connection.isOpen() && !connection.isServer() ? connection.path() : store::ledgerPath();
    RestoreResult result;
    try {
        CheckProgress progress;
        result = restoreLedger(chosen->fileName, ledger, replacedLedgerPath(ui::now()), progress.keepGoing());
    } catch (const store::UserError& error) {
        ui::tell(QStringLiteral("恢复数据失败，请重新打开软件再次恢复！\n%1").arg(error.message()),
                 QStringLiteral("错误"), ui::Icon::Error);
        endProgram();
        return;
    }
    switch (result.check.outcome) {
    case FileCheck::Outcome::Cancelled:
        // A cancelled check returns before the ledger is replaced and leaves it open, so the
        // program keeps running.
        return; // stopped by the user during the check; nothing changed
    case FileCheck::Outcome::Refused:
        ui::tell(refusalText(result.check.reason), QStringLiteral("错误"), ui::Icon::Error);
        return;
    case FileCheck::Outcome::Sound:
        break;
    }
    QString text = QStringLiteral("恢复数据成功！请您重新运行软件！");
    if (!result.replacedKeptAs.isEmpty())
        text += QStringLiteral("\n原来的账本已保存为 %1，需要时也可以用“数据恢复”恢复它。")
                    .arg(QDir::toNativeSeparators(result.replacedKeptAs));
    ui::tell(text, QStringLiteral("提示"), ui::Icon::Information);
    endProgram();
}

// Only opens the deletion window after the three confirmations; the deletion itself starts from
// that window.
void N5Click() {
    if (!administratorConfirms(
            QStringLiteral("只有系统管理员有进行历史数据删除的权限！请用系统管理员身份登陆后进行历史数据删除操作！"),
            QStringLiteral("数据删除核对"),
            {QStringLiteral("确实进行历史数据删除？该操作不可恢复(只有系统管理员可以进行此操作)！"),
             QStringLiteral("再次核对:确实进行历史数据删除？该操作不可恢复(只有系统管理员可以进行此操作)！"),
             QStringLiteral("第三次核对:确实进行历史数据删除？该操作不可恢复(只有系统管理员可以进行此操作)！")}))
        return;
    if (Tzhengli* window = windows().zhengli)
        ui::showModal(*window);
}

void N6Click() {
    if (!administratorConfirms(
            QStringLiteral("只有系统管理员有进行数据初始化的权限！请用系统管理员身份登陆后进行数据初始化操作！"),
            QStringLiteral("数据初始化核对"),
            {QStringLiteral(
                 "确实进行数据初始化？该操作将删除软件中的全部数据。该操作不可恢复。请谨慎操作(只有系统管理员"
                 "可以进行此操作)！"),
             QStringLiteral(
                 "再次核对:确实进行数据初始化？该操作将删除软件中的全部数据。该操作不可恢复。请谨慎操作(只有系"
                 "统管理员可以进行此操作)！"),
             QStringLiteral(
                 "第三次核对:确实进行数据初始化？该操作将删除软件中的全部数据。该操作不可恢复。请谨慎操作(只有"
                 "系统管理员可以进行此操作)！")}))
        return;
    // A safety backup must succeed first; if it fails the user is told and nothing is emptied.
    if (!safetyBackupBefore(QStringLiteral("数据初始化")))
        return;
    try {
        initialiseLedger();
    } catch (const store::UserError& error) {
        ui::tell(QStringLiteral("数据初始化失败，已全部撤销，数据没有任何改动。\n%1").arg(error.message()),
                 QStringLiteral("错误"), ui::Icon::Error);
        return;
    }
    ui::tell(QStringLiteral("数据初始化成功！请重新打开软件使用！"), QStringLiteral("提示"), ui::Icon::Information);
    endProgram();
}

} // namespace

// The first suggested backup name is backup/ plus today's date with no extension; N3Click adds
// ".bak". The menu items are bound by their names, and Tzhangbenweizhi is opened directly by N33
// without being kept in Windows.
void createWindows(QWidget* owner) {
    Windows& state = windows();
    state.beifentishi = new Tbeifentishi(owner);
    state.zhengli = new Tzhengli(owner);
    state.backupName = backupFolder() + u'/' + ui::today().toString(QStringLiteral("yyyy-MM-dd"));
    ui::runOnMenuItem(QStringLiteral("N3"), [] { N3Click(); });
    ui::runOnMenuItem(QStringLiteral("N29"), [] { N29Click(); });
    ui::runOnMenuItem(QStringLiteral("N5"), [] { N5Click(); });
    ui::runOnMenuItem(QStringLiteral("N6"), [] { N6Click(); });
    state.guanzhang = new Tguanzhang(owner);
    ui::runOnMenuItem(QStringLiteral("N36"), [] {
        if (operators::administratorOnly(
                QStringLiteral("只有系统管理员可以设置关账日期！请用系统管理员身份登陆后进行关账日期设置操作！")) &&
            windows().guanzhang)
            ui::showModal(*windows().guanzhang);
    });
    ui::openOnMenuItem(QStringLiteral("N33"), new Tzhangbenweizhi(owner));
}

// The backup folder is created first because a new set of books has none until its first exit. The
// target name carries the time and the operation, so safety backups on the same day do not replace
// one another.
bool safetyBackupBefore(const QString& operation) {
    try {
        QDir().mkpath(backupFolder());
        backupLedger(safetyBackupPath(ui::now(), operation));
    } catch (const store::UserError& error) {
        ui::tell(QStringLiteral("操作前的安全备份没有完成，%1没有进行，数据没有任何改动。\n%2")
                     .arg(operation, error.message()),
                 QStringLiteral("错误"), ui::Icon::Error);
        return false;
    }
    return true;
}

// The prompt setting is read before the backup and defaults to 是. When the backup fails and the
// prompt is on, the user is offered a manual backup instead of the usual prompt. An answer of 备份
// runs the manual backup, and 不提醒 turns the prompt off for later exits.
void exitBackup() {
    try {
        const bool prompt = settings::isYes(settings::readSetting(settings::key::backupPrompt, QStringLiteral("是")));
        Tbeifentishi* window = windows().beifentishi;
        try {
            QDir().mkpath(backupFolder());
            backupLedger(exitBackupPath(ui::today()));
        } catch (const store::UserError& error) {
            const QString failed = QStringLiteral("退出前的自动备份没有完成！\n%1").arg(error.message());
            // The prompt says a backup was made, so after one that failed a copy elsewhere is offered in its place:
            // it matters most exactly now.
            if (!prompt || !window)
                ui::tell(failed, QStringLiteral("错误"), ui::Icon::Error);
            else if (ui::ask(failed + QStringLiteral("\n\n是否现在把数据备份到其他位置？"), QStringLiteral("错误")))
                ui::clickMenuItem(QStringLiteral("N3"));
            return;
        }
        if (!prompt || !window)
            return;
        ui::showModal(*window);
        if (window->answer == QStringLiteral("备份"))
            ui::clickMenuItem(QStringLiteral("N3"));
        else if (window->answer == QStringLiteral("不提醒"))
            settings::writeSetting(settings::key::backupPrompt, QStringLiteral("否"));
    } catch (const std::exception& error) {
        // Nothing may keep the program from ending.
        ui::showError(QString::fromLocal8Bit(error.what()));
    }
}

void cleanUpAfterKilledRun() {
    const QString ledger = store::ledgerPath();
    // The message is shown only when a restore copy was found and the ledger still has content; a
    // missing or empty ledger is left to the missing-ledger offer.
    if (removeLeftovers(ledger) && QFileInfo(ledger).size() > 0)
        ui::tell(
            QStringLiteral("上次的数据恢复没有完成（程序在恢复过程中被中断），账本没有任何改动，仍是恢复前的数据。\n"
                           "如仍需恢复，请用系统管理员身份登陆后再次进行“数据恢复”。"),
            QStringLiteral("提示"), ui::Icon::Information);
}

// Runs only when the ledger is missing or empty. Backups are tried newest first, as QDir::Time
// sorts them. An error or a cancelled check asks again about the same backup, and a refusal moves
// on to the next. Answering Cancel returns at once and keeps the new empty ledger. The empty
// keepReplacedAs means no replaced ledger is saved.
void offerBackupForMissingLedger() {
    const QString ledger = store::ledgerPath();
    if (const QFileInfo file(ledger); file.exists() && file.size() > 0)
        return;
    const QFileInfoList backups =
        QDir(backupFolder()).entryInfoList({QStringLiteral("*.bak")}, QDir::Files | QDir::Readable, QDir::Time);
    bool refused = false;
    for (const QFileInfo& backup : backups) {
        for (;;) {
            const QString question =
                QStringLiteral("找不到账务数据库文件 %1。\n\n“backup”文件夹中%2的备份是：\n%3（保存于 %4）\n\n"
                               "按“确定”恢复这个备份；按“取消”建立一个新的空账本，原来的数据都不在其中。")
                    .arg(QDir::toNativeSeparators(ledger),
                         refused ? QStringLiteral("下一个较新") : QStringLiteral("最新"), backup.fileName(),
                         backup.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            if (!ui::ask(question, QStringLiteral("系统提示")))
                return;
            RestoreResult result;
            try {
                CheckProgress progress;
                result = restoreLedger(backup.filePath(), ledger, {}, progress.keepGoing());
            } catch (const store::UserError& error) {
                // Not the backup's fault (that is a refusal): an older backup would fail alike, or fit where
                // the newer did not. Say why, and offer the same backup again.
                ui::tell(
                    QStringLiteral("恢复数据失败！\n%1\n\n这不是备份文件的问题；排除上述问题（例如腾出磁盘空间）后，"
                                   "可以再次恢复这个备份。")
                        .arg(error.message()),
                    QStringLiteral("错误"), ui::Icon::Error);
                continue;
            }
            if (result.check.outcome == FileCheck::Outcome::Cancelled)
                continue; // ask again about the same backup
            if (result.check.outcome == FileCheck::Outcome::Refused) {
                ui::tell(refusalText(result.check.reason), QStringLiteral("错误"), ui::Icon::Error);
                refused = true;
                break;
            }
            ui::tell(QStringLiteral("已从备份 %1 恢复账本。").arg(backup.fileName()), QStringLiteral("提示"),
                     ui::Icon::Information);
            return;
        }
    }
    // Shown only after at least one backup was refused and none was restored; with no backup in
    // the folder at all, nothing is said.
    if (refused)
        ui::tell(QStringLiteral("“backup”文件夹中没有可以恢复的账本备份，将建立一个新的空账本。"),
                 QStringLiteral("提示"), ui::Icon::Information);
}

} // namespace maintenance
