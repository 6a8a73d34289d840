/*
 * Reads exported files back into rows of cells so tests can compare them with what was exported.
 * Delimited text, HTML and RTF are parsed with plain string scanning and regular expressions,
 * after checking for a UTF-8 byte-order mark or an RTF header. .xls files are read either through
 * FreeXL or, for layout, by walking the compound file's allocation table to the Workbook stream
 * and decoding its records. .xlsx files are unzipped with libzip and their XML parts read with
 * QXmlStreamReader. Problems are reported as gtest failures, and reading goes on with whatever was
 * read, so a broken file gives empty or partial cells rather than a crash.
 */
#include "ExportFileReaders.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QXmlStreamReader>
#include <QtEndian>
#include <cstring>
#include <freexl.h>
#include <gtest/gtest.h>
#include <zip.h>

namespace testing_support {

namespace {

QByteArray contents(const QString& fileName) {
    QFile file(fileName);
    // A file that cannot be opened records a failure and yields an empty array, which later checks
    // then reject.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

QString utf8WithMark(const QString& fileName) {
    const QByteArray bytes = contents(fileName);
    // The first three bytes are dropped whether or not they are the mark; the expectation alone
    // reports a file without one.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark in " << fileName.toStdString();
    return QString::fromUtf8(bytes.mid(3));
}

} // namespace

// Every cell comes back as a QString. A quote opens a quoted field only at the start of a field;
// inside it, two quotes stand for one. Rows end only at CR LF, so a lone LF stays inside the
// field, quoted or not.
Cells readDelimited(const QString& fileName, QChar separator) {
    const QString text = utf8WithMark(fileName);
    Cells rows;
    QVariantList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (c == separator) {
            row << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            row << field;
            field.clear();
            rows << row;
            row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // A file must end with CR LF; text after the last one is reported and not returned.
    EXPECT_TRUE(row.isEmpty() && field.isEmpty()) << "last line not ended";
    return rows;
}

Cells readHtml(const QString& fileName) {
    const QString html = utf8WithMark(fileName);
    // Both patterns are non-greedy, so each match stops at the nearest closing tag;
    // DotMatchesEverything lets cells hold line breaks.
    static const QRegularExpression rowPattern(QStringLiteral("<tr>(.*?)</tr>"),
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cellPattern(QStringLiteral("<t[hd][^>]*>(.*?)</t[hd]>"),
                                                QRegularExpression::DotMatchesEverythingOption);
    Cells rows;
    for (auto r = rowPattern.globalMatch(html); r.hasNext();) {
        QVariantList row;
        const QString inner = r.next().captured(1);
        for (auto c = cellPattern.globalMatch(inner); c.hasNext();)
            row << QTextDocumentFragment::fromHtml(c.next().captured(1)).toPlainText().trimmed();
        rows << row;
    }
    return rows;
}

Cells readRtf(const QString& fileName) {
    const QString rtf = QString::fromLatin1(contents(fileName));
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1"))) << fileName.toStdString();
    static const QRegularExpression unicode(QStringLiteral(R"(\\u(-?\d+)\?)"));
    // Only centered table paragraphs count as cells; an optional \b and \b0 around the text are
    // removed along with the markup.
    static const QRegularExpression cellPattern(QStringLiteral(R"(\\pard\\intbl\\qc(?:\\b)? (.*?)(?:\\b0)?\\cell)"));
    Cells rows;
    for (const QString& line : rtf.split(QStringLiteral("\\row"))) {
        QVariantList row;
        for (auto c = cellPattern.globalMatch(line); c.hasNext();) {
            QString text = c.next().captured(1);
            QString decoded;
            qsizetype at = 0;
            for (auto u = unicode.globalMatch(text); u.hasNext();) {
                const auto m = u.next();
                decoded += text.mid(at, m.capturedStart() - at) + QChar(char16_t(m.captured(1).toShort()));
                at = m.capturedEnd();
            }
            decoded += text.mid(at);
            // The control words for line break and tab, and escaped backslashes and braces, go
            // back to their characters.
            row << decoded.replace(QStringLiteral("\\line "), QStringLiteral("\n"))
                       .replace(QStringLiteral("\\tab "), QStringLiteral("\t"))
                       .replace(QStringLiteral("\\\\"), QStringLiteral("\\"))
                       .replace(QStringLiteral("\\{"), QStringLiteral("{"))
                       .replace(QStringLiteral("\\}"), QStringLiteral("}"));
        }
        // Pieces without cells, such as the document header and the text after the last row, are
        // dropped.
        if (!row.isEmpty())
            rows << row;
    }
    return rows;
}

// Reads the first worksheet through FreeXL. Integer and floating cells both become double, text
// becomes QString, date cells become QDate from their ISO text, and any other cell type becomes an
// empty string, so every row is as wide as the sheet's dimensions.
Cells readXls(const QString& fileName) {
    const void* handle = nullptr;
    Cells rows;
    const QByteArray path = fileName.toLocal8Bit();
    if (freexl_open(path.constData(), &handle) != FREEXL_OK || !handle) {
        ADD_FAILURE() << "FreeXL cannot open " << fileName.toStdString();
        return rows;
    }
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    EXPECT_EQ(freexl_select_active_worksheet(handle, 0), FREEXL_OK);
    EXPECT_EQ(freexl_worksheet_dimensions(handle, &rowCount, &columnCount), FREEXL_OK);
    for (unsigned int r = 0; r < rowCount; ++r) {
        QVariantList row;
        for (unsigned short c = 0; c < columnCount; ++c) {
            FreeXL_CellValue cell;
            EXPECT_EQ(freexl_get_cell_value(handle, r, c, &cell), FREEXL_OK);
            switch (cell.type) {
            case FREEXL_CELL_INT:
                row << double(cell.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                row << cell.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                row << QString::fromUtf8(cell.value.text_value);
                break;
            case FREEXL_CELL_DATE:
                row << QDate::fromString(QString::fromUtf8(cell.value.text_value), Qt::ISODate);
                break;
            default:
                row << QString();
            }
        }
        rows << row;
    }
    freexl_close(handle);
    return rows;
}

namespace {

// A missing entry yields an empty array; otherwise the whole entry, stat.size bytes, is copied
// out.
QByteArray zipEntry(zip_t* archive, const char* name) {
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) != 0)
        return {};
    zip_file_t* file = zip_fopen(archive, name, 0);
    QByteArray data(qsizetype(stat.size), '\0');
    EXPECT_EQ(zip_fread(file, data.data(), stat.size), zip_int64_t(stat.size));
    zip_fclose(file);
    return data;
}

// Turns the letters of a cell reference into a 0-based column: "B3" gives 2 - 1 = 1, and "AA7"
// gives 26 * 1 + 1 - 1 = 26. Only upper-case letters are handled, and reading stops at the first
// digit.
int columnOfReference(const QString& reference) {
    int column = 0;
    for (const QChar c : reference) {
        if (!c.isLetter())
            break;
        column = column * 26 + (c.unicode() - 'A' + 1);
    }
    return column - 1;
}

} // namespace

namespace {

// Spreadsheet programs write characters that XML cannot hold as _xHHHH_.
QString unescaped(const QString& text) {
    // The four hex digits give one UTF-16 code unit; text between matches is copied as it is.
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype at = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        out += text.mid(at, match.capturedStart() - at) + QChar(char16_t(match.captured(1).toUShort(nullptr, 16)));
        at = match.capturedEnd();
    }
    return out + text.mid(at);
}

// Any 'y' or 'd' counts as a date: "m/d/yy" does, "0.00" and "@" do not, and neither does a
// "#<id>" placeholder.
bool isDateFormat(const QString& format) {
    return format.contains(u'y') || format.contains(u'd');
}

// Only the ids listed here have a real format text. Any other id becomes "#<id>", which keeps
// formats with different ids apart without matching a date.
QString builtInFormat(int id) {
    switch (id) {
    case 0:
        return {};
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 14:
        return QStringLiteral("m/d/yy");
    case 49:
        return QStringLiteral("@");
    default:
        return QStringLiteral("#%1").arg(id);
    }
}

} // namespace

// Reads the first worksheet's values, formats, column widths and the workbook's first sheet name.
// Shared strings and styles are found through the workbook's relationships, but the sheet itself
// is always read from xl/worksheets/sheet1.xml.
SheetLayout readXlsxLayout(const QString& fileName) {
    SheetLayout layout;
    int error = 0;
    zip_t* archive = zip_open(fileName.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!archive) {
        ADD_FAILURE() << "not a zip file: " << fileName.toStdString();
        return layout;
    }
    // The workbook's parts are found through its relationships, as spreadsheet programs find them.
    QByteArray sharedPart;
    QByteArray stylesPart;
    QXmlStreamReader relations(zipEntry(archive, "xl/_rels/workbook.xml.rels"));
    while (!relations.atEnd()) {
        if (relations.readNext() != QXmlStreamReader::StartElement || relations.name() != u"Relationship")
            continue;
        const auto type = relations.attributes().value(QStringLiteral("Type"));
        // Targets are taken as relative to xl/, so "styles.xml" becomes "xl/styles.xml".
        const QByteArray target = "xl/" + relations.attributes().value(QStringLiteral("Target")).toUtf8();
        if (type.endsWith(u"/sharedStrings"))
            sharedPart = target;
        else if (type.endsWith(u"/styles"))
            stylesPart = target;
    }
    const QByteArray types = zipEntry(archive, "[Content_Types].xml");
    for (const QByteArray& part : {sharedPart, stylesPart})
        EXPECT_TRUE(part.isEmpty() || types.contains("PartName=\"/" + part + '"')) << part.toStdString();
    QStringList shared;
    QXmlStreamReader strings(sharedPart.isEmpty() ? QByteArray() : zipEntry(archive, sharedPart.constData()));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"t")
            shared << unescaped(strings.readElementText());
    QXmlStreamReader workbook(zipEntry(archive, "xl/workbook.xml"));
    // Only the first <sheet> entry's name is kept; later sheets leave it unchanged.
    while (!workbook.atEnd())
        if (workbook.readNext() == QXmlStreamReader::StartElement && workbook.name() == u"sheet" &&
            layout.sheetName.isEmpty())
            layout.sheetName = workbook.attributes().value(QStringLiteral("name")).toString();
    EXPECT_FALSE(workbook.hasError()) << workbook.errorString().toStdString();

