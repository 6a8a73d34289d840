#include "ui/AmountEdit.h"

#include <QKeyEvent>

namespace ui {

AmountEdit::AmountEdit(QWidget* parent, bool allowMinus)
    : QLineEdit(parent)
    , allowMinus_(allowMinus) {}

void AmountEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (text.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const char16_t c = text[0].unicode();
        if (c >= 32 && c <= 254 && !accepts(text[0])) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace ui
