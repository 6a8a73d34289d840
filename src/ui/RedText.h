#pragma once

class QGroupBox;
class QWidget;

namespace ui {

// A group whose caption is red while what it holds keeps the usual colours.
void redCaption(QGroupBox& group);
// Red text.
void redText(QWidget& widget);
// Red text, and bold.
void redBold(QWidget& widget);

} // namespace ui
