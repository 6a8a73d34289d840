/*
 * A timer every 18 ms moves the text one pixel left; setText restarts it just off the right edge,
 * and empty text stands still.
 */
#include "app/MarqueeLabel.h"

#include <QPainter>

namespace app {

MarqueeLabel::MarqueeLabel(QWidget* parent)
    : QWidget(parent) {
    timer_.setInterval(18);
    connect(&timer_, &QTimer::timeout, this, &MarqueeLabel::step);
    timer_.start();
}

void MarqueeLabel::setText(const QString& text) {
    text_ = text;
    offset_ = 0;
    update();
}

void MarqueeLabel::step() {
    if (text_.isEmpty())
        return;
    const int span = width() + fontMetrics().horizontalAdvance(text_);
    // A pass is the widget width plus the text width: at 400 and 100 pixels the offset wraps from
    // 499 back to 0.
    offset_ = span > 0 ? (offset_ + 1) % span : 0;
    update();
}

void MarqueeLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(width() - offset_, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     text_);
}

} // namespace app
