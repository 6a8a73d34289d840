#pragma once

#include "masterdata/Merchants.h"

#include <QStringList>

class QAbstractButton;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPlainTextEdit;

namespace masterdata {

// The three categories the receivable and payable windows understand.
inline const QStringList merchantCategories{QStringLiteral("供应商"), QStringLiteral("客户"),
                                            QStringLiteral("供应商+客户")};

// The six fields of a merchant, shared by the new-merchant form and the modify dialog. Enter walks
// name → category → contact → telephone → address → remark → the save button.
struct MerchantFields {
    explicit MerchantFields(QAbstractButton* save);

    QLineEdit* Edit1;      // 商家名称
    QComboBox* ComboBox1;  // 类别, editable
    QLineEdit* Edit2;      // 联系人
    QLineEdit* Edit3;      // 联系电话
    QPlainTextEdit* Memo1; // 地址
    QPlainTextEdit* Memo2; // 备注

    // The labelled fields, for the window's own group box.
    QFormLayout* makeLayout() const;
    // Puts the three categories back into the list, keeping the text in the box.
    void refillCategories();
    // The six fields as typed.
    Merchant merchant() const;
    // Empties name, contact, telephone, address and remark; the category stays.
    void clearTexts();
};

} // namespace masterdata
