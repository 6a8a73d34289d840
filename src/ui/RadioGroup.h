#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace ui {

// A captioned group of radio buttons laid out in columns, chosen by index; -1 when none is chosen.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton* button(int index) const { return buttons_.value(index); }

signals:
    // The chosen item changed, by the user or by setItemIndex.
    void itemIndexChanged(int index);

private:
    QButtonGroup* group_;
    QList<QRadioButton*> buttons_;
};

} // namespace ui
