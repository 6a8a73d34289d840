#include "ui/WaitingWindow.h"

#include "store/LockWait.h"
#include "ui/Named.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

namespace ui {

namespace {

constexpr int windowAfterMs = 1000;
// The store asks every few milliseconds while it waits: a pause longer than this means the wait is over.
constexpr int waitOverAfterMs = 100;

// One wait at a time. It is over once the store has stopped asking for a while, which is when the event loop runs
// again on its own: the statement has gone on or failed.
class Waiting : public QObject {
public:
    explicit Waiting(QObject* owner)
        : QObject(owner) {
        over_.setSingleShot(true);
        over_.setInterval(waitOverAfterMs);
        QObject::connect(&over_, &QTimer::timeout, [this] { end(); });
    }

    bool keepWaiting(int waitedMs) {
        if (!active_) {
            active_ = true;
            givenUp_ = false;
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else if (waitedMs < lastWaitedMs_) {
            givenUp_ = false; // the next statement's wait
        }
        lastWaitedMs_ = waitedMs;
        over_.start();
        if (!window_ && waitedMs >= windowAfterMs && !givenUp_)
            show();
        // Only the window takes input: 取消 must be heard while the statement waits.
        QCoreApplication::processEvents(window_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        return !givenUp_;
    }

private:
    void show() {
        window_ = named(new QProgressDialog(QApplication::activeWindow()), "waitingWindow");
        window_->setWindowTitle(QStringLiteral("请稍候"));
        window_->setLabelText(QStringLiteral("账务数据库正被其他程序使用，正在等待它完成……"));
        window_->setCancelButtonText(QStringLiteral("取消"));
        window_->setRange(0, 0);
        window_->setWindowModality(Qt::ApplicationModal);
        window_->setMinimumDuration(0);
        window_->setAutoClose(false);
        window_->setAutoReset(false);
        QObject::connect(window_, &QProgressDialog::canceled, [this] { givenUp_ = true; });
        window_->show();
    }
    void end() {
        if (!active_)
            return;
        active_ = false;
        lastWaitedMs_ = 0;
        delete window_;
        QApplication::restoreOverrideCursor();
    }

    QTimer over_;
    QPointer<QProgressDialog> window_;
    bool active_ = false;
    bool givenUp_ = false;
    int lastWaitedMs_ = 0;
};

} // namespace

void installWaitingWindow() {
    // Goes with the application, and the store stops asking it then.
    const QPointer<Waiting> waiting = new Waiting(qApp);
    store::watchLockWaits([waiting](int waitedMs) { return !waiting || waiting->keepWaiting(waitedMs); });
}

} // namespace ui
