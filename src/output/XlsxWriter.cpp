/*
 * Builds a one-sheet .xlsx package while the rows are still being produced. The constructor opens
 * the worksheet XML with a frozen first row and optional column widths. beginRow, the cell methods
 * and endRow append markup to an in-memory buffer, and endRow hands that buffer to a
 * BackgroundDeflate thread once it passes about 1 MiB. Texts are kept once in a shared table while
 * it has room, so a cell holds only their index. finish closes the sheet XML, deflates the small
 * fixed parts in memory and writes them with the streamed sheet as one zip, so it is called once,
 * after the last row.
 */
#include "output/XlsxWriter.h"

#include "output/TableExport.h"
#include "output/ZipPackage.h"

#include <charconv>
#include <memory>
#include <utility>

namespace output {

namespace {

// Buffer size (1 MiB) at which endRow passes the XML on; the extra 4096 bytes reserved with it let
// most rows that cross the mark fit without the buffer growing.
constexpr qsizetype flushSize = 1 << 20;

// Bijective base 26 on the 1-based column: column 0 gives c=1, so "A"; column 25 gives "Z"; column
// 26 gives c=27, which is 'A' and then c=1, another 'A', so "AA"; column 701 gives "ZZ".
QByteArray columnName(int column) {
    QByteArray name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(char('A' + (c - 1) % 26));
    return name;
}

// Cell formats: the default, then each style plain and bold.
int styleIndex(CellStyle style, bool bold) {
    // Format 0 is the workbook default, the plain styles come next and the bold ones after them,
    // the same order stylesPart writes. If cellStyleCount were 3, bold style 2 would get 1 + 3 + 2
    // = 6.
    return 1 + (bold ? cellStyleCount : 0) + int(style);
}

// Font 0 is regular and font 1 the same font in bold, so the loop's bold counter below serves
// directly as fontId; every cell format centres its text and takes its number format from
// numberFormatId.
QByteArray stylesPart() {
    QByteArray xml =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
    xml += "<numFmts count=\"" + QByteArray::number(qsizetype(std::size(ownNumberFormats))) + "\">";
    for (const NumberFormat& format : ownNumberFormats)
        xml += "<numFmt numFmtId=\"" + QByteArray::number(format.id) + "\" formatCode=\"" + format.code + "\"/>";
    xml +=
        R"(</numFmts><fonts count="2"><font><sz val="11"/><name val="宋体"/><family val="3"/><charset val="134"/></font>)"
        R"(<font><b/><sz val="11"/><name val="宋体"/><family val="3"/><charset val="134"/></font></fonts>)"
        R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
        R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
        R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
        R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)";
    // The count has to match the formats written: one default plus each style twice, plain and
    // bold.
    xml += "<cellXfs count=\"" + QByteArray::number(1 + 2 * cellStyleCount) + "\">";
    xml += R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)";
    for (int bold = 0; bold < 2; ++bold) {
        for (int s = 0; s < cellStyleCount; ++s) {
            xml += "<xf numFmtId=\"" + QByteArray::number(numberFormatId(CellStyle(s))) + "\" fontId=\"" +
                   QByteArray::number(bold) +
                   "\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\" applyFont=\"1\" "
                   "applyAlignment=\"1\"><alignment horizontal=\"center\"/></xf>";
        }
    }
    xml += R"(</cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
           R"(</styleSheet>)";
    return xml;
}

QByteArray workbookPart(const QString& sheetName) {
    QByteArray name;
    XlsxWriter::appendEscaped(name, sheetName);
    // Attribute values keep quotes escaped as well.
    name.replace("\"", "&quot;");
    // rId1 here must name the worksheet relation in workbookRelations.
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
           R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
           R"(<bookViews><workbookView/></bookViews><sheets><sheet name=")" +
           name + R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)";
}

// Declares every part finish writes; the two Default entries cover the relation files and any
// other .xml part by extension.
const char* const contentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
    R"(</Types>)";

// Package root: points readers at xl/workbook.xml.
const char* const packageRelations =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

