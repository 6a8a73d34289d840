#pragma once

#include <QString>
#include <functional>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace ui {

// Gives a widget its component name, so tests and later code find it by that name.
template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Enter (either key) in `field` runs `action` and goes no further, so it never reaches the window's default
// button. The action runs guarded.
void onEnter(QWidget* field, std::function<void()> action);

// A window's buttons side by side in the middle of a row.
QHBoxLayout* centredButtons(std::initializer_list<QPushButton*> buttons);

} // namespace ui
