#include "output/BoxPainting.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStringList>
#include <QTextLayout>
#include <cmath>

namespace output {

namespace {

constexpr double frameWidth = 0.2; // mm
constexpr double shrinkLimit = 0.6;
// Lines are broken a little short of the box, so that a device whose glyphs come out a hair wider still
// shows each line at the box's own size.
constexpr double breakSlack = 0.98;
// The lines of a wrapped text stand a little apart, so that they read as lines and not as a block.
constexpr double leading = 1.15;

// The Ming face has no bold cut, and neither the PDF writer nor the preview thickens it: the outline is
// stroked over the text, which keeps the text itself searchable.
void embolden(QPainter& painter, QFont font, QPointF baseline, const QString& text) {
    const double pixels = font.pointSizeF() * painter.device()->logicalDpiY() / 72.0;
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setBold(false);
    QPainterPath outline;
    outline.addText(baseline, font, text);
    painter.save();
    painter.setPen(QPen(Qt::black, pixels / 28, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}

// Where lines are measured for breaking: a printer's resolution, the same for every device painted on.
const QPaintDevice& measuringDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMetre = int(std::lround(1200 / 0.0254));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return device;
}

double pixelsPerMm(const QPaintDevice& device) {
    return device.logicalDpiX() / 25.4;
}

// An amount, a count, a date or a time: broken over lines it would read as two figures.
bool isFigure(const QString& text) {
    static const QRegularExpression figure(QStringLiteral(R"(^[-+¥]?[0-9][0-9.,:/ \-]*%?$)"));
    return figure.match(text.trimmed()).hasMatch();
}

double widest(const QFontMetricsF& metrics, const QStringList& lines) {
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return width;
}

} // namespace

QString wrappedText(const QFont& font, const QString& text, double width, int maxLines) {
    const QPaintDevice& device = measuringDevice();
    const double available = std::max(width, 0.0) * pixelsPerMm(device) * breakSlack;
    const QFontMetricsF metrics(font, &device);
    maxLines = std::max(maxLines, 1);
    QString plain = text;
    plain.remove(u'\r');
    struct Line {
        QString text;
        qsizetype start; // where in `plain` the line begins
    };
    QList<Line> lines;
    qsizetype offset = 0;
    const QStringList paragraphs = plain.split(u'\n');
    for (const QString& paragraph : paragraphs) {
        if (lines.size() > maxLines)
            break; // enough to know the text is cut
        if (metrics.horizontalAdvance(paragraph) <= available || isFigure(paragraph)) {
            lines << Line{paragraph, offset};
        } else {
            QTextLayout layout(paragraph, font, &device);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(available);
                QString shown = paragraph.mid(line.textStart(), line.textLength());
                while (shown.endsWith(u' '))
                    shown.chop(1);
                lines << Line{shown, offset + line.textStart()};
            }
            layout.endLayout();
        }
        offset += paragraph.size() + 1;
    }
    if (lines.size() > maxLines) {
        // The last line shown takes what is left, as far as it goes, and says that more follows.
        const QString rest = plain.mid(lines[maxLines - 1].start).replace(u'\n', u' ');
        lines.resize(maxLines);
        lines.last().text = metrics.elidedText(rest, Qt::ElideRight, available);
    }
    QStringList texts;
    for (const Line& line : std::as_const(lines))
        texts << line.text;
    return texts.join(u'\n');
}

double lineSpacing(const QFont& font) {
    const QPaintDevice& device = measuringDevice();
    return QFontMetricsF(font, &device).lineSpacing() * leading / pixelsPerMm(device);
}

void paintBox(QPainter& painter, const QRectF& rect, bool framed, QFont font, Qt::Alignment alignment,
              const QString& text, double inset, double mm) {
    if (framed) {
        painter.setPen(QPen(Qt::black, frameWidth * mm));
        painter.drawRect(rect);
    }
    painter.setPen(Qt::black);
    QRectF inner = rect.adjusted(inset * mm, 0, -inset * mm, 0);
    const QStringList lines = text.split(u'\n');
    // A line wider than its box gets a smaller font (a long total stays whole), and only past that an
    // ellipsis: a glyph is never cut in half.
    const double pointSize = font.pointSizeF();
    QFontMetricsF metrics(font, painter.device());
    for (double size = pointSize; widest(metrics, lines) > inner.width() && size > pointSize * shrinkLimit;) {
        size -= 0.5;
        font.setPointSizeF(size);
        metrics = QFontMetricsF(font, painter.device());
    }
    QStringList shown;
    for (const QString& line : lines)
        shown << (metrics.horizontalAdvance(line) > inner.width()
                      ? metrics.elidedText(line, Qt::ElideRight, inner.width())
                      : line);
    // Lines taller than their box (the 16 pt title) draw beyond it rather than losing their lower strokes:
    // downwards from the top, evenly around the middle, upwards from the bottom.
    const double step = metrics.lineSpacing() * leading;
    const double block = metrics.height() + double(shown.size() - 1) * step;
    const double overflow = block - inner.height();
    if (overflow > 0) {
        if (alignment & Qt::AlignBottom)
            inner.setTop(inner.top() - overflow);
        else if (alignment & Qt::AlignVCenter)
            inner.adjust(0, -overflow / 2, 0, overflow / 2);
        else
            inner.setBottom(inner.bottom() + overflow);
    }
    const double firstBaseline = alignment & Qt::AlignBottom    ? inner.bottom() - block + metrics.ascent()
                                 : alignment & Qt::AlignVCenter ? inner.center().y() - block / 2 + metrics.ascent()
                                                                : inner.top() + metrics.ascent();
    painter.setFont(font);
    const bool stroked =
        font.bold() && !QFontInfo(font).styleName().contains(QStringLiteral("Bold"), Qt::CaseInsensitive);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const double width = metrics.horizontalAdvance(shown[i]);
        const double x = alignment & Qt::AlignRight     ? inner.right() - width
                         : alignment & Qt::AlignHCenter ? inner.center().x() - width / 2
                                                        : inner.left();
        const QPointF baseline(x, firstBaseline + double(i) * step);
        painter.drawText(baseline, shown[i]);
        if (stroked)
            embolden(painter, font, baseline, shown[i]);
    }
}

} // namespace output
