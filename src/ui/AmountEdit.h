#pragma once

#include <QLineEdit>

namespace ui {

// An amount field: from the keyboard or an input method it takes only digits, the point and (when allowed)
// the minus sign. Other typed characters from code 32 up — letters, Chinese characters, full-width digits —
// are dropped. Pasted text is not filtered; the save checks the amount.
class AmountEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountEdit(QWidget* parent = nullptr, bool allowMinus = true);
    void setAllowMinus(bool allow) { allowMinus_ = allow; }

protected:
    // A character an amount may hold: a digit, the point and (when allowed) the minus sign.
    bool accepts(QChar c) const { return (c >= u'0' && c <= u'9') || c == u'.' || (allowMinus_ && c == u'-'); }
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool allowMinus_;
};

} // namespace ui
