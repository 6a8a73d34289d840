#pragma once

#include <QStringList>

class QFont;

namespace ui {

// The distance between the baselines of two lines in `font`: the font's own line spacing and a quarter of its
// height more. The Chinese faces fill their whole line at screen sizes, so lines set at their bare spacing touch.
int lineSpacing(const QFont& font);

// `text` broken into lines no wider than `width` pixels in `font`, at its own line ends and where its
// paragraphs allow a break, but never inside a file name or path: one that does not fit after the text before
// it starts the next line, and one wider than `width` stands on a line of its own.
QStringList brokenLines(const QString& text, const QFont& font, int width);

// Rich text showing `lines` one under the other, each as it is (blanks kept, never wrapped again), their
// baselines lineSpacing(font) apart.
QString spacedLines(const QStringList& lines, const QFont& font);

} // namespace ui
