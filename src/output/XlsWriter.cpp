/*
 * Builds a one-sheet XLS (BIFF8) workbook in memory and wraps it in a compound document file.
 * Cells go in through text and number, which note the used extent; text cells share one string
 * table, deduplicated through stringIndex_ in order of first use. compoundFile assembles the
 * workbook stream (globals, then the sheet with column widths, dimensions and the collected cell
 * records) and lays it out in 512-byte sectors with the FAT, DIFAT and directory. Column widths
 * and cells must all be set before compoundFile is called.
 */
#include "output/XlsWriter.h"

#include "output/SheetCell.h"
#include "output/TableExport.h"

#include <QtEndian>
#include <cstring>

namespace output {

namespace {

// Little-endian record building.
class Bytes {
public:
    Bytes& u8(quint8 v) {
        data.append(char(v));
        return *this;
    }
    Bytes& u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
        return *this;
    }
    Bytes& u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
        return *this;
    }
    // The double's bits are copied unchanged and written little-endian, eight bytes.
    Bytes& f64(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToLittleEndian(bits, b);
        data.append(b, 8);
        return *this;
    }
    // Writes UTF-16 code units, so a character outside the BMP takes two.
    Bytes& utf16(const QString& s) {
        for (const QChar c : s)
            u16(c.unicode());
        return *this;
    }
    QByteArray data;
};

// The largest body one record may carry; longer data goes on in CONTINUE records.
constexpr int maxRecordData = 8224;

// Each record is its type and body length, two bytes each, then the body.
QByteArray record(quint16 type, const QByteArray& body) {
    Bytes r;
    r.u16(type).u16(quint16(body.size()));
    return r.data + body;
}

enum Record : quint16 {
    Bof = 0x0809,
    Eof = 0x000A,
    Codepage = 0x0042,
    Window1 = 0x003D,
    Font = 0x0031,
    Xf = 0x00E0,
    Style = 0x0293,
    BoundSheet = 0x0085,
    Sst = 0x00FC,
    Continue = 0x003C,
    Dimensions = 0x0200,
    Window2 = 0x023E,
    Format = 0x041E,
    ColInfo = 0x007D,
    LabelSst = 0x00FD,
    Number = 0x0203,
};

// XF indices 0 to 14 are the style XFs that globals writes first; these three cell formats follow
// them.
constexpr quint16 defaultCellXf = 15;
constexpr quint16 centredXf = 16;
constexpr quint16 titleXf = 17;
// Then one cell format per style, plain and bold.
constexpr quint16 firstStyleXf = 18;
constexpr quint16 boldFont = 5;

// Plain styles come first in CellStyle order and bold ones cellStyleCount later, so globals must
// write its two loops in that same order.
quint16 styleXf(CellStyle style, bool bold) {
    return quint16(firstStyleXf + (bold ? cellStyleCount : 0) + int(style));
}

QByteArray format(quint16 index, const QString& code) {
    // The flags byte 1 marks the code as UTF-16, as utf16 writes it.
    return record(Format, Bytes().u16(index).u16(quint16(code.size())).u8(1).utf16(code).data);
}

QByteArray bof(quint16 kind) {
    return record(Bof, Bytes().u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06).data);
}

QByteArray font(bool bold) {
    Bytes b;
    const QString name = QStringLiteral("宋体");
    // Bold uses weight 700, plain 400; the name follows as UTF-16.
    b.u16(200).u16(0).u16(0x7FFF).u16(bold ? 700 : 400).u16(0).u8(0).u8(0).u8(134).u8(0);
    b.u8(quint8(name.size())).u8(1).utf16(name);
    return record(Font, b.data);
}

// style chooses between a style XF and a cell XF; numberFormat selects a built-in or an own number
// format by id.
QByteArray xf(quint16 fontIndex, bool style, quint8 alignment, quint8 usedAttributes, quint16 numberFormat = 0) {
    Bytes b;
    b.u16(fontIndex).u16(numberFormat).u16(style ? 0xFFF5 : 0x0001).u8(alignment).u8(0).u8(0).u8(usedAttributes);
    b.u32(0).u32(0).u16(0x20C0);
    return record(Xf, b.data);
}

// The shared string table, split into CONTINUE records where it outgrows one record; a string's characters
// never split inside a character, and a continued string repeats its flags byte.
QByteArray sharedStrings(const QStringList& strings, quint32 uses) {
    // Starts with the total number of text cells and the number of distinct strings.
    QByteArray out;
    Bytes current;
    current.u32(uses).u32(quint32(strings.size()));
    quint16 type = Sst;
    auto flush = [&] {
        out += record(type, current.data);
        current = Bytes();
        type = Continue;
    };
    for (const QString& s : strings) {
        // Five bytes is a string's length, its flags byte and one character; a string that would
        // not fit them starts a new record.
        if (current.data.size() + 5 > maxRecordData)
            flush();
        current.u16(quint16(s.size())).u8(1);
        for (const QChar c : s) {
            if (current.data.size() + 2 > maxRecordData) {
                flush();
                // The continued part of a string begins with its flags byte again.
                current.u8(1);
            }
            current.u16(c.unicode());
        }
    }
    // The last record is always flushed, so an empty table still yields an SST holding just its
    // two counts.
    flush();
    return out;
}

