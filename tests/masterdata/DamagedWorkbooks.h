#pragma once

#include <QByteArray>
#include <QString>

// Damaged and crafted workbooks, made here so that tests and benchmarks share them. Each is a small file that
// once sent a reader into seconds of work and gigabytes of memory.
namespace damaged_workbooks {

// The import template's layout (titles and three merchants) as an .xls file whose size record has one byte
// changed: the highest byte of the row count (117,440,516 rows) or the third (458,756 rows).
enum class ForgedByte { Highest, Third };
QByteArray xlsWithForgedRowCount(ForgedByte byte);

// An .xlsx merchant sheet whose every row also has a cell in the last column (XFD): about 20 KB on disk.
void writeWideXlsx(const QString& path, int rows = 2000);

// An .xlsx archive whose sheet holds `blanks` spaces between its rows: a few hundred KB on disk that unpack
// to hundreds of megabytes.
void writeBlankSpaceXlsx(const QString& path, qint64 blanks);

} // namespace damaged_workbooks
