/*
 * Form for new payable entries: RegisterEntryForm given payablesRegister.
 */
#include "ledger/Tyingfukuanluzhang.h"

namespace ledger {

Tyingfukuanluzhang::Tyingfukuanluzhang(QWidget* parent)
    : RegisterEntryForm(payablesRegister, QStringLiteral("Tyingfukuanluzhang"), parent) {}

} // namespace ledger
