#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace testing_support {

// An export file read back as rows of cells: texts as QString, numeric spreadsheet cells as double, date
// cells as QDate.
using Cells = QList<QVariantList>;

Cells readDelimited(const QString& fileName, QChar separator);
Cells readHtml(const QString& fileName);
Cells readRtf(const QString& fileName);
Cells readXls(const QString& fileName);
Cells readXlsx(const QString& fileName);

// How a spreadsheet shows a cell: bold or not, and its number format ("" for the general one, "@" for text).
struct CellFormat {
    bool bold = false;
    QString numberFormat;
    bool operator==(const CellFormat&) const = default;
};

// What a spreadsheet looks like beyond its values: the sheet's name, the column widths (in characters; 0 where
// the file sets none) and each cell's format, row by row.
struct SheetLayout {
    QString sheetName;
    QList<double> columnWidths;
    QList<QList<CellFormat>> formats;
    Cells cells; // as the file's own records hold them (for .xls: the string table read by the format's rules)
};

SheetLayout readXlsLayout(const QString& fileName);
SheetLayout readXlsxLayout(const QString& fileName);

// Every cell as text; numbers in their shortest form, as the grid shows them; dates as yyyy-MM-dd.
QList<QStringList> asText(const Cells& cells);

} // namespace testing_support
