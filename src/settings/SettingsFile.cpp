/*
 * Reads and writes keys of the INI settings file with no cache. Each read loads the whole file,
 * decodes it and scans its lines. Each write reads the file and edits the lines in memory with
 * withIniValue, once per key. It then encodes them as GB18030 with CRLF line ends and replaces the
 * file through a ".part" file and a rename. Section and key names match without regard to case,
 * and a read takes the first matching key.
 */
#include "settings/SettingsFile.h"

#include "settings/SystemFile.h"
#include "store/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QStringConverter>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // A line with no '=', one that starts with '=', or a ';' comment line has no key.
    if (equals <= 0 || line.trimmed().startsWith(u';'))
        return {};
    return line.left(equals).trimmed();
}

QStringList lines(const QByteArray& content) {
    // The whole content is decoded before it is split; removing the trailing '\r' lets both CRLF
    // and LF files be read.
    QStringList result = decodeIniText(content).split(u'\n');
    for (QString& line : result)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // A final newline leaves an empty last element; dropping it keeps each rewrite from adding one
    // more blank line.
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

// The file's content; a missing file is empty. Sets `error` when the file is there but cannot be read.
QByteArray readFile(int* error = nullptr) {
    const FileDescriptor file(::open(QFile::encodeName(settingsFilePath()).constData(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) {
        // A missing file is no error, so readers get their defaults and a writer starts from empty
        // content.
        if (error && errno != ENOENT)
            *error = errno;
        return {};
    }
    QByteArray content;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
        // A read interrupted by a signal is tried again; any other failure discards what was read
        // so far.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            if (error)
                *error = errno;
            return {};
        }
        if (got == 0)
            return content;
        content.append(chunk, got);
    }
}

// Writes `content` to a file beside `path` and renames it over `path`, so a failure leaves the old file whole.
// Returns the system's error number, or 0.
int replaceFile(const QString& path, const QByteArray& content) {
    const QByteArray target = QFile::encodeName(path);
    // The ".part" file sits beside the target, so the rename stays on one file system and replaces
    // the file in one step.
    const QByteArray part = target + ".part";
    int error = 0;
    {
        const FileDescriptor file(::open(part.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (file.fd < 0)
            return errno;
        struct stat old {};
        if (::stat(target.constData(), &old) == 0)
            ::fchmod(file.fd, old.st_mode & 07777); // keep who may read the file
        error = writeAll(file.fd, content.constData(), content.size());
        // fsync runs before the rename, so the new name never points to data that is not yet on
        // disk.
        if (!error && ::fsync(file.fd) != 0)
            error = errno;
    }
    if (!error && ::rename(part.constData(), target.constData()) != 0)
        error = errno;
    if (error)
        ::unlink(part.constData());
    return error;
}

} // namespace

QString decodeIniText(const QByteArray& content) {
    if (content.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(content.mid(3));
    // Strict UTF-8 is tried first, and plain ASCII passes. Any invalid sequence decodes the whole
    // content as GB18030 instead.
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
        // Lines before the first header have an empty current section, so they never match a named
        // section.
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
            // -2 marks a replaced key; nothing is inserted below.
            sectionEnd = -2;
            break;
        }
        if (!result[i].trimmed().isEmpty())
            sectionEnd = i + 1;
    }
    if (sectionEnd == -1) {
        // Either the section is empty or missing: find its header or add one.
        qsizetype header = -1;
        // This finds the header of a section that has no entries, taking the last one if the
        // header appears more than once.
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
    // Every line ends in CRLF, including the last.
    return encoder.encode(result.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QString settingsFilePath() {
    return store::dataPath(QStringLiteral("myini.ini"));
}

QString readSetting(const QString& key, const QString& defaultValue) {
    // Without an error pointer, an unreadable file reads as if the key were missing, giving the
    // default.
    return iniValue(readFile(), key::section, key, defaultValue);
}

bool writeSetting(const QString& key, const QString& value) {
    return writeSettings({{key, value}}).isEmpty();
}

QString writeSettings(const QList<std::pair<QString, QString>>& values) {
    return writeSettingsIn(key::section, values);
}

QString readSettingIn(const QString& section, const QString& key, const QString& defaultValue) {
    return iniValue(readFile(), section, key, defaultValue);
}

QString writeSettingsIn(const QString& section, const QList<std::pair<QString, QString>>& values) {
    const QString path = QDir::toNativeSeparators(settingsFilePath());
    int error = 0;
    QByteArray content = readFile(&error);
    // Written without the keys it holds, the file would lose them.
    if (error)
        return QStringLiteral("无法读取设置文件 %1：%2").arg(path, systemErrorText(error));
    // Keys are applied in order, so a key given twice ends with its later value.
    for (const auto& [key, value] : values)
        content = withIniValue(content, section, key, value);
    // The message shows native separators; the system call gets the path as stored.
    if (const int failed = replaceFile(settingsFilePath(), content))
        return QStringLiteral("无法写入设置文件 %1：%2").arg(path, systemErrorText(failed));
    return {};
}

} // namespace settings
