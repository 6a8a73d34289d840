#pragma once

#include "output/SheetCell.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string_view>

class QIODevice;

namespace output {

class BackgroundDeflate;

// An Office Open XML workbook with one sheet, written row by row: the sheet's XML is deflated (fast level) on a
// second thread into a temporary file as it is made, so a million rows need neither much memory nor a slow
// close. Texts go into the shared string table (up to a limit, then inline), with the
// characters XML forbids escaped as _xHHHH_, the way spreadsheet programs write them. Throws ExportError.
class XlsxWriter {
public:
    // `columnWidths` in character widths of a digit; the first row stays in view while the sheet scrolls.
    XlsxWriter(const QString& sheetName, const QList<double>& columnWidths);
    ~XlsxWriter();

    void beginRow();
    void text(int column, const QString& value, CellStyle style, bool bold);
    void number(int column, double value, CellStyle style, bool bold);
    void integer(int column, qint64 value, CellStyle style, bool bold);
    // An exact amount given in ten-thousandths.
    void decimal(int column, qint64 tenThousandths, CellStyle style, bool bold);
    void endRow();
    // Packs the workbook and writes it to `out`.
    void finish(QIODevice& out);

    // Appends the text with XML's special and forbidden characters escaped (cells, shared strings, sheet name).
    static void appendEscaped(QByteArray& out, QStringView text);

private:
    void cellStart(int column, CellStyle style, bool bold);
    void flush();
    void writeNumber(int column, std::string_view value, CellStyle style, bool bold);
    QByteArray sharedStringsPart() const;

    static constexpr qsizetype maxSharedStrings = 200000;

    QString sheetName_;
    QList<QByteArray> columnNames_;
    QTemporaryDir folder_;
    std::unique_ptr<BackgroundDeflate> sheet_;
    QByteArray buffer_;
    QByteArray rowReference_;
    qint64 row_ = 0;
    int lastColumn_ = -1;
    QList<QString> shared_;
    QHash<QString, int> sharedIndex_;
    qint64 sharedUses_ = 0;
};

} // namespace output
