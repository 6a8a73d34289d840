/*
 * Keeps an editable combo box's items replaceable without losing what the user is typing, and
 * announces each list opening first.
 */
#include "ui/RefillingComboBox.h"

#include "store/ChineseOrder.h"

#include <QLineEdit>

namespace ui {

RefillingComboBox::RefillingComboBox(QWidget* parent)
    : QComboBox(parent) {
    setEditable(true);
    // Enter must not add the typed text as a new item.
    setInsertPolicy(QComboBox::NoInsert);
    // Completion would replace what the user typed with the first match.
    setCompleter(nullptr);
}

void RefillingComboBox::refill(const QStringList& items) {
    // clear() empties the edit text too, so the text and the cursor are saved first and put back
    // afterwards.
    const QString typed = currentText();
    const int cursor = lineEdit()->cursorPosition();
    clear();
    addItems(sorted_ ? store::sortedChinese(items) : items);
    setEditText(typed);
    lineEdit()->setCursorPosition(cursor);
}

void RefillingComboBox::empty() {
    clear();
    setEditText({});
}

void RefillingComboBox::showPopup() {
    // Emitted before the list opens, so a slot connected to it can refill the items first.
    emit aboutToShowPopup();
    QComboBox::showPopup();
}

} // namespace ui