    // Cell formats: number format and boldness of each cellXfs entry.
    QHash<int, QString> numberFormats;
    QList<bool> boldFonts;
    QList<CellFormat> cellFormats;
    QXmlStreamReader styles(stylesPart.isEmpty() ? QByteArray() : zipEntry(archive, stylesPart.constData()));
    bool inCellXfs = false;
    bool inFonts = false;
    while (!styles.atEnd()) {
        styles.readNext();
        // The end tags are checked before the start-element filter, because that filter skips end
        // elements.
        if (styles.isEndElement() && styles.name() == u"cellXfs")
            inCellXfs = false;
        if (styles.isEndElement() && styles.name() == u"fonts")
            inFonts = false;
        if (!styles.isStartElement())
            continue;
        const auto attributes = styles.attributes();
        if (styles.name() == u"numFmt")
            numberFormats.insert(attributes.value(QStringLiteral("numFmtId")).toInt(),
                                 attributes.value(QStringLiteral("formatCode")).toString());
        else if (styles.name() == u"fonts")
            inFonts = true;
        else if (styles.name() == u"cellXfs")
            inCellXfs = true;
        else if (inFonts && styles.name() == u"font")
            boldFonts << false;
        else if (inFonts && styles.name() == u"b")
            boldFonts.last() = true;
        else if (inCellXfs && styles.name() == u"xf") {
            const int id = attributes.value(QStringLiteral("numFmtId")).toInt();
            // A custom numFmt with the same id takes the place of the built-in text; a fontId with
            // no font gives not bold.
            cellFormats << CellFormat{boldFonts.value(attributes.value(QStringLiteral("fontId")).toInt()),
                                      numberFormats.value(id, builtInFormat(id))};
        }
    }
    EXPECT_FALSE(styles.hasError()) << styles.errorString().toStdString();

