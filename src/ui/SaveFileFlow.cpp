/*
 * Runs the save dialog, builds the file name to write under and asks before replacing a file the
 * dialog did not ask about.
 */
#include "ui/SaveFileFlow.h"

#include <QDir>
#include <QFileInfo>

namespace ui {

std::optional<FileToSave> chooseFileToSave(const FileDialogRequest& request, const SaveName& nameFor) {
    const auto chosen = saveFileName(request);
    // A cancelled dialog or an empty name ends the flow.
    if (!chosen || chosen->fileName.isEmpty())
        return std::nullopt;
    FileToSave file{nameFor(chosen->fileName, chosen->filterIndex), chosen->fileName, chosen->filterIndex};
    // The dialog only checked the name as typed. A name changed by `nameFor` that already exists
    // is asked about here.
    if (!mayWriteUnder(file.typedName, file.fileName))
        return std::nullopt;
    return file;
}

std::optional<FileToSave> chooseFileToSave(const FileDialogRequest& request, const QString& extension) {
    return chooseFileToSave(request,
                            [&extension](const QString& typed, int) { return withExtension(typed, extension); });
}

QString withExtension(const QString& chosenName, const QString& extension) {
    // For example, "report" with ".pdf" gives "report.pdf", while "a.PDF" stays as it is.
    return chosenName.endsWith(extension, Qt::CaseInsensitive) ? chosenName : chosenName + extension;
}

bool mayWriteUnder(const QString& typedName, const QString& fileName) {
    return fileName == typedName || !QFileInfo::exists(fileName) ||
           ask(QStringLiteral("%1 已存在。\n要替换它吗？").arg(QDir::toNativeSeparators(fileName)),
               QStringLiteral("确认另存为"));
}

} // namespace ui
