#pragma once

#include <QString>

namespace store {

// The folder every relative path of the program is built on: the executable's folder, unless a test or
// tool points it elsewhere. Always ends with '/'.
QString programFolder();
void setProgramFolder(const QString& folder);
// programFolder() followed by `relative`, e.g. "mdb/zhangwu.mdb".
QString programPath(const QString& relative);
// The ledger file, mdb/zhangwu.mdb in the program folder.
QString ledgerPath();

} // namespace store
