/*
 * Builds a captioned box of radio buttons and reports the chosen one by its position in `items`.
 * Each button's id in the button group is that position, so the group's checked id, -1 when none
 * is checked, is the index. With 3 columns, item 4 goes to row 1, column 1.
 */
#include "ui/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace ui {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent)
    , group_(new QButtonGroup(this)) {
    auto* layout = new QGridLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i]);
        button->setObjectName(QStringLiteral("RadioItem%1").arg(i));
        buttons_ << button;
        group_->addButton(button, i);
        layout->addWidget(button, i / columns, i % columns);
    }
    // Changing the choice toggles two buttons, the old one off and the new one on; only the one
    // turned on reports, so each change emits once.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit itemIndexChanged(id);
    });
}

int RadioGroup::itemIndex() const {
    return group_->checkedId();
}

void RadioGroup::setItemIndex(int index) {
    // An index outside the list gives no button and changes nothing.
    if (QRadioButton* chosen = buttons_.value(index))
        chosen->setChecked(true);
}

} // namespace ui
