/*
 * Helpers that keep sheet names, cell texts and number formats within what spreadsheet programs
 * accept, and measure how wide a text shows; none of them holds state.
 */
#include "output/SheetCell.h"

namespace output {

QString cleanSheetName(const QString& name) {
    QString cleaned;
    for (const QChar c : name) {
        // Drops the forbidden characters and any control character below a space.
        if (!QStringLiteral("[]:*?/\\").contains(c) && c.unicode() >= 0x20)
            cleaned += c;
    }
    // Leading apostrophes are removed before the cut, so all 31 characters kept are usable.
    while (cleaned.startsWith(u'\''))
        cleaned.remove(0, 1);
    cleaned.truncate(31);
    // When the cut splits a surrogate pair, its high half goes too, leaving 30 characters.
    if (cleaned.size() == 31 && cleaned.back().isHighSurrogate())
        cleaned.chop(1);
    // Trailing apostrophes are removed after the cut, since cutting can expose one.
    while (cleaned.endsWith(u'\''))
        cleaned.chop(1);
    // A name left empty or made only of spaces becomes Sheet1.
    return cleaned.trimmed().isEmpty() ? QStringLiteral("Sheet1") : cleaned;
}

int numberFormatId(CellStyle style) {
    switch (style) {
    case CellStyle::Text:
    case CellStyle::Number:
        return 0;
    case CellStyle::LiteralText:
        return 49;
    case CellStyle::Money2:
        return 164;
    case CellStyle::Money3:
        return 165;
    case CellStyle::Money4:
        return 166;
    case CellStyle::Date:
        return 167;
    }
    return 0;
}

QString fitCellText(const QString& text) {
    if (text.size() <= maxCellCharacters)
        return text;
    // One place is kept for the ellipsis, so the result is exactly maxCellCharacters long, or one
    // less when a surrogate pair would be split.
    qsizetype keep = maxCellCharacters - 1;
    if (text[keep - 1].isHighSurrogate())
        --keep;
    return text.left(keep) + u'…';
}

bool startsLikeFormula(const QString& text) {
    if (text.isEmpty())
        return false;
    // Only the first character decides: "-5" counts, but "5-" does not.
    switch (text[0].unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

int displayWidth(const QString& text) {
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The low half of a pair adds nothing and the high half counts two, so a character beyond
        // the basic plane is two wide.
        if (c.isLowSurrogate())
            continue;
        // CJK, Hangul, full-width forms and characters beyond the basic plane take two columns.
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                          (u >= 0xFFE0 && u <= 0xFFE6) || c.isHighSurrogate();
        width += wide ? 2 : 1;
    }
    return width;
}

} // namespace output
