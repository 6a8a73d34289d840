/*
 * Adds a right-click row menu to an item view.
 */
#include "ui/RowMenu.h"

#include <QAbstractItemView>
#include <QMenu>

namespace ui {

void attachRowMenu(QAbstractItemView& view, QMenu& menu) {
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    // The connection lives only as long as `menu`. The point comes in viewport coordinates, which
    // indexAt expects and which are mapped to the screen for the popup.
    QObject::connect(&view, &QWidget::customContextMenuRequested, &menu, [&view, &menu](const QPoint& at) {
        const QModelIndex index = view.indexAt(at);
        if (index.isValid()) {
            view.setCurrentIndex(index);
            view.scrollTo(index);
        }
        menu.popup(view.viewport()->mapToGlobal(at));
    });
}

} // namespace ui
