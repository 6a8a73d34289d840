/*
 * Lays a TableDocument out as boxes placed in mm on each page, then paints them. The constructor
 * records the build time and runs paginate. paginate calls layOut once and, when the closing lines
 * would land with too few table rows, clears the pages and lays out again with a forced break.
 * layOut stacks the title, the particulars and the tables from the top, repeating a table's
 * heading and captions after each break. paintPage paints one stored page plus a footer with the
 * build time and the page numbers; render, writePdf and writePngs all go through it.
 */
#include "output/TableDocument.h"

#include "output/BoxPainting.h"
#include "output/PageImage.h"
#include "output/TableExport.h"
#include "ui/Dialogs.h"

#include <QDir>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <cmath>

namespace output {

namespace {

// Heights in mm of the parts stacked down a page.
constexpr double titleHeight = 10;
constexpr double particularHeight = 5.6;
constexpr double headingHeight = 7;
constexpr double rowHeight = 6;
constexpr double tableGap = 3;
constexpr double lineHeight = 6;
constexpr double footerHeight = 6;
constexpr double bodyPoints = 10;
constexpr double cellInset = 0.8; // mm between a frame line and the text
// How many of the last rows must share a page with the closing lines.
constexpr int rowsKeptWithClosing = 3;

// Every box is set in the same list of families, tried in order.
QFont documentFont(double points, bool bold) {
    QFont font;
    font.setFamilies(TableDocumentRenderer::fontFamilies());
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A box in mm from the printable area's top-left; unframed, body size and regular unless given
// otherwise.
Box textBox(double x, double y, double width, double height, const QString& text, Qt::Alignment alignment,
            bool framed = false, double points = bodyPoints, bool bold = false) {
    Box box;
    box.x = x;
    box.y = y;
    box.width = width;
    box.height = height;
    box.pointSize = points;
    box.bold = bold;
    box.alignment = alignment;
    box.framed = framed;
    box.text = text;
    return box;
}

} // namespace

QPageLayout TableDocument::pageLayout() const {
    return QPageLayout(QPageSize(QPageSize::A4), orientation, margins, QPageLayout::Millimeter);
}

TableDocumentRenderer::TableDocumentRenderer(TableDocument document)
    : document_(std::move(document))
    , builtAt_(ui::now()) {
    paginate();
}

QStringList TableDocumentRenderer::fontFamilies() {
    return {QStringLiteral("AR PL UMing CN"), QStringLiteral("宋体")};
}

void TableDocumentRenderer::paginate() {
    // The closing lines (the totals and the signature) never stand alone on the last page: the last rows of the
    // tables go over with them.
    const Pass pass = layOut(-1);
    // With 10 rows and only 1 on the closing lines' page, the second pass breaks before row 7 (10
    // - 3), so rows 7 to 9 go over with the closing lines; with 2 rows in all, both must share
    // their page.
    if (pass.rowsWithClosing < std::min(pass.rows, rowsKeptWithClosing)) {
        // The first pass has already appended its pages, which must go before the second pass
        // appends its own.
        pages_.clear();
        layOut(std::max(0, pass.rows - rowsKeptWithClosing));
    }
}

// Places boxes from the top in mm and appends each finished page to pages_; rows are counted as in
// Pass, so a second call can break before the same row.
TableDocumentRenderer::Pass TableDocumentRenderer::layOut(int breakBefore) {
    Pass pass;
    const QRectF printable = document_.pageLayout().paintRect(QPageLayout::Millimeter);
    const double width = printable.width();
    // The footer band is kept free at the bottom of every page.
    const double bottom = printable.height() - footerHeight;
    QList<Box> page;
    double y = 0;
    int pageRows = 0;
    // Closes the current page and starts again at the top; the title appears only on the first
    // page.
    auto newPage = [&] {
        pages_ << page;
        page.clear();
        y = 0;
        pageRows = 0;
    };

    page << textBox(0, y, width, titleHeight, document_.title, Qt::AlignHCenter | Qt::AlignTop, false, 16, true);
    y += titleHeight;
    for (const QStringList& line : std::as_const(document_.particulars)) {
        // Each particulars line splits the width equally: three texts on a 180 mm line get 60 mm
        // each. An empty line still takes its height.
        const double share = width / std::max<qsizetype>(line.size(), 1);
        for (qsizetype i = 0; i < line.size(); ++i)
            page << textBox(share * double(i), y, share, particularHeight, line[i], Qt::AlignLeft | Qt::AlignVCenter);
        y += particularHeight;
    }
    y += tableGap;

    for (const DocumentTable& table : std::as_const(document_.tables)) {
        // Widths are shares: 20, 20 and 40 on 180 mm give 45, 45 and 90 mm. When all shares are
        // zero, every column is zero wide.
        double shares = 0;
        for (const DocumentColumn& column : table.columns)
            shares += column.width;
        QList<double> xs;
        QList<double> widths;
        double x = 0;
        for (const DocumentColumn& column : table.columns) {
            xs << x;
            widths << (shares > 0 ? column.width / shares * width : 0);
            x += widths.last();
        }
        auto head = [&](bool continued) {
            const QString heading = continued ? table.heading + QStringLiteral("（续）") : table.heading;
            page << textBox(0, y, width, headingHeight, heading, Qt::AlignLeft | Qt::AlignVCenter, false, 10.5, true);
            y += headingHeight;
            for (qsizetype c = 0; c < table.columns.size(); ++c)
                page << textBox(xs[c], y, widths[c], rowHeight, table.columns[c].caption, Qt::AlignCenter, true,
                                bodyPoints, true);
            y += rowHeight;
        };
        // The heading and captions never stand alone at the foot of a page.
        if (y + headingHeight + 2 * rowHeight > bottom + 1e-9 || (pass.rows == breakBefore && y > 0))
            newPage();
        head(false);
        // firstRow lets breakHere ignore a forced break at the table's first row, which the check
        // above has already handled.
        const int firstRow = pass.rows;
        // Each row of the table, its closing row and its text for no rows count as rows.
        auto breakHere = [&] { return pass.rows++ == breakBefore && breakBefore != firstRow; };
        // A text too wide for its cell goes on over more lines, and its row grows with it; a row is never
        // taller than what a page holds below the heading and captions.
        const QFont cellFont = documentFont(bodyPoints, false);
        const double spacing = lineSpacing(cellFont);
        const double roomForRow = bottom - headingHeight - rowHeight;
        // A4 portrait with 15 mm margins gives a bottom of 261 mm and 248 mm of room; at 5 mm
        // spacing that is 1 + floor(242 / 5) = 49 lines.
        const int maxLines = 1 + int(std::floor((roomForRow - rowHeight) / spacing + 1e-9));
        auto row = [&](const QStringList& cells) {
            QStringList shown;
            double height = rowHeight;
            for (qsizetype c = 0; c < table.columns.size(); ++c) {
                // A missing cell counts as empty, and each column wraps its own text.
                shown << wrappedText(cellFont, cells.value(c), widths[c] - 2 * cellInset, maxLines);
                // The row takes the height of its most-wrapped cell: three lines at 5 mm spacing
                // make 6 + 10 = 16 mm.
                height = std::max(height, rowHeight + double(shown.last().count(u'\n')) * spacing);
            }
            // breakHere runs first, so the count moves on for every row even when the page is
            // already full.
            if (breakHere() || y + height > bottom + 1e-9) {
                newPage();
                head(true);
            }
            for (qsizetype c = 0; c < table.columns.size(); ++c)
                page << textBox(xs[c], y, widths[c], height, shown[c], table.columns[c].alignment, true);
            y += height;
            ++pageRows;
        };
        // The empty text shows only when the table has no rows and a text is given, across the
        // full width.
        if (table.rows.isEmpty() && !table.emptyText.isEmpty()) {
            if (breakHere() || y + rowHeight > bottom + 1e-9) {
                newPage();
                head(true);
            }
            page << textBox(0, y, width, rowHeight, table.emptyText, Qt::AlignCenter, true);
            y += rowHeight;
            ++pageRows;
        }
        for (const QStringList& cells : table.rows)
            row(cells);
        if (!table.closingRow.isEmpty())
            row(table.closingRow);
        y += tableGap;
    }

    // The closing lines stay together.
    if (y + lineHeight * double(document_.closingLines.size()) > bottom + 1e-9)
        newPage();
    // Without closing lines, the whole row count is used, so paginate never lays out a second
    // time.
    pass.rowsWithClosing = document_.closingLines.isEmpty() ? pass.rows : pageRows;
    for (const QString& line : std::as_const(document_.closingLines)) {
        page << textBox(0, y, width, lineHeight, line, Qt::AlignLeft | Qt::AlignVCenter);
        y += lineHeight;
    }
    // The last page is always appended, so there is at least one page.
    pages_ << page;
    return pass;
}

void TableDocumentRenderer::paintBox(QPainter& painter, const Box& box, double mm) const {
    // The box's mm are turned into device units, and every box uses the same inset.
    output::paintBox(painter, QRectF(box.x * mm, box.y * mm, box.width * mm, box.height * mm), box.framed,
                     documentFont(box.pointSize, box.bold), box.alignment, box.text, cellInset, mm);
}

void TableDocumentRenderer::paintPage(QPainter& painter, int page, double mm) const {
    // A page number out of range paints nothing.
    if (page < 0 || page >= pages_.size())
        return;
    for (const Box& box : pages_[page])
        paintBox(painter, box, mm);
    const QRectF printable = document_.pageLayout().paintRect(QPageLayout::Millimeter);
    // The footer starts 1 mm below the bottom of the body, inside the band that layOut keeps free.
    const double top = printable.height() - footerHeight + 1;
    const double half = printable.width() / 2;
    paintBox(painter,
             textBox(0, top, half, footerHeight - 1,
                     QStringLiteral("打印时间：") + builtAt_.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                     Qt::AlignLeft | Qt::AlignVCenter, false, 9),
             mm);
    paintBox(painter,
             textBox(half, top, half, footerHeight - 1,
                     QStringLiteral("第 %1 页 共 %2 页").arg(page + 1).arg(pages_.size()),
                     Qt::AlignRight | Qt::AlignVCenter, false, 9),
             mm);
}

void TableDocumentRenderer::render(QPagedPaintDevice& device) const {
    QPainter painter(&device);
    const double mm = device.logicalDpiX() / 25.4;
    // newPage comes before every page but the first.
    for (int p = 0; p < pages_.size(); ++p) {
        if (p > 0)
            device.newPage();
        paintPage(painter, p, mm);
    }
}

void TableDocumentRenderer::writePdf(const QString& fileName) const {
    // Nothing replaces the target file unless the commit succeeds; error messages show the name
    // with native separators.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(
            QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    {
        QPdfWriter pdf(&file);
        pdf.setPageLayout(document_.pageLayout());
        pdf.setResolution(600);
        pdf.setCreator(QStringLiteral("Qandrel"));
        pdf.setTitle(document_.title);
        render(pdf);
    }
    if (!file.commit())
        throw ExportError(
            QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

QStringList TableDocumentRenderer::writePngs(const QString& fileName) const {
    // Each picture is painted by paintPage, so it matches the printed page, footer included.
    return writePagePngs(fileName, pageCount(), document_.pageLayout(),
                         [this](QPainter& painter, int page, double mm) { paintPage(painter, page, mm); });
}

} // namespace output
