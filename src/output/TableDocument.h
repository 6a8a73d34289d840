#pragma once

#include "output/Layout.h"

#include <QDateTime>
#include <QList>
#include <QPageLayout>
#include <QStringList>

class QPagedPaintDevice;
class QPainter;

namespace output {

struct DocumentColumn {
    QString caption;
    double width = 20; // a share of the printable width; the columns of a table fill the width together
    Qt::Alignment alignment = Qt::AlignCenter;
};

// A ruled table: a heading line, the captions, the rows and an optional closing row (such as the totals).
// When it runs on to another page, its heading (marked "（续）") and captions are repeated there.
struct DocumentTable {
    QString heading;
    QList<DocumentColumn> columns;
    QList<QStringList> rows;
    QStringList closingRow;
    QString emptyText; // one row across the table when it has no rows; none when empty
};

// A printed document of several tables on the same pages, one after the other: a title, lines of
// particulars under it (each line's texts spread over the width), the tables, closing lines after the last
// table (kept on a page with at least the last three rows of the tables), and the build time and
// "第 n 页 共 m 页" at the foot of every page.
struct TableDocument {
    QString title;
    QList<QStringList> particulars;
    QList<DocumentTable> tables;
    QStringList closingLines;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{15, 15, 15, 15}; // mm

    QPageLayout pageLayout() const;
};

// Lays a document out on pages and paints them on a printer, a PDF writer or a picture.
class TableDocumentRenderer {
public:
    explicit TableDocumentRenderer(TableDocument document);

    const TableDocument& document() const { return document_; }
    int pageCount() const { return int(pages_.size()); }
    // Paints one page with the painter's origin at the top-left of the printable area.
    void paintPage(QPainter& painter, int page, double unitsPerMm) const;
    // Paints every page; the device's page layout should be the document's.
    void render(QPagedPaintDevice& device) const;
    // A PDF file, written whole or not at all; throws ExportError.
    void writePdf(const QString& fileName) const;
    // One PNG per page at 150 dpi (see writePagePngs); returns the names written.
    QStringList writePngs(const QString& fileName) const;
    // The face the document is set in: one whose text reads back from a PDF as written, else 宋体.
    static QStringList fontFamilies();

private:
    struct Pass {
        int rows = 0;            // the rows of every table, closing rows and texts for no rows included
        int rowsWithClosing = 0; // the rows on the page of the closing lines
    };
    void paginate();
    // Lays the pages out, starting a page at row `breakBefore` (counted as in Pass) as well as where one is full.
    Pass layOut(int breakBefore);
    void paintBox(QPainter& painter, const Box& box, double unitsPerMm) const;

    TableDocument document_;
    QDateTime builtAt_;
    QList<QList<Box>> pages_; // boxes placed in mm from the top-left of the printable area
};

} // namespace output