    QXmlStreamReader sheet(zipEntry(archive, "xl/worksheets/sheet1.xml"));
    // Every part needed has already been copied into a byte array, so the archive can be closed
    // before the sheet is parsed.
    zip_close(archive);
    QString type;
    CellFormat format;
    int column = 0;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement())
            continue;
        const auto attributes = sheet.attributes();
        if (sheet.name() == u"col") {
            const int first = attributes.value(QStringLiteral("min")).toInt();
            const int last = attributes.value(QStringLiteral("max")).toInt();
            // <col> min and max are 1-based and may cover a range; the width list grows to max,
            // and columns no element covers keep 0.
            while (layout.columnWidths.size() < last)
                layout.columnWidths << 0.0;
            for (int c = first; c <= last; ++c)
                layout.columnWidths[c - 1] = attributes.value(QStringLiteral("width")).toDouble();
        } else if (sheet.name() == u"row") {
            // Each <row> starts an empty row; cells are then appended to the last row, so row
            // numbers in the file are not used.
            layout.cells << QVariantList();
            layout.formats << QList<CellFormat>();
        } else if (sheet.name() == u"c") {
            type = attributes.value(QStringLiteral("t")).toString();
            // A cell without a reference is the one after the last.
            const QString reference = attributes.value(QStringLiteral("r")).toString();
            column = reference.isEmpty() ? int(layout.cells.last().size()) : columnOfReference(reference);
            // A missing or unknown style index gives the default CellFormat.
            format = cellFormats.value(attributes.value(QStringLiteral("s")).toInt());
        } else if (sheet.name() == u"v" || sheet.name() == u"t") {
            const QString text = sheet.readElementText();
            QVariant value = type == u"s" ? QVariant(shared.value(text.toInt())) : QVariant(unescaped(text));
            // An untyped or "n" cell is a number, or a date when its format is a date format:
            // serial 1 is 1899-12-31, and any fraction of a day is dropped by toLongLong.
            if (type.isEmpty() || type == u"n")
                value = isDateFormat(format.numberFormat) ? QVariant(QDate(1899, 12, 30).addDays(text.toLongLong()))
                                                          : QVariant(text.toDouble());
            // Columns skipped before this cell are filled with empty strings and default formats,
            // so the value lands at its reference's column.
            while (layout.cells.last().size() < column) {
                layout.cells.last() << QString();
                layout.formats.last() << CellFormat{};
            }
            layout.cells.last() << value;
            layout.formats.last() << format;
        }
    }
    EXPECT_FALSE(sheet.hasError()) << sheet.errorString().toStdString();
    return layout;
}

