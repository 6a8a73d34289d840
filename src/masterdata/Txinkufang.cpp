/*
 * Branch entry window: NameEntryWindow over branchList.
 */
#include "masterdata/Txinkufang.h"

namespace masterdata {

Txinkufang::Txinkufang(QWidget* parent)
    : NameEntryWindow(branchList, QStringLiteral("Txinkufang"), parent) {}

} // namespace masterdata
