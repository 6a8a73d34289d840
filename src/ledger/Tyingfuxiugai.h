#pragma once

#include "ledger/RegisterForms.h"

namespace ledger {

// 应付款修改: changes one payable entry.
class Tyingfuxiugai : public RegisterChangeForm {
    Q_OBJECT
public:
    explicit Tyingfuxiugai(QWidget* parent = nullptr);
};

} // namespace ledger
