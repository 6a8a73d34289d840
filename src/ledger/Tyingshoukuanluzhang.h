#pragma once

#include "ledger/RegisterForms.h"

namespace ledger {

// 应收款录账: new receivable entries.
class Tyingshoukuanluzhang : public RegisterEntryForm {
    Q_OBJECT
public:
    explicit Tyingshoukuanluzhang(QWidget* parent = nullptr);
};

} // namespace ledger
