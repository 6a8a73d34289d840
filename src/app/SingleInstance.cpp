#include "app/SingleInstance.h"

#include <QDir>

namespace app {

SingleInstance::SingleInstance(const QString& lockPath)
    : lock_(std::make_unique<QLockFile>(lockPath)) {
    // Held for the whole life of the process, like a named mutex.
    lock_->setStaleLockTime(0);
    first_ = lock_->tryLock(0);
}

QString SingleInstance::defaultLockPath() {
    return QDir::temp().filePath(QStringLiteral("qandrelsolo.lock"));
}

} // namespace app
