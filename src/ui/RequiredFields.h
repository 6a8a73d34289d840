#pragma once

#include "ui/Dialogs.h"

#include <QString>
#include <initializer_list>

class QWidget;

namespace ui {

// A field the user must fill before a save goes on, and how the window asks for it.
struct RequiredField {
    QWidget* field = nullptr; // a line edit, a drop-down list or a memo
    QString message;
    QString caption = QStringLiteral("提示");
    Icon icon = Icon::Error;
    bool plain = false;       // the plain message dialog instead of a message box
    QWidget* focus = nullptr; // where the focus goes when it is empty; the field itself when none is given
};

// The text a required field holds, without blanks around it.
QString requiredText(const QWidget& field);

// Trims the blanks around each field's text (written back, so what is saved is what shows), then asks for the
// first one left empty: its message, and the focus on it. True when every field holds something.
bool requiredFilled(std::initializer_list<RequiredField> fields);

} // namespace ui
