#pragma once

#include "masterdata/NameEntryWindow.h"

namespace masterdata {

// 新增银行账户: adds bank or cash accounts.
class Txinzhanghu : public NameEntryWindow {
    Q_OBJECT
public:
    explicit Txinzhanghu(QWidget* parent = nullptr);
};

} // namespace masterdata
