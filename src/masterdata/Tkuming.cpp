/*
 * Branch list window: NameListWindow over branchList.
 */
#include "masterdata/Tkuming.h"

namespace masterdata {

Tkuming::Tkuming(QWidget* parent)
    : NameListWindow(branchList, QStringLiteral("Tkuming"), parent) {}

} // namespace masterdata
