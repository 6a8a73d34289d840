/*
 * Account entry window: NameEntryWindow over accountList.
 */
#include "masterdata/Txinzhanghu.h"

namespace masterdata {

Txinzhanghu::Txinzhanghu(QWidget* parent)
    : NameEntryWindow(accountList, QStringLiteral("Txinzhanghu"), parent) {}

} // namespace masterdata
