/*
 * Reads one worksheet of an .xlsx archive through libzip and QXmlStreamReader. It reads
 * xl/workbook.xml for the sheet names and relationship ids, then the workbook relationships to
 * find the sheet's part and the shared-strings part, then the shared strings, and finally streams
 * the sheet's rows. PartXml turns an archive entry into a device the XML reader pulls from,
 * unpacking on demand under xlsxLargestPart. It records size and unpack failures in flags that
 * check() reports, so every loop over a PartXml must call check() afterwards. PartXml and
 * SheetReader hold references, so the Archive must outlive them.
 */
#include "masterdata/WorkbookFormats.h"

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <zip.h>

namespace masterdata::detail {

namespace {

// Closes without writing anything back; the archive is opened read-only.
struct CloseArchive {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

class Archive {
public:
    // libzip's error code is turned into its own message for the damaged reason.
    explicit Archive(const QString& path)
        : path_(path) {
        int error = 0;
        archive_.reset(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
        if (!archive_) {
            zip_error_t details;
            zip_error_init_with_code(&details, error);
            const QString reason = QString::fromUtf8(zip_error_strerror(&details));
            zip_error_fini(&details);
            throw damaged(path, reason);
        }
    }

    // An exact name lookup with no flags.
    bool has(const QString& part) const { return zip_name_locate(archive_.get(), part.toUtf8().constData(), 0) >= 0; }

    // The part unpacked as it is read, so a part that unpacks to gigabytes is never held whole.
    zip_file_t* openPart(const QString& part) const {
        zip_file_t* file = zip_fopen(archive_.get(), part.toUtf8().constData(), 0);
        if (!file)
            throw damaged(path_, QStringLiteral("缺少 %1").arg(part));
        return file;
    }

    const QString& path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<zip_t, CloseArchive> archive_;
};

// One part of the archive read as XML, unpacked while the XML is read and never past xlsxLargestPart.
class PartXml : private QIODevice {
public:
    // openPart throws when the entry is missing. The device is opened before the reader is
    // attached so that the reader can pull from it.
    PartXml(const Archive& archive, const QString& part)
        : archive_(archive)
        , part_(part)
        , file_(archive.openPart(part), &zip_fclose) {
        QIODevice::open(QIODevice::ReadOnly);
        xml.setDevice(this);
    }
    ~PartXml() override { xml.setDevice(nullptr); }

    // Throws when the part was damaged or too large.
    void check() const {
        // Size and unpack failures also cut the XML short, so checking them first reports the real
        // cause instead of an XML error.
        if (tooLarge_)
            throw damaged(archive_.path(), QStringLiteral("%1 解压后超过 %2 MB").arg(part_).arg(xlsxLargestPart >> 20));
        if (unpackFailed_)
            throw damaged(archive_.path(), QStringLiteral("无法解压 %1").arg(part_));
        if (xml.hasError())
            throw damaged(archive_.path(),
                          QStringLiteral("%1 第 %2 行：%3").arg(part_).arg(xml.lineNumber()).arg(xml.errorString()));
    }

    QXmlStreamReader xml;

private:
    // Sequential, so QIODevice neither seeks nor asks for a size.
    bool isSequential() const override { return true; }
    qint64 writeData(const char*, qint64) override { return -1; }
    // Asks for at most one byte past the cap. Example: with the 33554432-byte cap, unpacked_
    // 33554000 and size 16384, wanted is 433; if all 433 arrive, unpacked_ is 33554433 and
    // tooLarge_ is set. Once a flag is set, every later read returns -1.
    qint64 readData(char* data, qint64 size) override {
        if (tooLarge_ || unpackFailed_)
            return -1;
        const qint64 wanted = std::min(size, xlsxLargestPart + 1 - unpacked_);
        const zip_int64_t read = zip_fread(file_.get(), data, zip_uint64_t(wanted));
        if (read < 0) {
            unpackFailed_ = true;
            return -1;
        }
        unpacked_ += read;
        if (unpacked_ > xlsxLargestPart) {
            tooLarge_ = true;
            return -1;
        }
        return read;
    }

