/*
 * Reads one worksheet of an Excel workbook as text. readWorksheet checks the path and reads the
 * first eight bytes to choose the .xls or .xlsx reader. Path failures become WorkbookError
 * messages meant for the user. SheetRow stores only filled cells, kept sorted by column, so
 * lookups binary-search and mid() fills gaps with null strings. findSheet resolves the typed sheet
 * name, and numberText turns number cells into text.
 */
#include "masterdata/Workbook.h"

#include "masterdata/WorkbookFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace masterdata {

void SheetRow::set(int column, const QString& text) {
    // Empty texts are not stored, so cells_ holds only filled cells.
    if (text.isEmpty())
        return;
    // Cells come left to right; a workbook that lists them otherwise still reads.
    if (cells_.empty() || cells_.back().column < column) {
        cells_.push_back({column, text});
        return;
    }
    // For an out-of-order column, the binary search keeps cells_ sorted: with cells at 0 and 4,
    // set(2, …) inserts between them and set(4, …) replaces the text.
    const auto at = std::lower_bound(cells_.begin(), cells_.end(), column,
                                     [](const Cell& cell, int wanted) { return cell.column < wanted; });
    if (at != cells_.end() && at->column == column)
        at->text = text;
    else
        cells_.insert(at, {column, text});
}

QString SheetRow::value(qsizetype column) const {
    const auto at = std::lower_bound(cells_.begin(), cells_.end(), column,
                                     [](const Cell& cell, qsizetype wanted) { return cell.column < wanted; });
    return at != cells_.end() && at->column == column ? at->text : QString();
}

QStringList SheetRow::mid(qsizetype position, qsizetype length) const {
    // With cells at columns 1 and 3, size() is 4: mid(1, 2) gives the text of column 1 and a null
    // string, and mid(2) gives a null string and the text of column 3.
    const qsizetype end = length < 0 ? size() : std::min(size(), position + length);
    QStringList cells;
    for (qsizetype column = position; column < end; ++column)
        cells << value(column);
    return cells;
}

namespace detail {

qsizetype findSheet(const QStringList& names, const QString& typedName) {
    // Names compare without letter case, so an empty name or "Sheet1" both find sheet1.
    const QString wanted = typedName.isEmpty() ? defaultSheetName : typedName;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    // The error lists the sheets the workbook does have, or （无） when it has none.
    QStringList quoted;
    for (const QString& name : names)
        quoted << QStringLiteral("“%1”").arg(name);
    throw WorkbookError(QStringLiteral("EXCEL文件中没有名为“%1”的工作表！\n该文件中的工作表有：%2")
                            .arg(wanted, quoted.isEmpty() ? QStringLiteral("（无）") : quoted.join(u'、')));
}

WorkbookError damaged(const QString& path, const QString& reason) {
    return WorkbookError(
        QStringLiteral("EXCEL文件“%1”已损坏，无法读取（%2）！").arg(QDir::toNativeSeparators(path), reason));
}

WorkbookError notAWorkbook(const QString& path) {
    return WorkbookError(
        QStringLiteral("“%1”不是EXCEL工作簿！请选择EXCEL 97-2003 工作簿（.xls）或EXCEL 2007及以后的工作簿（.xlsx）。")
            .arg(QDir::toNativeSeparators(path)));
}

} // namespace detail

Worksheet readWorksheet(const QString& path, const QString& typedName) {
    const QFileInfo info(path);
    if (!info.exists())
        throw WorkbookError(
            QStringLiteral("找不到EXCEL文件“%1”！请检查文件路径。").arg(QDir::toNativeSeparators(path)));
    if (!info.isFile())
        throw detail::notAWorkbook(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("无法打开EXCEL文件“%1”（%2）！可能它正被其他程序使用。")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
    // An .xls workbook is a compound document; an .xlsx workbook is a zip archive.
    const QByteArray head = file.read(8);
    if (head == QByteArray::fromHex("d0cf11e0a1b11ae1"))
        return detail::readXls(path, typedName);
    if (head.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return detail::readXlsx(path, typedName);
    throw detail::notAWorkbook(path);
}

QString numberText(double value) {
    // For example, 13912345678.0 gives "13912345678" and 2.5 gives "2.5"; from 1e15 up, 'g' with
    // 15 significant digits is used instead.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

} // namespace masterdata
