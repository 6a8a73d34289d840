#pragma once

#include "ledger/RegisterWindow.h"

namespace ledger {

// 应收款管理/录账: what customers owe.
class Tyingshoukuan : public RegisterWindow {
    Q_OBJECT
public:
    explicit Tyingshoukuan(QWidget* parent = nullptr);
};

} // namespace ledger
