/*
 * Parses, prints and rounds exact money amounts held as whole ten-thousandths of a yuan. Parsing
 * refuses rather than rounds any text it cannot hold exactly. Printing works from the integer
 * units, so no double ever comes between a stored amount and its text.
 */
#include "store/Money.h"

#include "store/DbError.h"

#include <cmath>
#include <limits>

namespace store {

bool isFigure(const QVariant& cell) {
    switch (cell.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return true;
    default:
        return cell.metaType() == QMetaType::fromType<Money>();
    }
}

Money Money::roundedFromYuan(double yuan) {
    return Money(std::llround(yuan * unitsPerYuan));
}

std::optional<Money> Money::parse(const QString& text) {
    const QString s = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    // Whole yuan are capped at limit / unitsPerYuan, so whole * unitsPerYuan plus up to four
    // decimals cannot overflow int64.
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 10 - 10;
    std::int64_t whole = 0;
    int wholeDigits = 0;
    // ASCII digits only: isDigit alone also accepts other scripts' digits, which the subtraction
    // of '0' would misread.
    for (; i < s.size() && s[i].isDigit() && s[i].unicode() < 128; ++i, ++wholeDigits) {
        whole = whole * 10 + (s[i].unicode() - '0');
        if (whole > limit / unitsPerYuan)
            return std::nullopt;
    }
    std::int64_t fraction = 0;
    int fractionDigits = 0;
    if (i < s.size() && s[i] == u'.') {
        for (++i; i < s.size() && s[i].isDigit() && s[i].unicode() < 128; ++i, ++fractionDigits) {
            // A fifth decimal refuses the text instead of rounding it.
            if (fractionDigits == 4)
                return std::nullopt;
            fraction = fraction * 10 + (s[i].unicode() - '0');
        }
    }
    // Refuses trailing characters and texts with no digit at all, such as "-" or ".".
    if (i != s.size() || wholeDigits + fractionDigits == 0)
        return std::nullopt;
    // Scales the decimals to four places: "35.5" gives fraction 5, times 1000 is 5000, so units =
    // 350000 + 5000.
    for (int d = fractionDigits; d < 4; ++d)
        fraction *= 10;
    const std::int64_t units = whole * unitsPerYuan + fraction;
    return Money(negative ? -units : units);
}

Money Money::parseOrThrow(const QString& text) {
    if (auto money = parse(text))
        return *money;
    throw UserError(QStringLiteral("“%1”不是有效的金额！请输入数字，例如 1200 或 -35.5（最多四位小数）。").arg(text));
}

QString Money::toString() const {
    const bool negative = units_ < 0;
    // Work in unsigned so the most negative value does not overflow.
    const std::uint64_t magnitude = negative ? std::uint64_t(0) - std::uint64_t(units_) : std::uint64_t(units_);
    QString result = QString::number(magnitude / unitsPerYuan);
    std::uint64_t fraction = magnitude % unitsPerYuan;
    if (fraction != 0) {
        // Pads to four digits, then drops trailing zeros: 2500 becomes "25", 1 becomes "0001".
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(u'0'))
            digits.chop(1);
        result += u'.' + digits;
    }
    return negative ? u'-' + result : result;
}

QString Money::toDisplayString() const {
    QString text = toString();
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return text + QStringLiteral(".00");
    if (text.size() - point - 1 < 2)
        text += u'0';
    return text;
}

Money Money::roundedToCents() const {
    constexpr std::int64_t perCent = unitsPerYuan / 100;
    const std::int64_t rest = units_ % perCent; // carries the sign of units_
    std::int64_t cents = units_ / perCent;
    // Halves go away from zero: -12350 units give rest -50 and cents -123, which moves to -124, so
    // -12400.
    if (rest >= perCent / 2)
        ++cents;
    else if (rest <= -perCent / 2)
        --cents;
    return Money(cents * perCent);
}

} // namespace store