// Compound file constants (512-byte sectors, version 3).
constexpr int sectorSize = 512;
constexpr quint32 freeSector = 0xFFFFFFFF;
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 fatSector = 0xFFFFFFFD;
constexpr quint32 difatSector = 0xFFFFFFFC;
constexpr quint32 noStream = 0xFFFFFFFF;
constexpr int headerDifatEntries = 109;
constexpr int entriesPerSector = sectorSize / 4;
// Streams below this size would belong in the mini stream; the workbook is padded to it instead.
constexpr int miniStreamCutoff = 4096;

// Each entry is 128 bytes: a 64-byte name field, the name length in bytes including the terminator
// ("Workbook" gives 18), type, no siblings, the given child, then start sector and size.
QByteArray directoryEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
    Bytes b;
    b.utf16(name);
    b.data.append(64 - b.data.size(), '\0');
    b.u16(name.isEmpty() ? 0 : quint16((name.size() + 1) * 2)).u8(type).u8(name.isEmpty() ? 0 : 1);
    b.u32(noStream).u32(noStream).u32(child);
    b.data.append(16 + 4 + 8 + 8, '\0'); // class id, state bits, creation and modification times
    b.u32(start).u32(size).u32(0);
    return b.data;
}

} // namespace

XlsWriter::XlsWriter(const QString& sheetName)
    : sheetName_(cleanSheetName(sheetName)) {}

// Stored in 1/256 of a character, clamped to 1 to 255 characters: 12 becomes 3072. Columns outside
// the sheet are ignored.
void XlsWriter::setColumnWidth(int column, double characters) {
    if (column < 0 || column >= maxColumns)
        return;
    widths_[column] = quint16(std::clamp(characters, 1.0, 255.0) * 256);
}

// Throws for a cell beyond the format's limits; otherwise widens rows_ and columns_, which are one
// past the last used row and column.
void XlsWriter::note(int row, int column) {
    if (row < 0 || row >= maxRows || column < 0 || column >= maxColumns)
        throw ExportError(QStringLiteral("EXCEL表格最多%1行%2列").arg(maxRows).arg(maxColumns));
    rows_ = std::max(rows_, row + 1);
    columns_ = std::max(columns_, column + 1);
}

void XlsWriter::text(int row, int column, const QString& value, bool title) {
    addText(row, column, value, title ? titleXf : centredXf);
}

void XlsWriter::text(int row, int column, const QString& value, CellStyle style, bool bold) {
    addText(row, column, value, styleXf(style, bold));
}

void XlsWriter::number(int row, int column, double value, CellStyle style, bool bold) {
    note(row, column);
    cells_ += record(Number, Bytes().u16(quint16(row)).u16(quint16(column)).u16(styleXf(style, bold)).f64(value).data);
}

// A repeated string reuses its first index; stringUses_ counts every text cell, repeats included.
void XlsWriter::addText(int row, int column, const QString& value, quint16 format) {
    note(row, column);
    const QString cell = fitCellText(value);
    auto found = stringIndex_.constFind(cell);
    if (found == stringIndex_.cend()) {
        found = stringIndex_.insert(cell, quint32(strings_.size()));
        strings_ << cell;
    }
    ++stringUses_;
    cells_ += record(LabelSst, Bytes().u16(quint16(row)).u16(quint16(column)).u16(format).u32(*found).data);
}

QByteArray XlsWriter::globals(quint32 sheetOffset) const {
    // Records go in a fixed order: workbook start, code page, window, fonts, own number formats,
    // XFs, style, the sheet's entry with its stream offset, shared strings, end.
    QByteArray g = bof(0x0005);
    g += record(Codepage, Bytes().u16(1200).data);
    g += record(Window1,
                Bytes().u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258).data);
    // Four plain fonts (index 4 does not exist in the format), then the bold one as index 5.
    for (int i = 0; i < 4; ++i)
        g += font(false);
    g += font(true);
    for (const NumberFormat& own : ownNumberFormats)
        g += format(quint16(own.id), QString::fromLatin1(own.code));
    // Fifteen style XFs, then the cell XFs 15, 16 and 17 named above, then one per style plain and
    // one per style bold starting at 18.
    for (int i = 0; i < 15; ++i)
        g += xf(0, true, 0x20, 0xF4);
    g += xf(0, false, 0x20, 0x00);
    g += xf(0, false, 0x22, 0x10);
    g += xf(boldFont, false, 0x22, 0x18);
    for (int bold = 0; bold < 2; ++bold) {
        for (int s = 0; s < cellStyleCount; ++s)
            g += xf(bold ? boldFont : 0, false, 0x22, bold ? 0x1C : 0x14, quint16(numberFormatId(CellStyle(s))));
    }
    g += record(Style, Bytes().u16(0x8000).u8(0).u8(0xFF).data);
    g += record(BoundSheet,
                Bytes().u32(sheetOffset).u8(0).u8(0).u8(quint8(sheetName_.size())).u8(1).utf16(sheetName_).data);
    g += sharedStrings(strings_, stringUses_);
    g += record(Eof, {});
    return g;
}

