/*
 * Shows the progress dialog only once work has run for half a second. The constructor records the
 * start time from the program clock. Each update() creates the modal dialog once that time has
 * passed, then refreshes the label and the bar, processes pending events and returns whether the
 * work may go on.
 */
#include "output/ExportProgress.h"

#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace output {

namespace {
// A shorter export shows nothing at all.
constexpr qint64 showAfterMs = 500;
} // namespace

ProgressWindow::ProgressWindow(QWidget* parent, qint64 total, const QString& unit)
    : parent_(parent)
    , total_(std::max<qint64>(total, 1))
    , unit_(unit)
    , started_(ui::now()) {}

ProgressWindow::~ProgressWindow() {
    delete dialog_;
}

bool ProgressWindow::update(qint64 done) {
    if (!dialog_ && started_.msecsTo(ui::now()) >= showAfterMs) {
        dialog_ = new QProgressDialog(parent_);
        dialog_->setObjectName(QStringLiteral("exportProgress"));
        dialog_->setWindowTitle(QStringLiteral("导出"));
        dialog_->setCancelButtonText(QStringLiteral("取消"));
        dialog_->setWindowModality(Qt::ApplicationModal);
        // Without auto close and reset, the dialog stays up at the maximum while the last label,
        // "正在保存文件", shows.
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setMinimumDuration(0);
        // The bar runs in thousandths, as a count may exceed what a progress bar holds.
        dialog_->setRange(0, 1000);
        dialog_->show();
    }
    if (!dialog_)
        return true;
    // A count past the total is held at the total. For example, total 2000 and done 500 sets the
    // bar to 250.
    const qint64 shown = std::min(done, total_);
    dialog_->setLabelText(shown >= total_
                              ? QStringLiteral("共 %1 %2，正在保存文件……").arg(total_).arg(unit_)
                              : QStringLiteral("正在导出第 %1 %2，共 %3 %2……").arg(shown).arg(unit_).arg(total_));
    dialog_->setValue(int(shown * 1000 / total_));
    // The work runs on this thread, so the dialog can only repaint and register the 取消 press here.
    QCoreApplication::processEvents();
    return !dialog_->wasCanceled();
}

} // namespace output
