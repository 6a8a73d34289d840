#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace output {

// An Excel 97–2003 workbook with one sheet: BIFF8 records (Unicode texts in a shared string table, numbers as
// number cells) in an OLE compound file, as every spreadsheet program reads it.
class XlsWriter {
public:
    static constexpr int maxRows = 65536;
    static constexpr int maxColumns = 256;

    explicit XlsWriter(const QString& sheetName);

    void text(int row, int column, const QString& value, bool title);
    void number(int row, int column, double value);
    // The finished file.
    QByteArray compoundFile() const;

private:
    QByteArray workbookStream() const;
    QByteArray globals(quint32 sheetOffset) const;
    void note(int row, int column);

    QString sheetName_;
    QByteArray cells_;
    QStringList strings_;
    QHash<QString, quint32> stringIndex_;
    quint32 stringUses_ = 0;
    int rows_ = 0;
    int columns_ = 0;
};

} // namespace output
