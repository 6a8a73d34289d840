/*
 * Resolves the program folder and the data folder that holds the books, each returned with a
 * trailing slash. Either folder can be pinned by its setter, and an empty argument unpins it.
 * Otherwise the program folder is the executable's, and the data folder is decided on each call
 * from whether that folder is portable. createDataFolder prepares the data folder and turns any
 * failure into a message for the user.
 */
#include "store/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace store {

namespace {

// An empty text means not overridden; the setters store a cleaned path or an empty one.
QString& overriddenProgramFolder() {
    static QString folder;
    return folder;
}

QString& overriddenDataFolder() {
    static QString folder;
    return folder;
}

QString withSlash(QString folder) {
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

QString programFolder() {
    const QString& overridden = overriddenProgramFolder();
    return withSlash(overridden.isEmpty() ? QCoreApplication::applicationDirPath() : overridden);
}

void setProgramFolder(const QString& folder) {
    overriddenProgramFolder() = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString programPath(const QString& relative) {
    return programFolder() + relative;
}

QString portableMarkerName() {
    return QStringLiteral("portable.txt");
}

bool isPortable(const QString& programFolder) {
    const QDir folder(programFolder);
    // Either a file with the marker's name or an existing mdb folder makes the folder portable.
    return QFileInfo(folder.filePath(portableMarkerName())).isFile() ||
           QFileInfo(folder.filePath(QStringLiteral("mdb"))).isDir();
}

QString userDataFolder() {
    // A relative XDG_DATA_HOME means nothing to the desktop either: it is ignored.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return withSlash(QDir::cleanPath(base + QStringLiteral("/Qandrel")));
}

QString dataFolder() {
    if (const QString& overridden = overriddenDataFolder(); !overridden.isEmpty())
        return withSlash(overridden);
    const QString program = programFolder();
    return isPortable(program) ? program : userDataFolder();
}

void setDataFolder(const QString& folder) {
    overriddenDataFolder() = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString dataPath(const QString& relative) {
    return dataFolder() + relative;
}

QString ledgerPath() {
    return dataPath(QStringLiteral("mdb/zhangwu.mdb"));
}

QString createDataFolder() {
    const QString folder = QDir::cleanPath(dataFolder());
    const QFileInfo info(folder);
    QString reason;
    // Checked in order: a file already at the path, a failed creation, then write permission. The
    // first that applies gives the reason, and an empty reason means the folder can be used.
    if (info.exists() && !info.isDir())
        reason = QStringLiteral("同名的文件占用了这个位置");
    else if (!QDir().mkpath(folder))
        reason = QStringLiteral("无法创建这个文件夹，请检查上级文件夹的权限");
    else if (!QFileInfo(folder).isWritable())
        reason = QStringLiteral("没有在这个文件夹中写入的权限");
    if (reason.isEmpty())
        return {};
    return QStringLiteral("账本文件夹 %1 不能使用：%2。").arg(QDir::toNativeSeparators(folder), reason);
}

} // namespace store
