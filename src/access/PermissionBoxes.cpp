/*
 * Builds the grid of permission check boxes that the operator windows share, and copies flag
 * values between those boxes and a Flags array. makePermissionGroup fills the caller's FlagBoxes
 * array, and the other functions read and write it by index, so it must run first.
 */
#include "access/PermissionBoxes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

namespace operators {

QGroupBox* makePermissionGroup(FlagBoxes& boxes, int columns) {
    auto* group = new QGroupBox(QStringLiteral("权限列表"));
    auto* layout = new QGridLayout(group);
    layout->setVerticalSpacing(4);
    // Rows are flagCount divided by columns, rounded up. With 13 flags and 2 columns that gives 7
    // rows, so flag 8 lands at row 7 % 7 = 0 and column 7 / 7 = 1.
    const int rows = (flagCount + columns - 1) / columns;
    for (const PermissionFlag& flag : permissionFlags) {
        auto* box = new QCheckBox(QString::fromUtf8(flag.caption));
        box->setObjectName(QStringLiteral("CheckBox%1").arg(flag.number));
        // Slot number minus one matches the Flags layout, so box i always stands for flag i + 1.
        boxes[flag.number - 1] = box;
        layout->addWidget(box, (flag.number - 1) % rows, (flag.number - 1) / rows);
    }
    return group;
}

Flags checkedFlags(const FlagBoxes& boxes) {
    Flags flags{};
    for (int i = 0; i < flagCount; ++i)
        flags[i] = boxes[i]->isChecked();
    return flags;
}

void showFlags(const FlagBoxes& boxes, const Flags& flags) {
    for (int i = 0; i < flagCount; ++i)
        boxes[i]->setChecked(flags[i]);
}

void toggleAllFlags(QPushButton* button, const FlagBoxes& boxes) {
    // The button's own caption holds the toggle state; no other field records it.
    const bool selectAll = button->text() == QStringLiteral("全选");
    button->setText(selectAll ? QStringLiteral("全清") : QStringLiteral("全选"));
    Flags flags;
    flags.fill(selectAll);
    showFlags(boxes, flags);
}

} // namespace operators
