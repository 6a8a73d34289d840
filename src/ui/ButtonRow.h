#pragma once

#include <initializer_list>

class QHBoxLayout;
class QPushButton;

namespace ui {

// A window's buttons side by side in the middle of a row.
QHBoxLayout* centredButtons(std::initializer_list<QPushButton*> buttons);

} // namespace ui
