/*
 * Returns a new row with a stretch on both sides, centring the buttons; the caller places it.
 */
#include "ui/ButtonRow.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace ui {

QHBoxLayout* centredButtons(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons)
        row->addWidget(button);
    row->addStretch();
    return row;
}

} // namespace ui
