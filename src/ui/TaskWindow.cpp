#include "ui/TaskWindow.h"

#include "ui/Handler.h"

#include <QShowEvent>

namespace ui {

void TaskWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restoring a minimised window sends a spontaneous show event; the showing steps belong to opening only.
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

} // namespace ui
