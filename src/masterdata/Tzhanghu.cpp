/*
 * Account list window: NameListWindow over accountList.
 */
#include "masterdata/Tzhanghu.h"

namespace masterdata {

Tzhanghu::Tzhanghu(QWidget* parent)
    : NameListWindow(accountList, QStringLiteral("Tzhanghu"), parent) {}

} // namespace masterdata
