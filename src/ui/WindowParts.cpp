/*
 * Small window helpers: an Enter key that runs an action on a field, and a row of buttons centred
 * between two stretches.
 */
#include "ui/WindowParts.h"

#include "ui/Handler.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace ui {

namespace {

// Turns each Return or Enter press on the watched widget into a call to its action.
class EnterFilter : public QObject {
public:
    // Its parent is the field, so the filter is deleted with it.
    EnterFilter(QObject* parent, std::function<void()> action)
        : QObject(parent)
        , action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                guarded(action_);
                // The key is consumed and never reaches the field or the window.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

} // namespace

void onEnter(QWidget* field, std::function<void()> action) {
    // A field given several actions has several filters, and the one installed last sees the key
    // first.
    field->installEventFilter(new EnterFilter(field, std::move(action)));
}

QHBoxLayout* centredButtons(std::initializer_list<QPushButton*> buttons) {
    // The layout has no parent; the caller adds it to a window's layout.
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons)
        row->addWidget(button);
    row->addStretch();
    return row;
}

} // namespace ui
