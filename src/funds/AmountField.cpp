/*
 * Key presses carrying a character above code 254 are swallowed unless Control or Alt is held. An
 * input-method commit loses every character that accepts refuses, and what is left goes on to the
 * base edit.
 */
#include "funds/AmountField.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>

namespace funds {

AmountField::AmountField(bool allowMinus, QWidget* parent)
    : AmountEdit(parent, allowMinus) {}

void AmountField::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (!text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 254; })) {
        event->accept();
        return;
    }
    AmountEdit::keyPressEvent(event);
}

void AmountField::inputMethodEvent(QInputMethodEvent* event) {
    QString kept;
    for (const QChar c : event->commitString())
        if (accepts(c))
            kept += c;
    if (kept == event->commitString()) {
        AmountEdit::inputMethodEvent(event);
        return;
    }
    // The rebuilt event keeps the preedit and replacement range but commits only the kept
    // characters.
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    AmountEdit::inputMethodEvent(&filtered);
    event->accept();
}

} // namespace funds
