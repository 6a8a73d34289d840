/*
 * Sets which caption buttons a dialog shows, through Qt window flags and, on X11, through the
 * Motif hints property. setCaptionButtons rewrites the flags and keeps one HintsWriter child per
 * window that holds the chosen set. On each Show, that writer turns the set into five hint words
 * with windowManagerHints and writes them to the native window. captionButtons reads the set back
 * from the same writer.
 */
#include "ui/CaptionButtons.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <xcb/xcb.h>

namespace ui {

namespace {

// From the Motif window manager protocol, which every X11 window manager reads.
enum : quint32 {
    hintsFunctions = 1u << 0,
    hintsDecorations = 1u << 1,
    functionMove = 1u << 2,
    functionMinimise = 1u << 3,
    functionMaximise = 1u << 4,
    functionClose = 1u << 5,
    decorationBorder = 1u << 1,
    decorationTitle = 1u << 3,
    decorationMenu = 1u << 4,
    decorationMinimise = 1u << 5,
    decorationMaximise = 1u << 6,
};

void writeWindowManagerHints(QWidget* window, CaptionButtons buttons) {
    // Only the X11 platform talks to a window manager (the headless one may offer an X11 interface too).
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->internalWinId())
        return;
    // Each lookup that fails returns quietly, leaving Qt's own hints in place.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    static const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom)
        return;
    const std::array<quint32, 5> hints = windowManagerHints(buttons);
    // Replaces the whole property; its type is the hints atom itself, in five 32-bit items.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->internalWinId()), atom->atom,
                        atom->atom, 32, quint32(hints.size()), hints.data());
    // Sent at once instead of waiting in the buffer.
    xcb_flush(connection);
    // The reply was allocated by xcb and is freed with free.
    free(atom);
}

const char writerName[] = "captionButtonsWriter";

// Qt writes its own hints whenever it creates the native window; ours follow just before the window maps.
class HintsWriter : public QObject {
public:
    // Parented to the window, so it goes with it; the object name is how writerOf finds it.
    HintsWriter(QWidget* window, CaptionButtons buttons)
        : QObject(window)
        , buttons_(buttons) {
        setObjectName(QLatin1String(writerName));
    }

    CaptionButtons buttons() const { return buttons_; }
    void setButtons(CaptionButtons buttons) { buttons_ = buttons; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            writeWindowManagerHints(static_cast<QWidget*>(watched), buttons_);
        // Returning false lets the Show reach the window as usual.
        return false;
    }

private:
    CaptionButtons buttons_;
};

HintsWriter* writerOf(const QWidget* window) {
    // The cast relies on no other direct child bearing this name.
    return static_cast<HintsWriter*>(
        window->findChild<QObject*>(QLatin1String(writerName), Qt::FindDirectChildrenOnly));
}

} // namespace

// Move, border and title are always on. Close alone gives functions 4|32 = 36 and decorations 2|8
// = 10, so the result is {3, 36, 10, 0, 0}; Close has no decoration bit of its own.
std::array<quint32, 5> windowManagerHints(CaptionButtons buttons) {
    quint32 functions = functionMove;
    quint32 decorations = decorationBorder | decorationTitle;
    if (buttons & CaptionButton::SystemMenu)
        decorations |= decorationMenu;
    if (buttons & CaptionButton::Minimise) {
        functions |= functionMinimise;
        decorations |= decorationMinimise;
    }
    if (buttons & CaptionButton::Maximise) {
        functions |= functionMaximise;
        decorations |= decorationMaximise;
    }
    if (buttons & CaptionButton::Close)
        functions |= functionClose;
    return {hintsFunctions | hintsDecorations, functions, decorations, 0, 0};
}

void setCaptionButtons(QWidget* window, CaptionButtons buttons) {
    Qt::WindowFlags flags =
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | (window->windowFlags() & Qt::WindowStaysOnTopHint);
    if (buttons & CaptionButton::SystemMenu)
        flags |= Qt::WindowSystemMenuHint;
    if (buttons & CaptionButton::Minimise)
        flags |= Qt::WindowMinimizeButtonHint;
    if (buttons & CaptionButton::Maximise)
        flags |= Qt::WindowMaximizeButtonHint;
    if (buttons & CaptionButton::Close)
        flags |= Qt::WindowCloseButtonHint;
    window->setWindowFlags(flags);
    // One writer per window, so a later choice is the one the window manager gets.
    if (HintsWriter* writer = writerOf(window))
        writer->setButtons(buttons);
    else
        window->installEventFilter(new HintsWriter(window, buttons));
}

std::optional<CaptionButtons> captionButtons(const QWidget* window) {
    // Gives nullopt for a window never passed to setCaptionButtons.
    if (const HintsWriter* writer = writerOf(window))
        return writer->buttons();
    return std::nullopt;
}

} // namespace ui
