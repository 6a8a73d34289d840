#pragma once

#include "ledger/RegisterForms.h"

namespace ledger {

// 应收款修改: changes one receivable entry.
class Tyingshouxiugai : public RegisterChangeForm {
    Q_OBJECT
public:
    explicit Tyingshouxiugai(QWidget* parent = nullptr);
};

} // namespace ledger
