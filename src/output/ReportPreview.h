#pragma once

#include "output/Layout.h"

#include <QHash>
#include <QPrintPreviewDialog>
#include <QPrinter>

class QLineEdit;

namespace store {
class QueryModel;
}

namespace output {

class ReportRenderer;

// The preview of a printed list: zoom, page set-up and print from Qt's preview, plus saving the report as a
// PDF file or its rows as an Excel 97–2003 workbook.
class ReportPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    ReportPreview(const ReportRenderer& renderer, QPrinter& printer, QWidget* parent);

    void saveAsPdf();
    void saveAsExcel();

private:
    const ReportRenderer& renderer_;
};

// A window's print command: puts the store name and the layout's title into the window's hidden title box,
// builds the report from the query's rows as the grid shows them, and shows it in the preview. `boxTexts`
// fills further named boxes of the layout.
void print(const Layout& layout, QLineEdit& titleBox, const store::QueryModel& query,
           const QHash<QString, QString>& boxTexts = {});

} // namespace output
