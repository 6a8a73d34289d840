#pragma once

#include "output/TableExport.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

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

private:
    QWidget* parent_;
    qint64 total_;
    QString unit_;
    // Read from the program's clock (ui::now()), which tests set.
    QDateTime started_;
    QPointer<QProgressDialog> dialog_;
};

} // namespace output
