#pragma once

#include <QString>

namespace store {

// Two folders. The program folder holds what ships with the program and is only read: the picture, the help
// document, the import template and the workbook reader. The data folder holds the books: mdb/zhangwu.mdb,
// myini.ini and backup/. A portable program folder (it holds the marker file, or already has an mdb/ folder)
// is its own data folder, as a copy unpacked anywhere always was. Otherwise the books live in the user's own
// data folder, so an installed program never writes where it is installed, whoever runs it.

// The executable's folder, unless a test or tool points it elsewhere. Always ends with '/'.
QString programFolder();
void setProgramFolder(const QString& folder);
// programFolder() followed by `relative`, e.g. "image/001.jpg".
QString programPath(const QString& relative);

// The file whose presence in a program folder keeps the books beside the program.
QString portableMarkerName();
bool isPortable(const QString& programFolder);
// $XDG_DATA_HOME/Qandrel, or ~/.local/share/Qandrel when XDG_DATA_HOME is unset or not an absolute path.
// Always ends with '/'.
QString userDataFolder();

// Where the books are: the program folder when it is portable, otherwise userDataFolder(). Decided on every
// call, so it follows the folders as they are; a test may pin it with setDataFolder (an empty folder unpins
// it). Always ends with '/'.
QString dataFolder();
void setDataFolder(const QString& folder);
// dataFolder() followed by `relative`, e.g. "backup".
QString dataPath(const QString& relative);
// The ledger file, mdb/zhangwu.mdb in the data folder.
QString ledgerPath();

// For start-up, before anything is read or written: creates the data folder when it does not exist yet.
// Returns why the books cannot be kept there, in words for the user, or an empty text when they can.
QString createDataFolder();

} // namespace store
