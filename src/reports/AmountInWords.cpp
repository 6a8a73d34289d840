#include "reports/AmountInWords.h"

#include <cstdint>

namespace reports {

namespace {

const QChar digits[] = {u'零', u'壹', u'贰', u'叁', u'肆', u'伍', u'陆', u'柒', u'捌', u'玖'};

// 1 … 9999; a run of zeros between digits reads as one 零, trailing zeros are not read.
QString belowTenThousand(std::uint64_t n) {
    static const QString places[] = {QStringLiteral("仟"), QStringLiteral("佰"), QStringLiteral("拾"), QString()};
    QString words;
    bool zeroPending = false;
    std::uint64_t divisor = 1000;
    for (const QString& place : places) {
        const std::uint64_t digit = n / divisor % 10;
        if (digit == 0) {
            zeroPending = !words.isEmpty();
        } else {
            if (zeroPending)
                words += u'零';
            words += digits[digit] + place;
            zeroPending = false;
        }
        divisor /= 10;
    }
    return words;
}

// Whole yuan, n > 0: groups of four digits under 万 and 亿; a group that starts with zeros after a
// non-zero group is joined by one 零 (壹亿零壹万, 壹万零壹拾).
QString wholeYuan(std::uint64_t n) {
    constexpr std::uint64_t wan = 10'000;
    constexpr std::uint64_t yi = 100'000'000;
    auto joined = [](QString high, std::uint64_t low, std::uint64_t unit) {
        if (low == 0)
            return high;
        return high + (low < unit / 10 ? QStringLiteral("零") : QString()) + wholeYuan(low);
    };
    if (n >= yi)
        return joined(wholeYuan(n / yi) + u'亿', n % yi, yi);
    if (n >= wan)
        return joined(belowTenThousand(n / wan) + u'万', n % wan, wan);
    return belowTenThousand(n);
}

} // namespace

QString amountInWords(store::Money amount) {
    // The figure written beside the words is rounded by the same rule.
    const store::Money rounded = amount.roundedToCents();
    const bool negative = rounded.isNegative();
    const std::uint64_t units =
        negative ? std::uint64_t(0) - std::uint64_t(rounded.units()) : std::uint64_t(rounded.units());
    const std::uint64_t fen = units / 100;
    if (fen == 0)
        return QStringLiteral("零元整");
    const std::uint64_t yuan = fen / 100;
    const std::uint64_t jiao = fen / 10 % 10;
    const std::uint64_t cents = fen % 10;

    QString words = negative ? QStringLiteral("负") : QString();
    if (yuan > 0)
        words += wholeYuan(yuan) + u'元';
    if (jiao == 0 && cents == 0)
        return words + u'整';
    if (jiao > 0)
        words += digits[jiao] + QStringLiteral("角");
    else if (yuan > 0)
        words += u'零'; // 壹仟零壹元零伍分
    return words + (cents > 0 ? digits[cents] + QStringLiteral("分") : QStringLiteral("整"));
}

} // namespace reports
