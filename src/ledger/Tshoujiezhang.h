#pragma once

#include "ledger/SettlementWindow.h"

namespace ledger {

// 应收款结账: money customers pay in, booked into an account.
class Tshoujiezhang : public SettlementWindow {
    Q_OBJECT
public:
    explicit Tshoujiezhang(QWidget* parent = nullptr);
};

} // namespace ledger
