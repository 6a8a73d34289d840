#pragma once

#include "ledger/RegisterForms.h"

namespace ledger {

// 应付款录账: new payable entries.
class Tyingfukuanluzhang : public RegisterEntryForm {
    Q_OBJECT
public:
    explicit Tyingfukuanluzhang(QWidget* parent = nullptr);
};

} // namespace ledger
