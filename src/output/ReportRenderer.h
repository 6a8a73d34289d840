#pragma once

#include "output/Layout.h"
#include "output/TableExport.h"

#include <QDateTime>
#include <QHash>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace store {
class QueryModel;
}

namespace output {

// Lays the rows of a grid query out on pages by a layout and paints them on a printer or a PDF writer.
class ReportRenderer {
public:
    // `boxTexts` replaces the texts of named boxes (the title "Memo1", the cash book's dates).
    ReportRenderer(Layout layout, const store::QueryModel& rows, QHash<QString, QString> boxTexts);

    QString title() const { return boxTexts_.value(QStringLiteral("Memo1"), layout_.titleSuffix); }
    int pageCount() const { return int(pages_.size()); }
    // Paints every page; the device's page layout should be the layout's.
    void render(QPagedPaintDevice& device) const;
    // A PDF file, written whole or not at all; throws ExportError.
    void writePdf(const QString& fileName) const;
    // As above, telling `progress` each page painted; throws ExportCancelled when it says stop.
    void writePdf(const QString& fileName, const ExportProgress& progress) const;
    // The printed columns (captions over rows) as a table for a spreadsheet, closed by the report's totals.
    ExportTable table() const;

private:
    struct Page {
        int firstRow = 0;
        int rowCount = 0;
        bool title = false;
        bool summary = false;
    };
    void paginate();
    void renderPages(QPagedPaintDevice& device, const ExportProgress& progress) const;
    // `mm` is the device's units per millimetre.
    // `extra` mm more for each box of a row whose texts take more lines.
    void paintBand(QPainter& painter, const Band& band, double top, int row, int page, double mm,
                   double extra = 0) const;
    QString resolved(const Box& box, int row, int page) const;
    // A row box's text broken into the lines it is printed on.
    QString rowText(const Box& box, int row, int page) const;
    // How much taller than the band a row is printed, in mm.
    double rowExtra(int row) const { return rowExtras_.value(row, 0.0); }

    Layout layout_;
    const store::QueryModel& rows_;
    QHash<QString, QString> boxTexts_;
    QDateTime builtAt_;
    QList<Page> pages_;
    double maxRowExtra_ = 0;       // a row never grows beyond a page
    QHash<int, double> rowExtras_; // only the rows that need more lines
};

} // namespace output
