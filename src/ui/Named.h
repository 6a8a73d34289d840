#pragma once

#include <QString>

namespace ui {

// Gives a widget its component name, so tests and later code find it by that name.
template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace ui
