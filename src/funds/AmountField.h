#pragma once

#include "ui/AmountEdit.h"

namespace funds {

// An amount edit that also drops what lies beyond code 254 — Chinese characters, full-width digits — whether
// typed or committed by an input method, so the field only ever takes digits, the point and (when allowed)
// the minus sign from the keyboard. Pasted text is left to the save's check.
class AmountField : public ui::AmountEdit {
    Q_OBJECT
public:
    explicit AmountField(bool allowMinus, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
};

} // namespace funds
