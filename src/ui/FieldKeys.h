#pragma once

#include <functional>

class QPlainTextEdit;
class QWidget;

namespace ui {

// Enter (either key) in `field` runs `action` and goes no further, so it never reaches the window's default
// button. The action runs guarded.
void onEnter(QWidget* field, std::function<void()> action);

// Runs `handler` after the focus has left `field` for another control of its window (Tab, Enter, a click).
// It runs once the focus has settled, so it may show a message and put the focus back; it does not run when
// the window loses the focus as a whole or has been closed meanwhile. The handler runs guarded.
void onExit(QWidget* field, std::function<void()> handler);

// Enter in a memo moves on like in the other fields; Shift+Enter or Ctrl+Enter starts a new line.
void onMemoEnter(QPlainTextEdit* memo, std::function<void()> action);

} // namespace ui
