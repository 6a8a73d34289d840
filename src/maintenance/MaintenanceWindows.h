#pragma once

#include <QString>

class QWidget;

namespace maintenance {

// Creates the windows of this folder, owned by `owner` (the main window), and connects the main-menu items
// 数据备份 (N3), 数据恢复 (N29), 历史数据删除 (N5), 数据初始化 (N6) and, for the administrator, 关账日期设置 (N36). The
// manual backup's first offered name is today's date.
void createWindows(QWidget* owner);

// The exit backup, for the main window's close handler: call it once the closing question was answered OK,
// before the window goes; not when the program ends through quitWithoutBackup. It copies the open ledger to
// backup/yyyy-MM-dd.bak (creating the folder), then, when 备份提示 is "是", shows Tbeifentishi and acts on its
// answer ("再次备份" clicks N3; "下次不提醒备份" writes "否"). When the backup fails it says so and why, and
// then shows the prompt all the same. Never throws; the caller then lets the window close.
void exitBackup();

// For start-up, before offerBackupForMissingLedger and before opening mdb/zhangwu.mdb: removes what a killed
// backup or restore left behind (see removeLeftovers). Tells the user only of a restore he asked for that did
// not happen; without a ledger, the offer of a backup that follows is enough.
void cleanUpAfterKilledRun();

// For start-up: call before opening mdb/zhangwu.mdb; it needs no window and no open ledger. It does nothing
// when that file exists and is not empty. Otherwise, when backup/ holds backups, it asks whether to restore
// the newest (by modification time) or to start a new, empty ledger, and restores the chosen backup after
// checking it (a backup that fails its check is reported and the next newest offered; one that could not be
// restored for a cause outside it, such as a full disk, is reported with that cause and offered again). It
// returns normally in every case; the caller then opens the ledger as before, which creates an empty one when
// nothing was restored.
void offerBackupForMissingLedger();

// Makes backup/yyyy-MM-dd-HHmmss-<operation>.bak before a bulk deletion. When that fails it tells the user
// why and returns false, and the operation must not run.
bool safetyBackupBefore(const QString& operation);

} // namespace maintenance
