#pragma once

#include "access/PermissionFlags.h"

#include <QString>
#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QWidget;

namespace operators {

using FlagBoxes = std::array<QCheckBox*, flagCount>;

// The group "权限列表" with CheckBox1 … CheckBox13 captioned after the flags, in flag order down the
// columns. Returns the group; its layout is a grid with one free row below the boxes.
QGroupBox* makePermissionGroup(FlagBoxes& boxes, int columns);
Flags checkedFlags(const FlagBoxes& boxes);
void showFlags(const FlagBoxes& boxes, const Flags& flags);

// The select-all button: "全选" checks every box and turns into "全清", which unchecks them all again.
void toggleAllFlags(QPushButton* button, const FlagBoxes& boxes);

} // namespace operators
