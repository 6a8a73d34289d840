/*
 * Builds crafted workbook files for tests. One is an .xls made with the program's own XlsWriter,
 * with one byte of its row-count record forged. The others are .xlsx archives written through
 * libzip. Their sheet part is a Generated value streamed by the generate callback as a head,
 * `fillSize` copies of one byte and a tail, so a sheet that unpacks to tens of megabytes is never
 * built in memory. writeXlsx wraps that part with fixed workbook, relationship and content-type
 * parts that name a single sheet, sheet1.
 */
#include "DamagedWorkbooks.h"

#include "output/XlsWriter.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <zip.h>

namespace damaged_workbooks {

namespace {

// The six merchant titles, written as the first row of every workbook built here.
const QStringList titles{"商家名称", "类别", "联系人", "联系电话", "地址", "备注"};

const QByteArray sheetHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                             "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const QByteArray sheetTail = "</sheetData></worksheet>";

// Builds one row of inline-string cells A, B, C and so on. Each reference is a single letter, so
// at most 26 cells come out well formed. `extra` is raw XML placed after those cells, which is how
// writeWideXlsx adds its XFD cell.
QByteArray inlineRow(int row, const QStringList& cells, const QByteArray& extra = {}) {
    QByteArray xml = "<row r=\"" + QByteArray::number(row) + "\">";
    for (int c = 0; c < cells.size(); ++c)
        xml += "<c r=\"" + QByteArray(1, char('A' + c)) + QByteArray::number(row) + "\" t=\"inlineStr\"><is><t>" +
               cells[c].toUtf8() + "</t></is></c>";
    return xml + extra + "</row>";
}

// A part whose middle is `fill` repeated, produced while the archive is written, never held whole.
struct Generated {
    QByteArray head;
    // Number of `fill` bytes between head and tail; zero for a part made of head and tail alone.
    qint64 fillSize;
    char fill;
    QByteArray tail;
    // Read offset into the whole part. It is reset on each open, so libzip can read the part again
    // from the start.
    qint64 position = 0;
    // Holds the error reported through ZIP_SOURCE_ERROR. writeXlsx initialises it before the
    // archive is closed and finalises it after.
    zip_error_t error{};

