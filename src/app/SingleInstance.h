#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace app {

// Marks the running copy, machine-wide, with a lock file named after "qandrelsolo". A lock left behind by a
// process that has died is taken over, so a crash never blocks the next start.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockPath = defaultLockPath());
    // True when this process holds the mark; false when another copy runs.
    bool isFirst() const { return first_; }
    static QString defaultLockPath();

private:
    std::unique_ptr<QLockFile> lock_;
    bool first_ = false;
};

} // namespace app
