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

protected:
    // A character an amount may hold: a digit, the point and (when allowed) the minus sign.
    bool accepts(QChar c) const { return (c >= u'0' && c <= u'9') || c == u'.' || (allowMinus_ && c == u'-'); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool allowMinus_;
};

} // namespace ui
