/*
 * Paints a register window in its kind's colour; a kind without a colour keeps the default
 * palette.
 */
#include "ledger/RegisterKinds.h"

#include <QWidget>

namespace ledger {

void paintBackground(QWidget& window, const RegisterKind& kind) {
    if (!kind.background)
        return;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(*kind.background));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

} // namespace ledger
