#pragma once

#include <QFlags>
#include <QtGlobal>
#include <array>
#include <optional>

class QWidget;

namespace ui {

// The buttons a window's caption bar carries, exactly.
enum class CaptionButton { SystemMenu = 1, Minimise = 2, Maximise = 4, Close = 8 };
Q_DECLARE_FLAGS(CaptionButtons, CaptionButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(CaptionButtons)

// Makes `window` a dialog whose caption bar carries exactly `buttons`. Qt's window flags alone cannot say "no
// buttons" to an X11 window manager (a window without a button flag is allowed every function), so on X11
// the window manager hints are written as well, each time the window is shown.
void setCaptionButtons(QWidget* window, CaptionButtons buttons);

// The buttons setCaptionButtons gave `window`; none when its caption bar was left to Qt's flags alone.
std::optional<CaptionButtons> captionButtons(const QWidget* window);

// The _MOTIF_WM_HINTS words (flags, functions, decorations, input mode, status) for these buttons on a
// window of fixed size.
std::array<quint32, 5> windowManagerHints(CaptionButtons buttons);

} // namespace ui
