#pragma once

#include "output/SheetCell.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

namespace output {

// An Excel 97–2003 workbook with one sheet: BIFF8 records (Unicode texts in a shared string table, numbers as
// number cells) in an OLE compound file, as every spreadsheet program reads it.
class XlsWriter {
public:
    static constexpr int maxRows = 65536;
    static constexpr int maxColumns = 256;

    // The name is cleaned as spreadsheet programs require.
    explicit XlsWriter(const QString& sheetName);

    // A text cell, centred; a title is bold. Over-long text is cut with "…".
    void text(int row, int column, const QString& value, bool title);
    void text(int row, int column, const QString& value, CellStyle style, bool bold);
    void number(int row, int column, double value, CellStyle style, bool bold);
    void setColumnWidth(int column, double characters);
    // The finished file.
    QByteArray compoundFile() const;

private:
    QByteArray workbookStream() const;
    QByteArray globals(quint32 sheetOffset) const;
    void note(int row, int column);
    void addText(int row, int column, const QString& value, quint16 format);

    QString sheetName_;
    QByteArray cells_;
    QStringList strings_;
    QHash<QString, quint32> stringIndex_;
    quint32 stringUses_ = 0;
    int rows_ = 0;
    int columns_ = 0;
    std::array<quint16, maxColumns> widths_{}; // in 1/256 of a character; 0: the default width
};

} // namespace output
