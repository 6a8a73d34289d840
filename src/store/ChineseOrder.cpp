#include "store/ChineseOrder.h"

#include "store/Pinyin.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace store {

namespace {

// Each character is one unit of seven bytes: its class, then what orders it within the class.
constexpr int payload = 6;
// Sorts before every letter, so a shorter syllable comes first ("xi" before "xia").
constexpr char padding = '!';

void appendUnit(QByteArray& key, char kind, const QByteArray& order) {
    key += kind;
    key += order.left(payload);
    key += QByteArray(payload - std::min<qsizetype>(payload, order.size()), padding);
}

} // namespace

QByteArray chineseSortKey(const QString& name) {
    const QString folded = name.normalized(QString::NormalizationForm_KC).toCaseFolded();
    const QStringList readings = readingsInName(folded);
    const std::u32string characters = folded.toStdU32String();
    QByteArray key;
    key.reserve(qsizetype(characters.size()) * (payload + 1) * 2 + 1);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        if (QChar::isSpace(c))
            continue;
        const QString reading = readings.value(qsizetype(i));
        if (c >= U'0' && c <= U'9')
            appendUnit(key, '1', QByteArray(1, char(c)));
        else if (c >= U'a' && c <= U'z')
            appendUnit(key, '2', QByteArray(1, char(c)));
        else if (!reading.isEmpty())
            appendUnit(key, '3', reading.toLatin1());
        else if (QChar::isLetter(c))
            appendUnit(key, '4', QByteArray::number(quint32(c), 16).rightJustified(payload, '0'));
        else
            appendUnit(key, '0', QByteArray::number(quint32(c), 16).rightJustified(payload, '0'));
    }
    // Ties of the readings break by the characters as written (case included), below every unit's class.
    key += '\x01';
    for (const char32_t c : name.toStdU32String())
        key += QByteArray::number(quint32(c), 16).rightJustified(payload, '0');
    return key;
}

QString chineseSortKeyRule() {
    // The first number goes up whenever chineseSortKey lays its keys out differently.
    return QStringLiteral("1-%1").arg(readingsFingerprint(), 16, 16, QLatin1Char('0'));
}

int compareChinese(QStringView a, QStringView b) {
    const int order = chineseSortKey(a.toString()).compare(chineseSortKey(b.toString()));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

void sortChinese(QStringList& names, Qt::SortOrder order) {
    // Keys once per name, then cheap comparisons: a few thousand merchants sort at once.
    std::vector<QByteArray> keys;
    keys.reserve(names.size());
    for (const QString& name : names)
        keys.push_back(chineseSortKey(name));
    std::vector<qsizetype> positions(names.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
        return order == Qt::AscendingOrder ? keys[a] < keys[b] : keys[b] < keys[a];
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const qsizetype position : positions)
        sorted.append(names[position]);
    names = std::move(sorted);
}

QStringList sortedChinese(QStringList names, Qt::SortOrder order) {
    sortChinese(names, order);
    return names;
}

} // namespace store
