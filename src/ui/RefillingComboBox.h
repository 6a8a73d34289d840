#pragma once

#include <QComboBox>

namespace ui {

// An editable drop-down list that asks its window to refill it just before the list opens, so it always
// shows what the database holds now.
class RefillingComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit RefillingComboBox(QWidget* parent = nullptr);
    // Replaces the items, keeping the typed text.
    void refill(const QStringList& items);
    // Empties the list and the typed text.
    void empty();
    void showPopup() override;

signals:
    void aboutToShowPopup();
};

} // namespace ui
