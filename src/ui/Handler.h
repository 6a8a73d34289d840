#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QObject>
#include <functional>

namespace ui {

// Runs a handler; an exception it lets out goes to the default error display and the rest of the handler
// is abandoned, so no exception ever crosses Qt's event loop.
void guarded(const std::function<void()>& handler);

// Connects a button's click to a handler through guarded().
template <typename Window> void onClick(QAbstractButton* button, Window* window, void (Window::*handler)()) {
    QObject::connect(button, &QAbstractButton::clicked, window,
                     [window, handler] { guarded([&] { (window->*handler)(); }); });
}

template <typename Window> void onTriggered(QAction* action, Window* window, void (Window::*handler)()) {
    QObject::connect(action, &QAction::triggered, window,
                     [window, handler] { guarded([&] { (window->*handler)(); }); });
}

} // namespace ui
