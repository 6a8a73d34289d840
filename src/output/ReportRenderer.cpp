/*
 * Turns a layout and the rows of a query into printed pages. The constructor records the build
 * time and runs paginate once; paginate splits the rows into Page entries and records how much
 * taller each multi-line row is. renderPages walks those pages, painting the title, page header,
 * rows and summary bands from the top and the footer at the bottom; render and writePdf both go
 * through it. resolved fills the bracketed fields of a box's text. table reuses the row band's
 * boxes as spreadsheet columns, with the summary's totals as a closing row.
 */
#include "output/ReportRenderer.h"

#include "output/BoxPainting.h"
#include "store/DbError.h"
#include "store/QueryModel.h"
#include "ui/Dialogs.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>

namespace output {

namespace {

constexpr double boxInset = 0.5; // mm between a frame line and the text

// The box's own face with its size and boldness applied; both measuring and painting use it, so
// computed row heights match painted ones.
QFont boxFont(const Box& box) {
    QFont font(box.font);
    font.setPointSizeF(box.pointSize);
    font.setBold(box.bold);
    return font;
}

} // namespace

// Pagination runs here, so pageCount and [_RM_TotalPages] are known before anything is painted;
// `rows` is held by reference and must outlive the renderer.
ReportRenderer::ReportRenderer(Layout layout, const store::QueryModel& rows, QHash<QString, QString> boxTexts)
    : layout_(std::move(layout))
    , rows_(rows)
    , boxTexts_(std::move(boxTexts))
    , builtAt_(ui::now()) {
    paginate();
}

void ReportRenderer::paginate() {
    auto height = [this](BandKind kind) {
        const Band* band = layout_.band(kind);
        return band ? band->height : 0.0;
    };
    // The room for the title, headers, rows and summary is the printable height less the footer,
    // which renderPages pins to the bottom.
    const double available =
        layout_.pageLayout().paintRect(QPageLayout::Millimeter).height() - height(BandKind::PageFooter);
    const double rowHeight = height(BandKind::MasterData);
    const int total = rows_.isOpen() ? rows_.rowCount() : 0;
    const Band* master = layout_.band(BandKind::MasterData);
    // A row may grow at most until it fills a page that holds only the page header and that row:
    // 277 mm printable, 10 mm footer, 15 mm header and 8 mm row leave 244 mm.
    maxRowExtra_ = std::max(0.0, available - height(BandKind::PageHeader) - rowHeight);

    // The first page carries the report title, so its height counts from the start.
    Page page{0, 0, true, false};
    double used = height(BandKind::ReportTitle) + height(BandKind::PageHeader);
    int row = 0;
    for (; row < total; ++row) {
        // A row grows by the further lines of its tallest text.
        double extra = 0;
        for (const Box& box : master ? master->boxes : QList<Box>{}) {
            // Lines are counted from the wrapped text's newlines: one line adds nothing, and three
            // lines at 4.5 mm spacing add 9 mm.
            const qsizetype lines = rowText(box, row, 0).count(u'\n') + 1;
            extra = std::max(extra, double(lines - 1) * lineSpacing(boxFont(box)));
        }
        // Only rows that grow are stored; rowExtra gives 0 for the rest.
        if (extra > 0)
            rowExtras_.insert(row, extra);
        // A page always takes at least one row, even one taller than the room left; the 1e-9 keeps
        // a row that fills the page exactly from being pushed over by rounding.
        if (page.rowCount > 0 && used + rowHeight + extra > available + 1e-9) {
            pages_ << page;
            page = Page{row, 0, false, false};
            // Later pages start with only the page header, because the report title prints once.
            used = height(BandKind::PageHeader);
        }
        ++page.rowCount;
        used += rowHeight + extra;
    }
    // The summary follows the last row, on a page of its own when it does not fit below it.
    if (used + height(BandKind::ReportSummary) > available + 1e-9 && page.rowCount > 0) {
        // The rows so far close their page, and the summary goes alone on a new page that starts
        // at row `total` with no rows.
        pages_ << page;
        page = Page{row, 0, false, false};
    }
    // The last page carries the summary even when there are no rows, so there is always at least
    // one page.
    page.summary = true;
    pages_ << page;
}

// Replaces each [name] in the box's text, or in its override from boxTexts, with its value. Text
// outside brackets is kept, and an unknown name is dropped. `row` and `page` count from zero; row
// -1, used for every band but the rows, matches no data field.
QString ReportRenderer::resolved(const Box& box, int row, int page) const {
    const QString text = boxTexts_.value(box.name, box.text);
    static const QRegularExpression expression(QStringLiteral(R"(\[([^\[\]]+)\])"));
    static const QRegularExpression sum(QStringLiteral(R"(^Sum\((.+)\)$)"));
    QString out;
    qsizetype at = 0;
    for (auto it = expression.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        out += text.mid(at, match.capturedStart() - at);
        at = match.capturedEnd();
        const QString name = match.captured(1);
        if (name == u"_RM_Line") {
            out += QString::number(row + 1);
        } else if (name == u"_RM_Page") {
            out += QString::number(page + 1);
        } else if (name == u"_RM_TotalPages") {
            out += QString::number(pages_.size());
        } else if (name == u"_RM_DateTime") {
            // A box format, when given, sets how the build time is shown.
            out += builtAt_.toString(box.format.isEmpty() ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : box.format);
        } else if (const auto total = sum.match(name); total.hasMatch()) {
            // Sum(field) totals the whole query, whatever row or page the box is on.
            out += rows_.sum(total.captured(1)).toDisplayString();
        } else if (rows_.isOpen() && row >= 0 && row < rows_.rowCount() && rows_.fieldIndex(name) >= 0) {
            const QVariant value = rows_.value(row, name);
            // Money shows in its own display form. Other values use the model's text, and when the
            // box has a format, text that parses as an ISO date is shown in that format; other
            // text is kept as is.
            if (value.metaType() == QMetaType::fromType<store::Money>()) {
                out += value.value<store::Money>().toDisplayString();
            } else {
                const QString text = rows_.text(row, name);
                const QDate date = box.format.isEmpty() ? QDate() : QDate::fromString(text, Qt::ISODate);
                out += date.isValid() ? date.toString(box.format) : text;
            }
        }
    }
    // The text after the last bracket is kept unchanged.
    return out + text.mid(at);
}

QString ReportRenderer::rowText(const Box& box, int row, int page) const {
    const QFont font = boxFont(box);
    // One line plus as many as fit into maxRowExtra_: 20 mm extra at 4.5 mm spacing allows 1 + 4 =
    // 5 lines.
    const int maxLines = 1 + int(std::floor(maxRowExtra_ / lineSpacing(font) + 1e-9));
    // The text wraps within the box width less the inset on both sides; paginate measures with
    // this same call.
    return wrappedText(font, resolved(box, row, page), box.width - 2 * boxInset, maxLines);
}

void ReportRenderer::paintBand(QPainter& painter, const Band& band, double top, int row, int page, double mm,
                               double extra) const {
    // Only the row band wraps its texts; every other band prints its resolved text as it is.
    const bool rowBand = band.kind == BandKind::MasterData;
    for (const Box& box : band.boxes) {
        // Box positions are mm below the band's top, and `extra` stretches every box of a row so
        // their frames line up with the tallest text.
        paintBox(painter, QRectF(box.x * mm, (top + box.y) * mm, box.width * mm, (box.height + extra) * mm), box.framed,
                 boxFont(box), box.alignment, rowBand ? rowText(box, row, page) : resolved(box, row, page), boxInset,
                 mm);
    }
}

void ReportRenderer::render(QPagedPaintDevice& device) const {
    renderPages(device, {});
}

void ReportRenderer::renderPages(QPagedPaintDevice& device, const ExportProgress& progress) const {
    QPainter painter(&device);
    // The device's logical dpi gives its units per mm: 600 dpi makes about 23.6 units per mm.
    const double mm = device.logicalDpiX() / 25.4;
    const double pageHeight = device.pageLayout().paintRect(QPageLayout::Millimeter).height();
    const Band* title = layout_.band(BandKind::ReportTitle);
    const Band* header = layout_.band(BandKind::PageHeader);
    const Band* master = layout_.band(BandKind::MasterData);
    const Band* summary = layout_.band(BandKind::ReportSummary);
    const Band* footer = layout_.band(BandKind::PageFooter);
    for (int p = 0; p < pages_.size(); ++p) {
        if (p > 0)
            device.newPage();
        const Page& page = pages_[p];
        double top = 0;
        if (page.title && title) {
            // Bands other than the rows pass row -1, so only line, page, date and sum fields
            // resolve in them.
            paintBand(painter, *title, top, -1, p, mm);
            top += title->height;
        }
        if (header) {
            paintBand(painter, *header, top, -1, p, mm);
            top += header->height;
        }
        for (int row = page.firstRow; master && row < page.firstRow + page.rowCount; ++row) {
            // Each row moves down by the band height plus its stored extra, exactly as paginate
            // counted it.
            paintBand(painter, *master, top, row, p, mm, rowExtra(row));
            top += master->height + rowExtra(row);
        }
        if (page.summary && summary)
            paintBand(painter, *summary, top, -1, p, mm);
        if (footer)
            paintBand(painter, *footer, pageHeight - footer->height, -1, p, mm);
        // `progress` gets the number of pages painted so far; a false answer throws, which leaves
        // writePdf's save file uncommitted.
        if (progress && !progress(p + 1))
            throw ExportCancelled();
    }
}

void ReportRenderer::writePdf(const QString& fileName) const {
    writePdf(fileName, {});
}

void ReportRenderer::writePdf(const QString& fileName, const ExportProgress& progress) const {
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failure or a
    // cancel leaves any existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ExportError(QStringLiteral("无法写入文件 %1：%2").arg(fileName, file.errorString()));
    {
        QPdfWriter pdf(&file);
        pdf.setPageLayout(layout_.pageLayout());
        // renderPages converts millimetres at this resolution.
        pdf.setResolution(600);
        pdf.setCreator(QStringLiteral("Qandrel"));
        pdf.setTitle(title());
        renderPages(pdf, progress);
    }
    if (!file.commit())
        throw ExportError(QStringLiteral("无法写入文件 %1：%2").arg(fileName, file.errorString()));
}

ExportTable ReportRenderer::table() const {
    ExportTable table;
    table.name = title();
    const Band* header = layout_.band(BandKind::PageHeader);
    const Band* master = layout_.band(BandKind::MasterData);
    // Without a row band, the table has a name but no columns or rows.
    if (!master)
        return table;
    // A caption stands over the data box at the same place.
    QList<Box> cells;
    for (const Box& box : master->boxes) {
        QString caption;
        // A framed header box within 0.05 mm of the data box's left edge is its caption. When
        // several match, the last one wins; with none, the caption is empty.
        for (const Box& candidate : header ? header->boxes : QList<Box>{})
            if (candidate.framed && std::abs(candidate.x - box.x) < 0.05)
                caption = candidate.text;
        table.titles << caption;
        cells << box;
    }
    table.rowCount = rows_.isOpen() ? rows_.rowCount() : 0;
    // The callback keeps copies of the cells and the row count but reaches the rows through this
    // renderer, which must outlive table.forEachBatch.
    table.forEachBatch = inBatches([this, cells, count = table.rowCount](const RowVisitor& visit) {
        // One list is reused for every row, refilled before each visit.
        QVariantList values(cells.size());
        for (int row = 0; row < count; ++row) {
            for (qsizetype c = 0; c < cells.size(); ++c) {
                const QString text = cells[c].text;
                // A cell box's text is taken as one bracketed field: "[Amount]" gives Amount.
                const QString field = text.mid(1, text.size() - 2);
                // Line numbers become numbers and known fields keep their typed values, so the
                // spreadsheet can type the cell; anything else is the resolved text.
                values[c] = field == u"_RM_Line"           ? QVariant(qlonglong(row + 1))
                            : rows_.fieldIndex(field) >= 0 ? rows_.value(row, field)
                                                           : QVariant(resolved(cells[c], row, 0));
            }
            visit(values);
        }
    });
    // The summary closes the table: each total under the column of its field, its label in the column before.
    if (const Band* summary = layout_.band(BandKind::ReportSummary)) {
        static const QRegularExpression sumOf(QStringLiteral(R"(^\[Sum\((.+)\)\]$)"));
        QList<Box> boxes = summary->boxes;
        // Sorting by x puts each label before the total to its right.
        std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.x < b.x; });
        QVariantList closing(cells.size());
        QString label;
        bool any = false;
        for (const Box& box : std::as_const(boxes)) {
            const auto match = sumOf.match(box.text);
            if (!match.hasMatch()) {
                // A box that is not a sum is a label for the next total; a later label replaces an
                // earlier one.
                label = resolved(box, -1, 0);
                continue;
            }
            const QString field = match.captured(1);
            const auto column = std::find_if(cells.cbegin(), cells.cend(),
                                             [&](const Box& cell) { return cell.text == u'[' + field + u']'; });
            // A total whose field has no column is skipped, and the pending label waits for the
            // next total.
            if (column == cells.cend())
                continue;
            const qsizetype c = column - cells.cbegin();
            closing[c] = QVariant::fromValue(rows_.sum(field));
            // The label goes into the column before the total only if that cell is still empty:
            // with the Amount column fourth, a label followed by Sum(Amount) fills the third cell.
            if (c > 0 && !label.isEmpty() && closing[c - 1].isNull())
                closing[c - 1] = label;
            label.clear();
            any = true;
        }
        // With no total that matches a column, the table gets no closing row.
        if (any)
            table.closingRow = closing;
    }
    return table;
}

} // namespace output
