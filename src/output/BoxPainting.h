#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace output {

// Paints one box of a printed page, as every report and statement does: its frame when `framed`, then its
// text kept `inset` off the frame lines, one line per '\n'. A line wider than the box gets a smaller font
// (down to 60%, the same for every line of the box) and only past that an ellipsis; lines taller than the
// box are drawn beyond it rather than cut; bold is stroked where the face has no bold cut. `mm` is the
// device's pixels per millimetre; rect is in pixels.
void paintBox(QPainter& painter, const QRectF& rect, bool framed, QFont font, Qt::Alignment alignment,
              const QString& text, double inset, double mm);

// `text` broken into the lines ('\n' between them) it takes in a box whose text is `width` mm wide: between
// any two Chinese characters, between words of other text, inside a word too long for a line; the text's
// own line breaks stay. Figures, dates and times never break (paintBox shrinks them instead). At most
// `maxLines` lines; a text cut there ends in "…". The breaks do not depend on the device the box is
// painted on, so pages are laid out once and painted anywhere alike.
QString wrappedText(const QFont& font, const QString& text, double width, int maxLines);

// What each further line adds to the height of a box, in mm.
double lineSpacing(const QFont& font);

} // namespace output
