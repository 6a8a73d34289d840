#pragma once

#include <QComboBox>

namespace ui {

// An editable drop-down list that asks its window to refill it just before the list opens, so it always
// shows what the database holds now.
class RefillingComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit RefillingComboBox(QWidget* parent = nullptr);
    // A sorted box keeps what refill() gives it in Chinese order.
    void setSorted(bool sorted) { sorted_ = sorted; }
    bool isSorted() const { return sorted_; }
    // Replaces the items, keeping the typed text and where the cursor stands in it.
    void refill(const QStringList& items);
    // Empties the list and the typed text.
    void empty();
    void showPopup() override;

signals:
    void aboutToShowPopup();

private:
    bool sorted_ = false;
};

} // namespace ui
