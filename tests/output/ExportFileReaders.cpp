#include "ExportFileReaders.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QXmlStreamReader>
#include <freexl.h>
#include <gtest/gtest.h>
#include <zip.h>

namespace testing_support {

namespace {

QByteArray contents(const QString& fileName) {
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

QString utf8WithMark(const QString& fileName) {
    const QByteArray bytes = contents(fileName);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark in " << fileName.toStdString();
    return QString::fromUtf8(bytes.mid(3));
}

} // namespace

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
    EXPECT_TRUE(row.isEmpty() && field.isEmpty()) << "last line not ended";
    return rows;
}

Cells readHtml(const QString& fileName) {
    const QString html = utf8WithMark(fileName);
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
            row << decoded.replace(QStringLiteral("\\line "), QStringLiteral("\n"))
                       .replace(QStringLiteral("\\\\"), QStringLiteral("\\"))
                       .replace(QStringLiteral("\\{"), QStringLiteral("{"))
                       .replace(QStringLiteral("\\}"), QStringLiteral("}"));
        }
        if (!row.isEmpty())
            rows << row;
    }
    return rows;
}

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

Cells readXlsx(const QString& fileName) {
    Cells rows;
    int error = 0;
    zip_t* archive = zip_open(fileName.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!archive) {
        ADD_FAILURE() << "not a zip file: " << fileName.toStdString();
        return rows;
    }
    QStringList shared;
    QXmlStreamReader strings(zipEntry(archive, "xl/sharedStrings.xml"));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"t")
            shared << strings.readElementText();
    QXmlStreamReader sheet(zipEntry(archive, "xl/worksheets/sheet1.xml"));
    zip_close(archive);
    QString type;
    int column = 0;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement())
            continue;
        if (sheet.name() == u"row") {
            rows << QVariantList();
        } else if (sheet.name() == u"c") {
            type = sheet.attributes().value(QStringLiteral("t")).toString();
            column = columnOfReference(sheet.attributes().value(QStringLiteral("r")).toString());
        } else if (sheet.name() == u"v" || sheet.name() == u"t") {
            const QString text = sheet.readElementText();
            QVariant value = type == u"s"                     ? QVariant(shared.value(text.toInt()))
                             : type.isEmpty() || type == u"n" ? QVariant(text.toDouble())
                                                              : QVariant(text);
            while (rows.last().size() < column)
                rows.last() << QString();
            rows.last() << value;
        }
    }
    EXPECT_FALSE(sheet.hasError()) << sheet.errorString().toStdString();
    return rows;
}

QList<QStringList> asText(const Cells& cells) {
    QList<QStringList> rows;
    for (const QVariantList& row : cells) {
        QStringList texts;
        for (const QVariant& cell : row)
            texts << (cell.typeId() == QMetaType::Double ? QString::number(cell.toDouble(), 'g', 15) : cell.toString());
        // Spreadsheets leave trailing empty cells out.
        while (!texts.isEmpty() && texts.last().isEmpty())
            texts.removeLast();
        rows << texts;
    }
    return rows;
}

} // namespace testing_support
