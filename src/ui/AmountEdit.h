#pragma once

#include <QLineEdit>

namespace ui {

// An amount field: typed characters from code 32 to 254 other than digits, "." and (when allowed) "-" are
// dropped. Pasted text is not filtered; the save checks the amount.
class AmountEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountEdit(QWidget* parent = nullptr, bool allowMinus = true);
    void setAllowMinus(bool allow) { allowMinus_ = allow; }
    bool allowsMinus() const { return allowMinus_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool allowMinus_;
};

} // namespace ui
