/*
 * Payables register window: RegisterWindow driven by payablesRegister.
 */
#include "ledger/Tyingfukuan.h"

namespace ledger {

Tyingfukuan::Tyingfukuan(QWidget* parent)
    : RegisterWindow(payablesRegister, QStringLiteral("Tyingfukuan"), parent) {}

} // namespace ledger
