#pragma once

#include "ui/Dialogs.h"

#include <QString>
#include <functional>
#include <optional>

namespace ui {

// Where the user chose to save: the name to write under, the name as typed, and the file type chosen.
struct FileToSave {
    QString fileName;
    QString typedName;
    int filterIndex = 1;
};

// Makes the name to write under of the name typed and the file type chosen (its filter index).
using SaveName = std::function<QString(const QString& typedName, int filterIndex)>;

// The save dialog of `request`, then the name `nameFor` makes of the answer. The dialog asked about the name
// as typed; a name that exists only with its extension appended is asked about now. Nothing when the user
// cancels either question.
std::optional<FileToSave> chooseFileToSave(const FileDialogRequest& request, const SaveName& nameFor);
// The same for a single file type: `extension` (".pdf") is appended unless the name already ends in it.
std::optional<FileToSave> chooseFileToSave(const FileDialogRequest& request, const QString& extension);

// The chosen name with `extension` (".pdf") appended unless it already ends in it, in any letter case.
QString withExtension(const QString& chosenName, const QString& extension);
// True when `fileName` may be written: it is the name the dialog asked about, it does not exist, or the user
// agrees to replace it.
bool mayWriteUnder(const QString& typedName, const QString& fileName);

} // namespace ui
