#include "ui/TaskWindow.h"

#include "ui/Handler.h"

namespace ui {

void TaskWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    guarded([this] { FormShow(); });
}

} // namespace ui
