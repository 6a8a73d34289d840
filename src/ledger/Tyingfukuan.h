#pragma once

#include "ledger/RegisterWindow.h"

namespace ledger {

// 应付款管理/录账: what the firm owes its suppliers.
class Tyingfukuan : public RegisterWindow {
    Q_OBJECT
public:
    explicit Tyingfukuan(QWidget* parent = nullptr);
};

} // namespace ledger
