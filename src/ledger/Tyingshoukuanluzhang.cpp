/*
 * Form for new receivable entries: RegisterEntryForm given receivablesRegister.
 */
#include "ledger/Tyingshoukuanluzhang.h"

namespace ledger {

Tyingshoukuanluzhang::Tyingshoukuanluzhang(QWidget* parent)
    : RegisterEntryForm(receivablesRegister, QStringLiteral("Tyingshoukuanluzhang"), parent) {}

} // namespace ledger
