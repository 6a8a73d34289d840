/*
 * Receivables register window: RegisterWindow driven by receivablesRegister.
 */
#include "ledger/Tyingshoukuan.h"

namespace ledger {

Tyingshoukuan::Tyingshoukuan(QWidget* parent)
    : RegisterWindow(receivablesRegister, QStringLiteral("Tyingshoukuan"), parent) {}

} // namespace ledger
