#include "app/SingleInstance.h"

#include "store/ProgramFolder.h"

#include <QDir>

namespace app {

SingleInstance::SingleInstance(const QString& lockPath)
    : lock_(std::make_unique<QLockFile>(lockPath)) {
    // Held for the whole life of the process, like a named mutex.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        state_ = State::First;
        return;
    }
    // The lock file takes over a lock whose holder has died, so a lock it cannot take has a live holder.
    if (lock_->error() == QLockFile::LockFailedError) {
        state_ = State::AnotherCopyRuns;
        return;
    }
    state_ = State::Failed;
    failure_ = QStringLiteral("无法建立运行标记文件 %1（%2）。请检查该文件及其所在文件夹的权限。")
                   .arg(QDir::toNativeSeparators(lockPath), lock_->error() == QLockFile::PermissionError
                                                                ? QStringLiteral("没有权限")
                                                                : QStringLiteral("文件无法创建或已被占用"));
}

QString SingleInstance::defaultLockPath() {
    return store::dataPath(QStringLiteral("qandrelsolo.lock"));
}

} // namespace app
