/*
 * Attaches Enter and focus-exit behaviour to input fields by installing event filters that are
 * children of the field, so each filter dies with its field. The plain Enter filter swallows the
 * key and runs an action. The exit filter reacts to focus moving within the window and defers its
 * handler to the next event-loop pass. The memo filter handles Enter the same way but turns Shift
 * or Ctrl with Enter into a newline.
 */
#include "ui/FieldKeys.h"

#include "ui/Handler.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

namespace ui {

namespace {

bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

class EnterFilter : public QObject {
public:
    EnterFilter(QObject* parent, std::function<void()> action)
        : QObject(parent)
        , action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (isEnter(event)) {
            guarded(action_);
            // Returning true consumes the key, so the window's default button never receives it.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> action_;
};

class ExitFilter : public QObject {
public:
    ExitFilter(QWidget* field, std::function<void()> handler)
        : QObject(field)
        , field_(field)
        , handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && movesWithinWindow(static_cast<QFocusEvent*>(event)->reason())) {
            // The zero-delay timer fires after the focus change completes. Its context is this
            // filter, so it is dropped if the field is destroyed first, and the visibility check
            // skips it once the window is closed.
            QTimer::singleShot(0, this, [this] {
                if (field_->isVisible())
                    guarded(handler_);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // ActiveWindowFocusReason and PopupFocusReason are left out, so switching windows or opening a
    // popup does not count as leaving.
    static bool movesWithinWindow(Qt::FocusReason reason) {
        return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
               reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
    }

    QWidget* field_;
    std::function<void()> handler_;
};

class MemoEnterFilter : public QObject {
public:
    MemoEnterFilter(QPlainTextEdit* memo, std::function<void()> action)
        : QObject(memo)
        , memo_(memo)
        , action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!isEnter(event))
            return QObject::eventFilter(watched, event);
        // The memo consumes every Enter either way, so it never reaches the default button.
        if (static_cast<QKeyEvent*>(event)->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
            memo_->insertPlainText(QStringLiteral("\n"));
        else
            guarded(action_);
        return true;
    }

private:
    QPlainTextEdit* memo_;
    std::function<void()> action_;
};

} // namespace

void onEnter(QWidget* field, std::function<void()> action) {
    field->installEventFilter(new EnterFilter(field, std::move(action)));
}

void onExit(QWidget* field, std::function<void()> handler) {
    field->installEventFilter(new ExitFilter(field, std::move(handler)));
}

void onMemoEnter(QPlainTextEdit* memo, std::function<void()> action) {
    memo->installEventFilter(new MemoEnterFilter(memo, std::move(action)));
}

} // namespace ui