    const Archive& archive_;
    QString part_;
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file_;
    // The running total of bytes unpacked from this part.
    qint64 unpacked_ = 0;
    bool tooLarge_ = false;
    bool unpackFailed_ = false;
};

// Spreadsheet programs write characters that XML cannot hold (control characters, U+FFFF) as _xHHHH_, and an
// underscore that would read as such an escape as _x005F_.
QString decodeEscapes(const QString& text) {
    // Without "_x" nothing can be an escape, so the text is returned untouched.
    if (!text.contains(QLatin1String("_x")))
        return text;
    auto hex = [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape needs all seven characters, _xHHHH_. Example: "_x005F_x0041_" becomes
        // "_x0041_", because after the first escape the next character is 'x', not an underscore.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && hex(text[i + 2]) && hex(text[i + 3]) &&
            hex(text[i + 4]) && hex(text[i + 5]) && text[i + 6] == u'_') {
            out += QChar(char16_t(text.mid(i + 2, 4).toUShort(nullptr, 16)));
            // Together with the loop's ++i this skips all seven characters.
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The text of a string item (<si> or <is>): its own <t> or the <t> of its runs, without phonetic guides.
QString readStringItem(QXmlStreamReader& xml) {
    QString text;
    // Depth counts the open elements, with 1 for the item itself. readElementText consumes <t>
    // through its end tag and rPh is skipped whole, so neither changes the depth.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"t")
                text += decodeEscapes(xml.readElementText());
            else if (xml.name() == u"rPh")
                xml.skipCurrentElement();
            else
                ++depth;
        }
    }
    return text;
}

// Without the part the list stays empty, and any "s" cell then fails at its index check. A
// string's position in the list is its index.
QStringList readSharedStrings(const Archive& archive, const QString& part) {
    QStringList strings;
    if (!archive.has(part))
        return strings;
    PartXml reader(archive, part);
    QXmlStreamReader& xml = reader.xml;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings << readStringItem(xml);
    }
    reader.check();
    return strings;
}

struct SheetEntry {
    QString name;
    QString relationId;
};

// The part that holds a relationship's target, resolved against the workbook's folder.
QString partOf(const QString& target) {
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

// "BC12" → 54 (zero-based column); -1 when the reference has no letters. Past the last column the count stops
// at xlsxMaxColumns, so a reference of endless letters cannot overflow.
int columnOf(QStringView reference) {
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i) {
        const char16_t letter = reference[i].toUpper().unicode();
        if (letter < u'A' || letter > u'Z')
            return xlsxMaxColumns;
        // The min keeps the count at xlsxMaxColumns + 1 at most, so it returns at least
        // xlsxMaxColumns and the caller rejects it. A non-ASCII letter is rejected the same way.
        column = std::min(column * 26 + (letter - u'A' + 1), xlsxMaxColumns + 1);
    }
    return i == 0 ? -1 : column - 1;
}

class SheetReader {
public:
    // Keeps references: the archive and the shared strings must outlive the reader.
    SheetReader(const Archive& archive, const QStringList& shared)
        : archive_(archive)
        , shared_(shared) {}

    std::vector<SheetRow> read(const QString& part) {
        std::vector<SheetRow> rows;
        PartXml reader(archive_, part);
        QXmlStreamReader& xml = reader.xml;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"row") {
                // Checked before each row is added, so the 1048577th row throws.
                if (rows.size() >= std::size_t(xlsxMaxRows))
                    throw damaged(archive_.path(),
                                  QStringLiteral("%1 的行数超出上限 %2 行").arg(part).arg(xlsxMaxRows));
                rows.push_back(readRow(xml, part));
            }
        }
        reader.check();
        return rows;
    }

private:
    // A cell without an r attribute takes the column after the previous one; after r="C5" that is
    // column 3. readNextStartElement returns false at the row's end tag.
    SheetRow readRow(QXmlStreamReader& xml, const QString& part) {
        SheetRow cells;
        int next = 0;
        while (xml.readNextStartElement()) {
            if (xml.name() != u"c") {
                xml.skipCurrentElement();
                continue;
            }
            const int referenced = columnOf(xml.attributes().value(QLatin1String("r")));
            const int column = referenced < 0 ? next : referenced;
            if (column >= xlsxMaxColumns)
                throw damaged(archive_.path(), QStringLiteral("%1 的单元格位置无效").arg(part));
            cells.set(column, readCell(xml, part));
            next = column + 1;
        }
        return cells;
    }

