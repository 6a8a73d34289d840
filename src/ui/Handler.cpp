/*
 * Runs a handler and reports an escaping UserError by its message, or any other std::exception by
 * its what() text, through showError.
 */
#include "ui/Handler.h"

#include "store/DbError.h"
#include "ui/Dialogs.h"

namespace ui {

void guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const store::UserError& error) {
        showError(error.message());
    } catch (const std::exception& error) {
        showError(QString::fromLocal8Bit(error.what()));
    }
}

} // namespace ui
