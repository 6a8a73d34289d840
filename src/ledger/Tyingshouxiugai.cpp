/*
 * Form changing one receivable: RegisterChangeForm given receivablesRegister.
 */
#include "ledger/Tyingshouxiugai.h"

namespace ledger {

Tyingshouxiugai::Tyingshouxiugai(QWidget* parent)
    : RegisterChangeForm(receivablesRegister, QStringLiteral("Tyingshouxiugai"), parent) {}

} // namespace ledger
