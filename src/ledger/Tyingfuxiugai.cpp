/*
 * Form changing one payable: RegisterChangeForm given payablesRegister.
 */
#include "ledger/Tyingfuxiugai.h"

namespace ledger {

Tyingfuxiugai::Tyingfuxiugai(QWidget* parent)
    : RegisterChangeForm(payablesRegister, QStringLiteral("Tyingfuxiugai"), parent) {}

} // namespace ledger