// Ties the workbook to its sheet, styles and shared strings; the ids rId1 to rId3 are the ones
// workbookPart and the parts list rely on.
const char* const workbookRelations =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(</Relationships>)";

// Used by appendEscaped to spot text that already has the _xHHHH_ shape.
bool isHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Encodes one code point in 1 to 4 UTF-8 bytes: U+00E9 becomes C3 A9 (0xE9 >> 6 = 3, 0xE9 & 0x3F =
// 0x29), and U+1F600 becomes F0 9F 98 80.
void appendUtf8(QByteArray& out, char32_t u) {
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

// Writes the code unit as _x plus four upper-case hex digits plus _, so a carriage return becomes
// _x000D_ and an underscore _x005F_.
void appendCodeEscape(QByteArray& out, char16_t u) {
    static const char digits[] = "0123456789ABCDEF";
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += digits[(u >> shift) & 0xF];
    out += '_';
}

} // namespace

void XlsxWriter::appendEscaped(QByteArray& out, QStringView text) {
    const qsizetype size = text.size();
    // Most texts need no escape at all: they go over whole.
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x20 && u != u'&' && u != u'<' && u != u'>' && u != u'_' && !QChar::isSurrogate(u) && u < 0xFFFE;
    });
    if (plain) {
        out += text.toUtf8();
        return;
    }
    // The slow path works on UTF-16 code units and writes UTF-8 by hand, so lone surrogates can be
    // escaped instead of being lost in conversion.
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = text[i].unicode();
        // Printable ASCII other than the four special characters is copied byte for byte.
        if (u >= 0x20 && u < 0x80 && u != u'&' && u != u'<' && u != u'>' && u != u'_') {
            out += char(u);
        } else if (u == u'&') {
            out += "&amp;";
        } else if (u == u'<') {
            out += "&lt;";
        } else if (u == u'>') {
            out += "&gt;";
        } else if (u == u'_') {
            // A text that itself reads like an escape keeps its underscore escaped, so it comes back as typed.
            const bool looksEscaped = i + 6 < size && text[i + 1] == u'x' && isHex(text[i + 2]) && isHex(text[i + 3]) &&
                                      isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == u'_';
            if (looksEscaped)
                appendCodeEscape(out, u);
            else
                out += '_';
        } else if (u == u'\t' || u == u'\n') {
            // Tab and line feed are legal in XML text and are kept as they are.
            out += char(u);
        } else if (u < 0x20 || u == 0xFFFE || u == 0xFFFF) {
            // XML has no place for these (and a carriage return would read back as a line feed).
            appendCodeEscape(out, u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            // A valid pair is joined into one code point and its low half is skipped.
            appendUtf8(out, QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(u)) {
            appendCodeEscape(out, u); // half a pair has no UTF-8 form
        } else {
            // Any other character below U+FFFE that is not a surrogate.
            appendUtf8(out, u);
        }
    }
}

XlsxWriter::XlsxWriter(const QString& sheetName, const QList<double>& columnWidths)
    : sheetName_(cleanSheetName(sheetName)) {
    // The temporary folder holds the deflated sheet until finish copies it into the archive.
    if (!folder_.isValid())
        throw ExportError(QStringLiteral("无法创建临时文件夹：%1").arg(folder_.errorString()));
    sheet_ = std::make_unique<BackgroundDeflate>(folder_.filePath(QStringLiteral("sheet.deflate")));
    // Column names are precomputed for each given width, and at least for column A; cellStart adds
    // more on demand.
    for (int c = 0; c < std::max<qsizetype>(columnWidths.size(), 1); ++c)
        columnNames_ << columnName(c);
    buffer_.reserve(flushSize + 4096);
    // ySplit="1" with topLeftCell A2 freezes the first row.
    buffer_ += R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
               R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
               R"(<sheetViews><sheetView workbookViewId="0"><pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" )"
               R"(state="frozen"/><selection pane="bottomLeft"/></sheetView></sheetViews>)"
               R"(<sheetFormatPr defaultRowHeight="15"/>)";
    // Each width gets its own <col> element with a 1-based index and two decimals; with no widths
    // the <cols> element is left out entirely.
    if (!columnWidths.isEmpty()) {
        buffer_ += "<cols>";
        for (int c = 0; c < columnWidths.size(); ++c) {
            const QByteArray index = QByteArray::number(c + 1);
            buffer_ += "<col min=\"" + index + "\" max=\"" + index + "\" width=\"" +
                       QByteArray::number(columnWidths[c], 'f', 2) + "\" customWidth=\"1\"/>";
        }
        buffer_ += "</cols>";
    }
    buffer_ += "<sheetData>";
}

