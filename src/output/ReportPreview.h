#pragma once

#include "output/Layout.h"

#include <QHash>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <functional>

class QLineEdit;

namespace store {
class QueryModel;
}

namespace output {

class ReportRenderer;

// The preview of a printed list: zoom, page set-up and print from Qt's preview, plus saving the report as a
// PDF file or its rows and totals as an Excel workbook (.xls or .xlsx). It opens as large as the screen with
// the page fitted to its width.
class ReportPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    ReportPreview(const ReportRenderer& renderer, QPrinter& printer, QWidget* parent);

    void saveAsPdf();
    void saveAsExcel();

private:
    const ReportRenderer& renderer_;
    int excelFilterIndex_ = 1; // the Excel type last chosen, for the next save
};

// A window's print command: puts the store name and the layout's title into the window's hidden title box,
// builds the report from the query's rows as the grid shows them, and shows it in the preview. `boxTexts`
// fills further named boxes of the layout.
void print(const Layout& layout, QLineEdit& titleBox, const store::QueryModel& query,
           const QHash<QString, QString>& boxTexts = {});

// The preview of pages that `paint` draws on the printer (first on `layout`), from which the user prints: for
// what is not a list of rows.
void showPagePreview(const QPageLayout& layout, const QString& objectName, QWidget* parent,
                     const std::function<void(QPrinter&)>& paint);

} // namespace output
