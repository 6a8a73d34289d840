#include "settings/SettingsFile.h"

#include "store/ProgramFolder.h"

#include <QFile>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringList>

namespace settings {

namespace {

QString sectionName(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']'))
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return {};
}

// The key of a "key=value" line, or an empty string for any other line.
QString keyOf(const QString& line) {
    const qsizetype equals = line.indexOf(u'=');
    if (equals <= 0 || line.trimmed().startsWith(u';'))
        return {};
    return line.left(equals).trimmed();
}

QStringList lines(const QByteArray& content) {
    QStringList result = decodeIniText(content).split(u'\n');
    for (QString& line : result)
        if (line.endsWith(u'\r'))
            line.chop(1);
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

QByteArray readFile() {
    QFile file(settingsFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QString decodeIniText(const QByteArray& content) {
    if (content.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(content.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(content);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb("GB18030");
    return gb.decode(content);
}

QString iniValue(const QByteArray& content, const QString& section, const QString& key, const QString& defaultValue) {
    QString current;
    for (const QString& line : lines(content)) {
        if (const QString name = sectionName(line); !name.isEmpty()) {
            current = name;
            continue;
        }
        if (current.compare(section, Qt::CaseInsensitive) == 0 && keyOf(line).compare(key, Qt::CaseInsensitive) == 0)
            // Surrounding blanks are not part of a value, as Windows programs read these files.
            return line.mid(line.indexOf(u'=') + 1).trimmed();
    }
    return defaultValue;
}

QByteArray withIniValue(const QByteArray& content, const QString& section, const QString& key, const QString& value) {
    QStringList result = lines(content);
    const QString entry = key + u'=' + value;
    qsizetype sectionEnd = -1; // the line after the last line of the section, once found
    QString current;
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (const QString name = sectionName(result[i]); !name.isEmpty()) {
            current = name;
            continue;
        }
        if (current.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        if (keyOf(result[i]).compare(key, Qt::CaseInsensitive) == 0) {
            result[i] = entry;
            sectionEnd = -2;
            break;
        }
        if (!result[i].trimmed().isEmpty())
            sectionEnd = i + 1;
    }
    if (sectionEnd == -1) {
        // Either the section is empty or missing: find its header or add one.
        qsizetype header = -1;
        for (qsizetype i = 0; i < result.size(); ++i)
            if (sectionName(result[i]).compare(section, Qt::CaseInsensitive) == 0)
                header = i;
        if (header < 0) {
            result << u'[' + section + u']';
            header = result.size() - 1;
        }
        result.insert(header + 1, entry);
    } else if (sectionEnd >= 0) {
        result.insert(sectionEnd, entry);
    }
    QStringEncoder encoder("GB18030");
    return encoder.encode(result.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QString settingsFilePath() {
    return store::dataPath(QStringLiteral("myini.ini"));
}

QString readSetting(const QString& key, const QString& defaultValue) {
    return iniValue(readFile(), key::section, key, defaultValue);
}

bool writeSetting(const QString& key, const QString& value) {
    const QByteArray content = withIniValue(readFile(), key::section, key, value);
    QSaveFile file(settingsFilePath());
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

} // namespace settings
