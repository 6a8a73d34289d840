#include "store/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace store {

namespace {
QString& overriddenFolder() {
    static QString folder;
    return folder;
}
} // namespace

QString programFolder() {
    QString folder = overriddenFolder().isEmpty() ? QCoreApplication::applicationDirPath() : overriddenFolder();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

void setProgramFolder(const QString& folder) {
    overriddenFolder() = QDir::cleanPath(folder);
}

QString programPath(const QString& relative) {
    return programFolder() + relative;
}

QString ledgerPath() {
    return programPath(QStringLiteral("mdb/zhangwu.mdb"));
}

} // namespace store
