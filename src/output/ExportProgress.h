#pragma once

#include "output/TableExport.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <chrono>

class QProgressDialog;
class QWidget;

namespace output {

// The progress of a long export or PDF: a window with the count and a "取消" button that appears once the
// work has taken half a second, so a short export shows nothing.
class ProgressWindow {
public:
    // `unit` names what is counted, "行" or "页".
    ProgressWindow(QWidget* parent, qint64 total, const QString& unit);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Shows how far the work is; false once the user has pressed 取消.
    bool update(qint64 done);
    // For writeTable and ReportRenderer::writePdf.
    ExportProgress callback() {
        return [this](qint64 done) { return update(done); };
    }

    // How long work runs before the window appears; tests shorten it.
    static void setShowAfter(std::chrono::milliseconds delay);

private:
    QWidget* parent_;
    qint64 total_;
    QString unit_;
    QElapsedTimer timer_;
    QPointer<QProgressDialog> dialog_;
};

} // namespace output
