#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace output {

// Paints one box of a printed page, as every report and statement does: its frame when `framed`, then one
// line of text kept `inset` off the frame lines. Text wider than the box gets a smaller font (down to 60%)
// and only past that an ellipsis; a line taller than the box is drawn beyond it rather than cut; bold is
// stroked where the face has no bold cut. `mm` is the device's pixels per millimetre; rect is in pixels.
void paintBox(QPainter& painter, const QRectF& rect, bool framed, QFont font, Qt::Alignment alignment,
              const QString& text, double inset, double mm);

} // namespace output
