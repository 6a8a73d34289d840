#pragma once

#include "masterdata/NameEntryWindow.h"

namespace masterdata {

// 新增分店: adds branches.
class Txinkufang : public NameEntryWindow {
    Q_OBJECT
public:
    explicit Txinkufang(QWidget* parent = nullptr);
};

} // namespace masterdata
