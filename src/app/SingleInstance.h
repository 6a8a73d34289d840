#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace app {

// Marks the running copy with a lock file named after "qandrelsolo" in the data folder: one copy per set of
// books. A machine-wide mark would let one user's running copy silently stop another user, who has books of
// their own, from starting. A lock left behind by a process that has died is taken over, so a crash never
// blocks the next start.
class SingleInstance {
public:
    enum class State { First, AnotherCopyRuns, Failed };

    explicit SingleInstance(const QString& lockPath = defaultLockPath());
    State state() const { return state_; }
    // True when this process holds the mark.
    bool isFirst() const { return state_ == State::First; }
    // Why the mark could not be taken when no other copy holds it (an unwritable folder, a lock file that
    // belongs to someone else): the start must say so instead of ending silently.
    QString failure() const { return failure_; }
    static QString defaultLockPath();

private:
    std::unique_ptr<QLockFile> lock_;
    State state_ = State::Failed;
    QString failure_;
};

} // namespace app
