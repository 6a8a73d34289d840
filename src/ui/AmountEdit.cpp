/*
 * Filters typed and input-method text down to the characters accepts() allows.
 */
#include "ui/AmountEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>

namespace ui {

AmountEdit::AmountEdit(QWidget* parent, bool allowMinus)
    : QLineEdit(parent)
    , allowMinus_(allowMinus) {}

void AmountEdit::keyPressEvent(QKeyEvent* event) {
    // Control characters (Backspace, Tab) and shortcuts pass; every other character must be one an amount holds.
    const QString text = event->text();
    // Ctrl or Alt shortcuts and control characters skip the check. One bad character drops the
    // whole key.
    if (!text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        std::any_of(text.cbegin(), text.cend(), [this](QChar c) { return c.unicode() >= 32 && !accepts(c); })) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void AmountEdit::inputMethodEvent(QInputMethodEvent* event) {
    QString kept;
    for (const QChar c : event->commitString())
        if (accepts(c))
            kept += c;
    // Nothing was removed, so the original event goes on untouched.
    if (kept == event->commitString()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Keeps the preedit and the replacement range but commits only the kept characters, so
    // committing 12元 inserts 12.
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    event->accept();
}

} // namespace ui