Cells readXlsx(const QString& fileName) {
    return readXlsxLayout(fileName).cells;
}

namespace {

quint16 u16(const QByteArray& data, qsizetype at) {
    // Reads past the end give 0, so a truncated header or record reads as zeros instead of running
    // off the buffer.
    return at + 2 <= data.size() ? qFromLittleEndian<quint16>(data.constData() + at) : 0;
}
quint32 u32(const QByteArray& data, qsizetype at) {
    return at + 4 <= data.size() ? qFromLittleEndian<quint32>(data.constData() + at) : 0;
}

// The "Workbook" stream of an OLE compound file, by its allocation table.
QByteArray workbookStream(const QByteArray& file) {
    // The shift gives the sector size: 9 gives 512 bytes.
    const int sectorSize = 1 << u16(file, 0x1E);
    // Sector n starts one sector in, after the header block: with 512-byte sectors, sector 0
    // begins at byte 512.
    auto sector = [&](quint32 index) { return file.mid(qsizetype(index + 1) * sectorSize, sectorSize); };
    QList<quint32> fatSectors;
    // The header holds up to 109 locations of allocation-table sectors; entries at or above
    // 0xFFFFFFFA are treated as markers, not sector numbers.
    for (int i = 0; i < 109; ++i)
        if (const quint32 s = u32(file, 0x4C + 4 * i); s < 0xFFFFFFFA)
            fatSectors << s;
    // Further locations come in a chain of extra sectors; the last four bytes of each link to the
    // next, and n, read from the header, caps how many are followed.
    for (quint32 d = u32(file, 0x44), n = u32(file, 0x48); n > 0 && d < 0xFFFFFFFA; --n) {
        const QByteArray list = sector(d);
        for (int i = 0; i < sectorSize / 4 - 1; ++i)
            if (const quint32 s = u32(list, 4 * i); s < 0xFFFFFFFA)
                fatSectors << s;
        d = u32(list, sectorSize - 4);
    }
    QByteArray fat;
    for (const quint32 s : fatSectors)
        fat += sector(s);
    auto chain = [&](quint32 start) {
        QByteArray data;
        // Each table entry names the next sector of a chain; the size check stops a chain that
        // loops instead of letting it grow without end.
        for (quint32 s = start; s < 0xFFFFFFFA && data.size() < file.size(); s = u32(fat, 4 * qsizetype(s)))
            data += sector(s);
        return data;
    };
    const QByteArray directory = chain(u32(file, 0x30));
    for (qsizetype at = 0; at + 128 <= directory.size(); at += 128) {
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(directory.constData() + at),
                                                std::max(0, u16(directory, at + 64) / 2 - 1));
        if (name == u"Workbook")
            return chain(u32(directory, at + 116)).left(u32(directory, at + 120));
    }
    ADD_FAILURE() << "no Workbook stream";
    return {};
}

} // namespace