    QString readCell(QXmlStreamReader& xml, const QString& part) {
        const QString type = xml.attributes().value(QLatin1String("t")).toString();
        QString raw;
        bool hasValue = false;
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v") {
                raw = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == u"is") {
                raw = readStringItem(xml);
                hasValue = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        // A cell with no value, or an empty one, gives an empty string whatever its type.
        if (!hasValue || raw.isEmpty())
            return {};
        if (type == u"s") {
            bool ok = false;
            // Example: raw "7" with five shared strings throws below.
            const qsizetype index = raw.toLongLong(&ok);
            if (!ok || index < 0 || index >= shared_.size())
                throw damaged(archive_.path(), QStringLiteral("%1 引用了不存在的共享文字 %2").arg(part, raw));
            return shared_[index].isEmpty() ? QString() : shared_[index];
        }
        // Text that does not parse as a number is kept as it stands.
        if (type.isEmpty() || type == u"n") {
            bool ok = false;
            const double number = raw.toDouble(&ok);
            return ok ? numberText(number) : raw;
        }
        if (type == u"str")
            return decodeEscapes(raw); // a formula's text result
        return raw;                    // inline strings, booleans, errors, ISO dates
    }

    const Archive& archive_;
    const QStringList& shared_;
};

} // namespace

Worksheet readXlsx(const QString& path, const QString& typedName) {
    // The wanted sheet is found by name before the relationships or any sheet data are read.
    const Archive archive(path);
    const QString workbookPart = QStringLiteral("xl/workbook.xml");
    // A zip archive without a workbook part is some other file: a Word document, a packed folder.
    if (!archive.has(workbookPart))
        throw notAWorkbook(path);

    QList<SheetEntry> entries;
    {
        PartXml reader(archive, workbookPart);
        QXmlStreamReader& xml = reader.xml;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
                const QXmlStreamAttributes attributes = xml.attributes();
                QString relationId;
                for (const QXmlStreamAttribute& attribute : attributes) {
                    // Matches the local name, so the relationship id is found whatever prefix its
                    // namespace carries.
                    if (attribute.name() == u"id")
                        relationId = attribute.value().toString();
                }
                // Entries keep the workbook's sheet order, so findSheet's index addresses them
                // directly.
                entries.append({attributes.value(QLatin1String("name")).toString(), relationId});
            }
        }
        reader.check();
    }
    QStringList names;
    for (const SheetEntry& entry : entries)
        names << entry.name;
    const qsizetype index = findSheet(names, typedName);

    QHash<QString, QString> targets;
    const QString relationsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    // The relationships part is optional; without it the default part names apply.
    if (archive.has(relationsPart)) {
        PartXml reader(archive, relationsPart);
        QXmlStreamReader& xml = reader.xml;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
                const QXmlStreamAttributes attributes = xml.attributes();
                const QString target = partOf(attributes.value(QLatin1String("Target")).toString());
                targets.insert(attributes.value(QLatin1String("Id")).toString(), target);
                // A relationship typed as shared strings replaces the default path.
                if (attributes.value(QLatin1String("Type")).endsWith(u"/sharedStrings"))
                    sharedPart = target;
            }
        }
        reader.check();
    }
    // Falls back to a name built from the position: index 0 gives sheet1.xml.
    const QString sheetPart =
        targets.value(entries[index].relationId, QStringLiteral("xl/worksheets/sheet%1.xml").arg(index + 1));
    if (!archive.has(sheetPart))
        throw damaged(path, QStringLiteral("缺少工作表“%1”的内容").arg(entries[index].name));

    // Shared strings are read only after the sheet part is known to exist.
    const QStringList shared = readSharedStrings(archive, sharedPart);
    return Worksheet{entries[index].name, SheetReader(archive, shared).read(sheetPart)};
}

} // namespace masterdata::detail