    qint64 size() const { return head.size() + fillSize + tail.size(); }
};

// libzip source callback whose `state` is the Generated part. A read returns the bytes written,
// STAT returns the size of the stat structure, and any command not listed by SUPPORTS returns -1
// with ZIP_ER_OPNOTSUPP.
zip_int64_t generate(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* part = static_cast<Generated*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        part->position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        auto* out = static_cast<char*>(data);
        qint64 written = 0;
        // Fills up to `length` bytes and crosses segment boundaries within one call. With a
        // 100-byte head, a 1000-byte fill and position 90, a 64-byte read copies 10 head bytes and
        // then 54 fill bytes, leaving position at 154.
        while (written < qint64(length) && part->position < part->size()) {
            const qint64 at = part->position;
            qint64 n = 0;
            if (at < part->head.size()) {
                n = std::min<qint64>(part->head.size() - at, qint64(length) - written);
                std::memcpy(out + written, part->head.constData() + at, std::size_t(n));
            } else if (at < part->head.size() + part->fillSize) {
                n = std::min<qint64>(part->head.size() + part->fillSize - at, qint64(length) - written);
                std::memset(out + written, part->fill, std::size_t(n));
            } else {
                // Offset within the tail; the loop condition keeps it below tail.size().
                const qint64 inTail = at - part->head.size() - part->fillSize;
                n = std::min<qint64>(part->tail.size() - inTail, qint64(length) - written);
                std::memcpy(out + written, part->tail.constData() + inTail, std::size_t(n));
            }
            written += n;
            part->position += n;
        }
        // Falls short of `length` only at the end of the part, and returns 0 once all of it has
        // been read.
        return written;
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        // Only the size is marked valid; every other field stays as zip_stat_init set it.
        stat->size = zip_uint64_t(part->size());
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&part->error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&part->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// An .xlsx workbook of one sheet "sheet1" whose sheet part is `sheet`.
void writeXlsx(const QString& path, Generated& sheet) {
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray relations =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    const QByteArray types = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";
    // Removing the file and truncating on open both ensure that no entry from an older file
    // survives.
    QFile::remove(path);
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create " + path.toStdString());
    const auto add = [&](const char* name, zip_source_t* source) {
        if (!source || zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0)
            throw std::runtime_error(std::string("cannot add ") + name);
    };
    // zip_source_buffer with a free flag of 0 keeps pointers to these local arrays without taking
    // them over. They are read at zip_close, which runs while the locals are still in scope.
    add("[Content_Types].xml", zip_source_buffer(archive, types.constData(), zip_uint64_t(types.size()), 0));
    add("xl/workbook.xml", zip_source_buffer(archive, workbook.constData(), zip_uint64_t(workbook.size()), 0));
    add("xl/_rels/workbook.xml.rels",
        zip_source_buffer(archive, relations.constData(), zip_uint64_t(relations.size()), 0));
    zip_error_init(&sheet.error);
    // The sheet is added last, after its error has been initialised. Its bytes are produced only
    // while zip_close writes the archive.
    add("xl/worksheets/sheet1.xml", zip_source_function(archive, generate, &sheet));
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot write " + path.toStdString());
    zip_error_fini(&sheet.error);
}

} // namespace

QByteArray xlsWithForgedRowCount(ForgedByte byte) {
    constexpr int merchants = 3;
    output::XlsWriter writer(QStringLiteral("sheet1"));
    for (int c = 0; c < titles.size(); ++c)
        writer.text(0, c, titles[c], true);
    for (int r = 1; r <= merchants; ++r) {
        writer.text(r, 0, QStringLiteral("商家%1").arg(r), false);
        writer.text(r, 1, QStringLiteral("客户"), false);
    }
    // Row 0 holds the titles and rows 1 to 3 hold one merchant each, so the genuine record says
    // one past the last row is 4.
    QByteArray file = writer.compoundFile();
    // The size record: type 0x0200, length 14, first row, one past the last row (4 bytes each), ...
    const QByteArray record = QByteArray::fromHex("00020e0000000000");
    // The record must occur exactly once, so the forged byte cannot land anywhere else in the
    // file.
    const qsizetype at = file.indexOf(record);
    if (at < 0 || file.indexOf(record, at + 1) >= 0)
        throw std::runtime_error("no single size record");
    // Bytes 8 to 11 from the record start hold one past the last row, little-endian. Setting byte
    // 11 turns 4 into 0x07000004 (117440516), and setting byte 10 turns it into 0x00070004
    // (458756).
    file[at + 8 + (byte == ForgedByte::Highest ? 3 : 2)] = char(0x07);
    return file;
}

void writeWideXlsx(const QString& path, int rows) {
    // No fill here: the title row is the head and every other row goes into the tail.
    Generated sheet{sheetHead + inlineRow(1, titles), 0, ' ', {}, 0, {}};
    for (int r = 2; r <= rows; ++r)
        sheet.tail += inlineRow(r, {QStringLiteral("商家%1").arg(r - 1), QStringLiteral("客户")},
                                "<c r=\"XFD" + QByteArray::number(r) + "\"><v>1</v></c>");
    sheet.tail += sheetTail;
    writeXlsx(path, sheet);
}

void writeBlankSpaceXlsx(const QString& path, qint64 blanks) {
    // The blanks sit inside sheetData between the title row and the only merchant row, so a reader
    // must unpack all of them before it reaches row 2.
    Generated sheet{sheetHead + inlineRow(1, titles),
                    blanks,
                    ' ',
                    inlineRow(2, {QStringLiteral("商家1"), QStringLiteral("客户")}) + sheetTail,
                    0,
                    {}};
    writeXlsx(path, sheet);
}

} // namespace damaged_workbooks