// Decodes the Workbook stream's records in order. Fonts, formats and XF records build the cell
// formats before any cell uses them, and cells are placed by the row and column each record names,
// so the rows can have gaps.
SheetLayout readXlsLayout(const QString& fileName) {
    SheetLayout layout;
    const QByteArray stream = workbookStream(contents(fileName));
    QList<bool> boldFonts;
    QHash<int, QString> numberFormats;
    QList<CellFormat> cellFormats;
    QStringList strings;
    // The string table, with the records that continue it.
    QList<QByteArray> table;
    // Pads rows and columns with empty strings and default formats up to the target, then writes
    // the cell; a value whose XF has a date format becomes a date counted from 1899-12-30, with
    // any fraction of a day dropped.
    auto place = [&](int row, int column, const QVariant& value, quint16 xf) {
        while (layout.cells.size() <= row) {
            layout.cells << QVariantList();
            layout.formats << QList<CellFormat>();
        }
        while (layout.cells[row].size() <= column) {
            layout.cells[row] << QString();
            layout.formats[row] << CellFormat{};
        }
        const CellFormat format = cellFormats.value(xf);
        layout.cells[row][column] =
            isDateFormat(format.numberFormat) ? QVariant(QDate(1899, 12, 30).addDays(qint64(value.toDouble()))) : value;
        layout.formats[row][column] = format;
    };
    // The table starts with a string count at byte 4 and strings from byte 8. Each string has a
    // 2-byte character count and a flags byte whose bit 0 marks 2-byte characters, so length 3
    // with flags 0 reads 3 bytes.
    auto decodeStrings = [&] {
        qsizetype record = 0;
        qsizetype at = 8;
        const quint32 count = u32(table.value(0), 4);
        for (quint32 i = 0; i < count && record < table.size(); ++i) {
            // A string that starts exactly at a record's end begins in the next record, at offset
            // 0 with its own header.
            if (at >= table[record].size()) {
                ++record;
                at = 0;
            }
            const quint16 length = u16(table[record], at);
            quint8 flags = quint8(table[record][at + 2]);
            at += 3;
            QString text;
            while (text.size() < length) {
                if (at >= table[record].size()) {
                    // A string goes on in the next record, which repeats its flags byte.
                    if (++record >= table.size() || table[record].isEmpty())
                        break;
                    flags = quint8(table[record][0]);
                    at = 1;
                }
                if (flags & 1) {
                    text += QChar(char16_t(u16(table[record], at)));
                    at += 2;
                } else {
                    text += QChar(char16_t(quint8(table[record][at])));
                    at += 1;
                }
            }
            strings << text;
        }
    };
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = u16(stream, at);
        const quint16 size = u16(stream, at + 2);
        const QByteArray body = stream.mid(at + 4, size);
        at += 4 + size;
        switch (type) {
        case 0x0031: // FONT; the format has no font 4
            // Before the fifth font is added, a placeholder fills index 4, so XF font indexes from
            // 5 on line up.
            if (boldFonts.size() == 4)
                boldFonts << false;
            // A weight of 700 or more counts as bold.
            boldFonts << (u16(body, 6) >= 700);
            break;
        case 0x041E: // FORMAT
            numberFormats.insert(
                u16(body, 0),
                QString::fromUtf16(reinterpret_cast<const char16_t*>(body.constData() + 5), u16(body, 2)));
            break;
        case 0x00E0: { // XF
            const int id = u16(body, 2);
            // Byte 0 is the font index and byte 2 the format id; XF records are numbered in the
            // order they appear.
            cellFormats << CellFormat{boldFonts.value(u16(body, 0)), numberFormats.value(id, builtInFormat(id))};
            break;
        }
        case 0x0085: // BOUNDSHEET
            // Each BOUNDSHEET overwrites the name, so the last sheet listed wins; the character
            // count is at byte 6 and the UTF-16 text starts at byte 8.
            layout.sheetName =
                QString::fromUtf16(reinterpret_cast<const char16_t*>(body.constData() + 8), quint8(body[6]));
            break;
        case 0x00FC: // SST
            table = {body};
            break;
        case 0x003C: // CONTINUE
            // CONTINUE records are collected only while the table is undecoded, which ties them to
            // the SST before the first LABELSST.
            if (!table.isEmpty() && strings.isEmpty())
                table << body;
            break;
        case 0x007D: // COLINFO
            for (int c = u16(body, 0); c <= u16(body, 2); ++c) {
                while (layout.columnWidths.size() <= c)
                    layout.columnWidths << 0.0;
                // Widths are stored in 1/256 of a character: 2560 gives 10.0.
                layout.columnWidths[c] = u16(body, 4) / 256.0;
            }
            break;
        case 0x00FD: // LABELSST
            if (strings.isEmpty())
                decodeStrings();
            // Row, column and XF index come first, and the string index is at byte 6; an index
            // past the table gives an empty string.
            place(u16(body, 0), u16(body, 2), strings.value(qsizetype(u32(body, 6))), u16(body, 4));
            break;
        case 0x0203: { // NUMBER
            double number = 0;
            // The 8-byte little-endian value after row, column and XF is copied bit for bit into a
            // double.
            const quint64 bits = qFromLittleEndian<quint64>(body.constData() + 6);
            std::memcpy(&number, &bits, sizeof number);
            place(u16(body, 0), u16(body, 2), number, u16(body, 4));
            break;
        }
        default:
            break;
        }
    }
    return layout;
}

// Numbers use up to 15 significant digits: 13812345678 gives "13812345678" and 0.1 gives "0.1".
QList<QStringList> asText(const Cells& cells) {
    QList<QStringList> rows;
    for (const QVariantList& row : cells) {
        QStringList texts;
        for (const QVariant& cell : row)
            texts << (cell.typeId() == QMetaType::Double  ? QString::number(cell.toDouble(), 'g', 15)
                      : cell.typeId() == QMetaType::QDate ? cell.toDate().toString(Qt::ISODate)
                                                          : cell.toString());
        // Spreadsheets leave trailing empty cells out.
        while (!texts.isEmpty() && texts.last().isEmpty())
            texts.removeLast();
        // With trailing empty cells removed, {"a", "", ""} becomes {"a"}, so rows from different
        // readers compare equal.
        rows << texts;
    }
    return rows;
}

} // namespace testing_support
