#include "app/SingleInstance.h"

#include <QDir>
#include <cerrno>
#include <csignal>

namespace app {

namespace {

bool processIsAlive(qint64 pid) {
    // EPERM: the process exists but belongs to someone else.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

SingleInstance::SingleInstance(const QString& lockPath)
    : lock_(std::make_unique<QLockFile>(lockPath)) {
    // Held for the whole life of the process, like a named mutex.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        state_ = State::First;
        return;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock_->error() == QLockFile::LockFailedError && lock_->getLockInfo(&pid, &host, &application) &&
        processIsAlive(pid)) {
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
    return QDir::temp().filePath(QStringLiteral("qandrelsolo.lock"));
}

} // namespace app
