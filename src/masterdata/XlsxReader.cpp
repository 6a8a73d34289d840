#include "masterdata/WorkbookFormats.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <memory>
#include <zip.h>

namespace masterdata::detail {

namespace {

// No part of a merchant workbook comes near this; a larger one is a damaged or hostile archive.
constexpr zip_uint64_t largestPart = 512ull * 1024 * 1024;

struct CloseArchive {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

class Archive {
public:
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

    bool has(const QString& part) const { return zip_name_locate(archive_.get(), part.toUtf8().constData(), 0) >= 0; }

    QByteArray read(const QString& part) const {
        const QByteArray name = part.toUtf8();
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(archive_.get(), name.constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            throw damaged(path_, QStringLiteral("缺少 %1").arg(part));
        if (stat.size > largestPart)
            throw damaged(path_, QStringLiteral("%1 过大").arg(part));
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(archive_.get(), name.constData(), 0),
                                                                &zip_fclose);
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        if (!file || zip_fread(file.get(), bytes.data(), stat.size) != zip_int64_t(stat.size))
            throw damaged(path_, QStringLiteral("无法解压 %1").arg(part));
        return bytes;
    }

    const QString& path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<zip_t, CloseArchive> archive_;
};

void checkXml(const QXmlStreamReader& xml, const Archive& archive, const QString& part) {
    if (xml.hasError())
        throw damaged(archive.path(),
                      QStringLiteral("%1 第 %2 行：%3").arg(part).arg(xml.lineNumber()).arg(xml.errorString()));
}

// Spreadsheet programs write characters that XML cannot hold (control characters, U+FFFF) as _xHHHH_, and an
// underscore that would read as such an escape as _x005F_.
QString decodeEscapes(const QString& text) {
    if (!text.contains(QLatin1String("_x")))
        return text;
    auto hex = [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && hex(text[i + 2]) && hex(text[i + 3]) &&
            hex(text[i + 4]) && hex(text[i + 5]) && text[i + 6] == u'_') {
            out += QChar(char16_t(text.mid(i + 2, 4).toUShort(nullptr, 16)));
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

QStringList readSharedStrings(const Archive& archive, const QString& part) {
    QStringList strings;
    if (!archive.has(part))
        return strings;
    QXmlStreamReader xml(archive.read(part));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings << readStringItem(xml);
    }
    checkXml(xml, archive, part);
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

// "BC12" → 54 (zero-based column); -1 when the reference has no letters.
int columnOf(QStringView reference) {
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i)
        column = column * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
    return i == 0 ? -1 : column - 1;
}

class SheetReader {
public:
    SheetReader(const Archive& archive, const QStringList& shared)
        : archive_(archive)
        , shared_(shared) {}

    std::vector<QStringList> read(const QString& part) {
        std::vector<QStringList> rows;
        QXmlStreamReader xml(archive_.read(part));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"row")
                rows.push_back(readRow(xml, part));
        }
        checkXml(xml, archive_, part);
        return rows;
    }

private:
    QStringList readRow(QXmlStreamReader& xml, const QString& part) {
        QStringList cells;
        while (xml.readNextStartElement()) {
            if (xml.name() != u"c") {
                xml.skipCurrentElement();
                continue;
            }
            const int referenced = columnOf(xml.attributes().value(QLatin1String("r")));
            const int column = referenced < 0 ? int(cells.size()) : referenced;
            if (column > 16383)
                throw damaged(archive_.path(), QStringLiteral("%1 的单元格位置无效").arg(part));
            const QString value = readCell(xml, part);
            while (cells.size() <= column)
                cells << QString();
            cells[column] = value;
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
        if (!hasValue || raw.isEmpty())
            return {};
        if (type == u"s") {
            bool ok = false;
            const qsizetype index = raw.toLongLong(&ok);
            if (!ok || index < 0 || index >= shared_.size())
                throw damaged(archive_.path(), QStringLiteral("%1 引用了不存在的共享文字 %2").arg(part, raw));
            return shared_[index].isEmpty() ? QString() : shared_[index];
        }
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
    const Archive archive(path);
    const QString workbookPart = QStringLiteral("xl/workbook.xml");
    // A zip archive without a workbook part is some other file: a Word document, a packed folder.
    if (!archive.has(workbookPart))
        throw notAWorkbook(path);

    QList<SheetEntry> entries;
    {
        QXmlStreamReader xml(archive.read(workbookPart));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
                const QXmlStreamAttributes attributes = xml.attributes();
                QString relationId;
                for (const QXmlStreamAttribute& attribute : attributes) {
                    if (attribute.name() == u"id")
                        relationId = attribute.value().toString();
                }
                entries.append({attributes.value(QLatin1String("name")).toString(), relationId});
            }
        }
        checkXml(xml, archive, workbookPart);
    }
    QStringList names;
    for (const SheetEntry& entry : entries)
        names << entry.name;
    const qsizetype index = findSheet(names, typedName);

    QHash<QString, QString> targets;
    const QString relationsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    if (archive.has(relationsPart)) {
        QXmlStreamReader xml(archive.read(relationsPart));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
                const QXmlStreamAttributes attributes = xml.attributes();
                const QString target = partOf(attributes.value(QLatin1String("Target")).toString());
                targets.insert(attributes.value(QLatin1String("Id")).toString(), target);
                if (attributes.value(QLatin1String("Type")).endsWith(u"/sharedStrings"))
                    sharedPart = target;
            }
        }
        checkXml(xml, archive, relationsPart);
    }
    const QString sheetPart =
        targets.value(entries[index].relationId, QStringLiteral("xl/worksheets/sheet%1.xml").arg(index + 1));
    if (!archive.has(sheetPart))
        throw damaged(path, QStringLiteral("缺少工作表“%1”的内容").arg(entries[index].name));

    const QStringList shared = readSharedStrings(archive, sharedPart);
    return Worksheet{entries[index].name, SheetReader(archive, shared).read(sheetPart)};
}

} // namespace masterdata::detail