QByteArray XlsWriter::workbookStream() const {
    // The sheet's position goes into the globals, whose size does not depend on that number.
    const quint32 sheetOffset = quint32(globals(0).size());
    QByteArray stream = globals(sheetOffset);
    stream += bof(0x0010);
    // Only columns given a width get a COLINFO record; the rest keep the default.
    for (int c = 0; c < maxColumns; ++c) {
        if (widths_[c] != 0)
            stream += record(
                ColInfo,
                Bytes().u16(quint16(c)).u16(quint16(c)).u16(widths_[c]).u16(defaultCellXf).u16(0x0002).u16(0).data);
    }
    stream += record(Dimensions, Bytes().u32(0).u32(quint32(rows_)).u16(0).u16(quint16(columns_)).u16(0).data);
    stream += cells_;
    stream += record(Window2, Bytes().u16(0x06B6).u16(0).u16(0).u32(0x40).u16(0).u16(0).u32(0).data);
    stream += record(Eof, {});
    return stream;
}

QByteArray XlsWriter::compoundFile() const {
    QByteArray stream = workbookStream();
    // The stream is padded up to the mini stream cutoff and then to whole sectors; the directory
    // keeps the padded size.
    const auto streamSize = quint32(std::max<qsizetype>(stream.size(), miniStreamCutoff));
    stream.append(qsizetype(streamSize) - stream.size(), '\0');
    stream.append((sectorSize - stream.size() % sectorSize) % sectorSize, '\0');
    const quint32 streamSectors = quint32(stream.size() / sectorSize);

    // Sectors: the workbook, one directory sector, the FAT, the DIFAT sectors beyond the header's 109 entries.
    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    // The FAT must also map its own sectors and the DIFAT's, so the counts are recomputed until
    // they stop changing. With 8 stream sectors: 8 + 1 + 1 = 10 sectors fit one FAT sector and no
    // DIFAT, settled on the first pass.
    for (;;) {
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        const quint32 neededFat = (total + entriesPerSector - 1) / entriesPerSector;
        const quint32 neededDifat =
            neededFat > headerDifatEntries
                ? (neededFat - headerDifatEntries + entriesPerSector - 2) / (entriesPerSector - 1)
                : 0;
        if (neededFat == fatSectors && neededDifat == difatSectors)
            break;
        fatSectors = neededFat;
        difatSectors = neededDifat;
    }
    // Sector order: workbook stream from sector 0, then the directory, the FAT, the DIFAT.
    const quint32 directorySector = streamSectors;
    const quint32 firstFat = directorySector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    // The stream's sectors chain one to the next, the directory is a one-sector chain, FAT and
    // DIFAT sectors are marked as such, and the rest of the last FAT sector is free.
    Bytes fat;
    for (quint32 s = 0; s < streamSectors; ++s)
        fat.u32(s + 1 == streamSectors ? endOfChain : s + 1);
    fat.u32(endOfChain);
    for (quint32 s = 0; s < fatSectors; ++s)
        fat.u32(fatSector);
    for (quint32 s = 0; s < difatSectors; ++s)
        fat.u32(difatSector);
    while (fat.data.size() < qsizetype(fatSectors) * sectorSize)
        fat.u32(freeSector);

    Bytes header;
    // The header fills exactly one 512-byte sector, so sector 0 starts right after it.
    header.data.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.data.append(16, '\0');
    header.u16(0x003E).u16(0x0003).u16(0xFFFE).u16(9).u16(6);
    header.data.append(6, '\0');
    header.u32(0).u32(fatSectors).u32(directorySector).u32(0).u32(miniStreamCutoff);
    header.u32(endOfChain).u32(0).u32(difatSectors ? firstDifat : endOfChain).u32(difatSectors);
    // The header lists the first 109 FAT sectors; further ones go to the DIFAT sectors.
    for (quint32 i = 0; i < headerDifatEntries; ++i)
        header.u32(i < fatSectors ? firstFat + i : freeSector);

    Bytes difat;
    // Each DIFAT sector holds 127 FAT sector numbers and, last, the next DIFAT sector or the end
    // of the chain.
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 i = 0; i < entriesPerSector - 1; ++i) {
            const quint32 fatIndex = headerDifatEntries + d * (entriesPerSector - 1) + i;
            difat.u32(fatIndex < fatSectors ? firstFat + fatIndex : freeSector);
        }
        difat.u32(d + 1 < difatSectors ? firstDifat + d + 1 : endOfChain);
    }

    // The root's child is entry 1, the workbook; two empty entries fill the directory sector to
    // four entries of 128 bytes.
    QByteArray directory = directoryEntry(QStringLiteral("Root Entry"), 5, 1, endOfChain, 0);
    directory += directoryEntry(QStringLiteral("Workbook"), 2, noStream, 0, streamSize);
    directory += directoryEntry({}, 0, noStream, 0, 0);
    directory += directoryEntry({}, 0, noStream, 0, 0);

    return header.data + stream + directory + fat.data + difat.data;
}

} // namespace output
