#include "store/ChineseOrder.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <vector>

namespace store {

namespace {

// Created once: an ICU collator takes a while to open.
QCollator& collator() {
    static QCollator chinese = [] {
        QCollator made(QLocale(QLocale::Chinese, QLocale::China));
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return chinese;
}

} // namespace

int compareChinese(QStringView a, QStringView b) {
    const int order = collator().compare(a, b);
    if (order != 0)
        return order;
    return a.compare(b);
}

void sortChinese(QStringList& names, Qt::SortOrder order) {
    // Sort keys once per name, then cheap comparisons: a few thousand merchants sort at once.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(names.size());
    for (const QString& name : names)
        keys.push_back(collator().sortKey(name));
    std::vector<qsizetype> positions(names.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::sort(positions.begin(), positions.end(), [&](qsizetype a, qsizetype b) {
        int compared = keys[a].compare(keys[b]);
        if (compared == 0)
            compared = names[a].compare(names[b]);
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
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
