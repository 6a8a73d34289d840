#include "ui/RedText.h"

#include <QGroupBox>

namespace ui {

void redCaption(QGroupBox& group) {
    // The caption is drawn with the group's own palette; the palette's text roles otherwise flow on to
    // the labels and lists inside, so those get the usual colours back explicitly.
    const QPalette usual = group.palette();
    QPalette red = usual;
    red.setColor(QPalette::WindowText, Qt::red);
    group.setPalette(red);
    for (QWidget* child : group.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QPalette own = child->palette();
        own.setColor(QPalette::WindowText, usual.color(QPalette::WindowText));
        child->setPalette(own);
    }
}

void redText(QWidget& widget) {
    QPalette red = widget.palette();
    red.setColor(QPalette::WindowText, Qt::red);
    widget.setPalette(red);
}

void redBold(QWidget& widget) {
    QPalette red = widget.palette();
    red.setColor(QPalette::WindowText, Qt::red);
    red.setColor(QPalette::ButtonText, Qt::red);
    widget.setPalette(red);
    QFont bold = widget.font();
    bold.setBold(true);
    widget.setFont(bold);
}

} // namespace ui
