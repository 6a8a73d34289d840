#pragma once

#include <QString>
#include <QStringList>

namespace store {

// Chinese order, as a Chinese desktop sorts names: Han characters by pinyin (strokes break ties), Latin
// letters ignoring case. Names that differ only in case still come in a fixed order.
int compareChinese(QStringView a, QStringView b);
void sortChinese(QStringList& names, Qt::SortOrder order = Qt::AscendingOrder);
QStringList sortedChinese(QStringList names, Qt::SortOrder order = Qt::AscendingOrder);

} // namespace store