// Defined here, where BackgroundDeflate is complete, because a unique_ptr to an incomplete type
// cannot be destroyed in the header.
XlsxWriter::~XlsxWriter() = default;

void XlsxWriter::beginRow() {
    // Rows are numbered from 1, and the number is kept as text so each cell reference can reuse
    // it.
    ++row_;
    // Reset so that a row whose first cell is column 0 can also omit the reference.
    lastColumn_ = -1;
    rowReference_ = QByteArray::number(row_);
    buffer_ += "<row r=\"" + rowReference_ + "\">";
}

void XlsxWriter::cellStart(int column, CellStyle style, bool bold) {
    // A cell names its place only after a gap; otherwise it is the next one, which keeps the sheet small.
    if (column != lastColumn_ + 1) {
        // For example, in row 1 the columns 0, 1 and 3 are written as "<c", "<c" and "<c
        // r=\"D1\"".
        while (columnNames_.size() <= column)
            columnNames_ << columnName(int(columnNames_.size()));
        buffer_ += "<c r=\"";
        buffer_ += columnNames_[column];
        buffer_ += rowReference_;
        buffer_ += '"';
    } else {
        buffer_ += "<c";
    }
    lastColumn_ = column;
    // Built once for all writers: the s attribute for each style, plain then bold, in the same
    // order as styleIndex.
    static const QList<QByteArray> styleAttributes = [] {
        QList<QByteArray> attributes;
        for (int bold = 0; bold < 2; ++bold)
            for (int s = 0; s < cellStyleCount; ++s)
                attributes << " s=\"" + QByteArray::number(styleIndex(CellStyle(s), bold != 0)) + '"';
        return attributes;
    }();
    buffer_ += styleAttributes[(bold ? cellStyleCount : 0) + int(style)];
}

void XlsxWriter::text(int column, const QString& value, CellStyle style, bool bold) {
    cellStart(column, style, bold);
    const QString fitted = fitCellText(value);
    // Repeated texts (accounts, branches, merchants) go once into the shared table; past its limit the rest
    // are written in place, so a sheet of unique texts does not fill memory.
    auto found = sharedIndex_.constFind(fitted);
    // A text is added only while the table is below maxSharedStrings. After that, texts already in
    // it are still shared and only new ones go inline.
    if (found == sharedIndex_.cend() && sharedIndex_.size() < maxSharedStrings) {
        found = sharedIndex_.insert(fitted, int(shared_.size()));
        shared_ << fitted;
    }
    if (found != sharedIndex_.cend()) {
        // Counts every shared cell for the count attribute of the shared string table.
        ++sharedUses_;
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, *found).ptr;
        buffer_ += " t=\"s\"><v>";
        buffer_.append(digits, end - digits);
        buffer_ += "</v></c>";
        return;
    }
    // Leading or trailing white space, or a line feed or tab, needs xml:space="preserve"; without
    // it readers may strip the white space.
    const bool keepSpace = !fitted.isEmpty() && (fitted.front().isSpace() || fitted.back().isSpace() ||
                                                 fitted.contains(u'\n') || fitted.contains(u'\t'));
    buffer_ += keepSpace ? R"( t="inlineStr"><is><t xml:space="preserve">)" : R"( t="inlineStr"><is><t>)";
    appendEscaped(buffer_, fitted);
    buffer_ += "</t></is></c>";
}

