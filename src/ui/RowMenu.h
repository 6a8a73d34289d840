#pragma once

class QAbstractItemView;
class QMenu;

namespace ui {

// Gives a grid its row menu: a right click makes the row under the mouse the current one, so an item acts
// on the row that was clicked, and opens `menu` there. A click below the last row leaves the current row
// as it is; the menu opens all the same.
void attachRowMenu(QAbstractItemView& view, QMenu& menu);

} // namespace ui
