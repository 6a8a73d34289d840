#include "output/BoxPainting.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace output {

namespace {

constexpr double frameWidth = 0.2; // mm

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

} // namespace

void paintBox(QPainter& painter, const QRectF& rect, bool framed, QFont font, Qt::Alignment alignment,
              const QString& text, double inset, double mm) {
    if (framed) {
        painter.setPen(QPen(Qt::black, frameWidth * mm));
        painter.drawRect(rect);
    }
    painter.setPen(Qt::black);
    QRectF inner = rect.adjusted(inset * mm, 0, -inset * mm, 0);
    // Text wider than its box gets a smaller font (a long total stays whole), and only past that an
    // ellipsis: a glyph is never cut in half.
    const double pointSize = font.pointSizeF();
    QFontMetricsF metrics(font, painter.device());
    for (double size = pointSize; metrics.horizontalAdvance(text) > inner.width() && size > pointSize * 0.6;) {
        size -= 0.5;
        font.setPointSizeF(size);
        metrics = QFontMetricsF(font, painter.device());
    }
    const QString shown = metrics.horizontalAdvance(text) > inner.width()
                              ? metrics.elidedText(text, Qt::ElideRight, inner.width())
                              : text;
    // A line taller than its box (the 16 pt title) draws beyond it rather than losing its lower strokes:
    // downwards from the top, evenly around the middle, upwards from the bottom.
    const double overflow = metrics.height() - inner.height();
    if (overflow > 0) {
        if (alignment & Qt::AlignBottom)
            inner.setTop(inner.top() - overflow);
        else if (alignment & Qt::AlignVCenter)
            inner.adjust(0, -overflow / 2, 0, overflow / 2);
        else
            inner.setBottom(inner.bottom() + overflow);
    }
    const double width = metrics.horizontalAdvance(shown);
    const double x = alignment & Qt::AlignRight     ? inner.right() - width
                     : alignment & Qt::AlignHCenter ? inner.center().x() - width / 2
                                                    : inner.left();
    const double baseline = alignment & Qt::AlignBottom ? inner.bottom() - metrics.descent()
                            : alignment & Qt::AlignVCenter
                                ? inner.center().y() - metrics.height() / 2 + metrics.ascent()
                                : inner.top() + metrics.ascent();
    painter.setFont(font);
    painter.drawText(QPointF(x, baseline), shown);
    if (font.bold() && !QFontInfo(font).styleName().contains(QStringLiteral("Bold"), Qt::CaseInsensitive))
        embolden(painter, font, QPointF(x, baseline), shown);
}

} // namespace output
