/*
 * Attaches event filters to form fields. onExit runs a handler after a field loses focus to
 * somewhere inside the window. onMemoEnter makes a plain Enter in a memo run an action, while
 * Shift+Enter or Ctrl+Enter still inserts a line break. Each filter is parented to its widget, so
 * it is destroyed with the widget, and it runs its callback through ui::guarded.
 */
#include "masterdata/FormParts.h"

#include "ui/Handler.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace masterdata {

namespace {

class ExitFilter : public QObject {
public:
    ExitFilter(QWidget* field, std::function<void()> handler)
        : QObject(field)
        , field_(field)
        , handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the focus reasons listed in movesWithinWindow count. Focus lost to window
        // activation, a popup or the menu bar does not run the handler.
        if (event->type() == QEvent::FocusOut && movesWithinWindow(static_cast<QFocusEvent*>(event)->reason())) {
            // The zero-delay shot runs the handler after the focus change has completed. The
            // visibility check skips it when the field's window was hidden in the meantime, for
            // example by a button that closed the dialog.
            QTimer::singleShot(0, this, [this] {
                if (field_->isVisible())
                    ui::guarded(handler_);
            });
        }
        // The focus event itself is never swallowed; the field still gets its normal FocusOut
        // handling.
        return QObject::eventFilter(watched, event);
    }

private:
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
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Every key other than Return and Enter goes to the memo unfiltered.
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // A line break with Shift or Ctrl is inserted by hand, because the event is consumed
        // either way by the return true below.
        if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
            memo_->insertPlainText(QStringLiteral("\n"));
        else
            ui::guarded(action_);
        return true;
    }

private:
    QPlainTextEdit* memo_;
    std::function<void()> action_;
};

} // namespace

void onExit(QWidget* field, std::function<void()> handler) {
    field->installEventFilter(new ExitFilter(field, std::move(handler)));
}

void onMemoEnter(QPlainTextEdit* memo, std::function<void()> action) {
    memo->installEventFilter(new MemoEnterFilter(memo, std::move(action)));
}

} // namespace masterdata
