#pragma once

#include "ledger/SettlementWindow.h"

namespace ledger {

// 应付款结账: money paid to suppliers, taken out of an account.
class Tfujiezhang : public SettlementWindow {
    Q_OBJECT
public:
    explicit Tfujiezhang(QWidget* parent = nullptr);
};

} // namespace ledger