void XlsxWriter::number(int column, double value, CellStyle style, bool bold) {
    char digits[32];
    // std::to_chars gives the shortest form that reads back to the same double, e.g. 0.1 as "0.1";
    // 32 bytes hold any such form.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    writeNumber(column, std::string_view(digits, std::size_t(end - digits)), style, bold);
}

void XlsxWriter::integer(int column, qint64 value, CellStyle style, bool bold) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    writeNumber(column, std::string_view(digits, std::size_t(end - digits)), style, bold);
}

void XlsxWriter::decimal(int column, qint64 tenThousandths, CellStyle style, bool bold) {
    // The exact decimal: whole part, then the fraction without trailing zeros.
    char digits[32];
    char* at = digits;
    // The magnitude is taken in unsigned arithmetic so the most negative qint64 does not overflow
    // on negation.
    quint64 magnitude = tenThousandths < 0 ? quint64(0) - quint64(tenThousandths) : quint64(tenThousandths);
    if (tenThousandths < 0)
        *at++ = '-';
    at = std::to_chars(at, digits + sizeof digits, magnitude / 10000).ptr;
    // Example: -12345 gives "-", whole part 1, fraction 2345, then digits 2, 3, 4, 5, which is
    // "-1.2345". 15000 gives fraction 5000, and the loop stops after the digit 5: "1.5".
    if (quint64 fraction = magnitude % 10000; fraction != 0) {
        *at++ = '.';
        for (quint64 unit = 1000; fraction != 0; unit /= 10) {
            *at++ = char('0' + fraction / unit);
            fraction %= unit;
        }
    }
    writeNumber(column, std::string_view(digits, std::size_t(at - digits)), style, bold);
}

void XlsxWriter::writeNumber(int column, std::string_view value, CellStyle style, bool bold) {
    cellStart(column, style, bold);
    // With no t attribute, the cell's value is read as a number.
    buffer_ += "><v>";
    buffer_.append(value.data(), qsizetype(value.size()));
    buffer_ += "</v></c>";
}

void XlsxWriter::endRow() {
    buffer_ += "</row>";
    // The size is checked only here, so every chunk handed to the deflater ends after a whole row.
    if (buffer_.size() >= flushSize)
        flush();
}

void XlsxWriter::flush() {
    // std::exchange leaves buffer_ empty and without capacity, hence the reserve again.
    sheet_->write(std::exchange(buffer_, {}));
    buffer_.reserve(flushSize + 4096);
}

QByteArray XlsxWriter::sharedStringsPart() const {
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count=")";
    // count is the number of shared cells and uniqueCount the number of entries. The entries come
    // out in the order they were added, so position i matches index i in the cells.
    xml += QByteArray::number(sharedUses_) + "\" uniqueCount=\"" + QByteArray::number(shared_.size()) + "\">";
    for (const QString& text : shared_) {
        const bool keepSpace = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace() ||
                                                   text.contains(u'\n') || text.contains(u'\t'));
        xml += keepSpace ? R"(<si><t xml:space="preserve">)" : "<si><t>";
        appendEscaped(xml, text);
        xml += "</t></si>";
    }
    return xml + "</sst>";
}

void XlsxWriter::finish(QIODevice& out) {
    // The closing tags go into the buffer so that the last flush sends the complete sheet.
    buffer_ += "</sheetData></worksheet>";
    flush();
    QList<DeflatedPart> parts;
    const std::pair<const char*, QByteArray> small[] = {
        {"[Content_Types].xml", contentTypes},
        {"_rels/.rels", packageRelations},
        {"xl/workbook.xml", workbookPart(sheetName_)},
        {"xl/_rels/workbook.xml.rels", workbookRelations},
        {"xl/styles.xml", stylesPart()},
        {"xl/sharedStrings.xml", sharedStringsPart()},
    };
    for (const auto& [name, data] : small)
        parts << deflatePart(name, data);
    // Waits for the background thread, so the sheet's CRC and sizes are final before writeZip
    // writes its headers.
    parts << sheet_->finish("xl/worksheets/sheet1.xml");
    writeZip(out, parts);
}

} // namespace output
