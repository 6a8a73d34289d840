#pragma once

#include "masterdata/NameListWindow.h"

namespace masterdata {

// 银行账户设置: the bank and cash accounts.
class Tzhanghu : public NameListWindow {
    Q_OBJECT
public:
    explicit Tzhanghu(QWidget* parent = nullptr);
};

} // namespace masterdata
