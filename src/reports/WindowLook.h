#pragma once

class QDateEdit;
class QGroupBox;
class QWidget;

namespace reports {

// A group whose caption is red while what it holds keeps the usual colours.
void redCaption(QGroupBox& group);
// Red text, and bold.
void redBold(QWidget& widget);
// A date picker with its calendar, wide enough for the whole date.
QDateEdit* datePicker(const char* name);

} // namespace reports
