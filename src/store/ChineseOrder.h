#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace store {

// Chinese order as a shop owner knows it from a spreadsheet: punctuation and symbols, then digits, then Latin
// letters ignoring case, then Han characters by pinyin, each read as it is in its word (长沙 chang sha, 厦门
// xia men, 银行 yin hang). Characters of one reading, and names that differ only in case, still come in a fixed
// order.
int compareChinese(QStringView a, QStringView b);
void sortChinese(QStringList& names, Qt::SortOrder order = Qt::AscendingOrder);
QStringList sortedChinese(QStringList names, Qt::SortOrder order = Qt::AscendingOrder);

// The same order as bytes: two names compare as their keys do byte by byte, so a key kept beside a name sorts
// alike in SQLite and in the server's "C" collation. ASCII only.
QByteArray chineseSortKey(const QString& name);
// Names the rule chineseSortKey follows, its layout and the readings it reads names by: keys kept under
// another rule must be made again.
QString chineseSortKeyRule();

} // namespace store
