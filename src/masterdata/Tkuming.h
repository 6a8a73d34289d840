#pragma once

#include "masterdata/NameListWindow.h"

namespace masterdata {

// 分店名称设置: the branches.
class Tkuming : public NameListWindow {
    Q_OBJECT
public:
    explicit Tkuming(QWidget* parent = nullptr);
};

} // namespace masterdata
