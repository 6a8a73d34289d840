/*
 * Builds the six merchant widgets and the Enter-key chain between them, ending at the save button
 * passed in. makeLayout places the widgets under their labels, merchant() reads them into a
 * Merchant, and clearTexts and refillCategories reset them between entries.
 */
#include "masterdata/MerchantFields.h"
#include "ui/FieldKeys.h"
#include "ui/Named.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace masterdata {

using ui::named;

MerchantFields::MerchantFields(QAbstractButton* save)
    : Edit1(named(new QLineEdit, "Edit1"))
    , ComboBox1(named(new QComboBox, "ComboBox1"))
    , Edit2(named(new QLineEdit, "Edit2"))
    , Edit3(named(new QLineEdit, "Edit3"))
    , Memo1(named(new QPlainTextEdit, "Memo1"))
    , Memo2(named(new QPlainTextEdit, "Memo2")) {
    // Editable with NoInsert: a category typed outside the three stays as the box's text, which
    // merchant() returns, but it is never added to the list.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems(merchantCategories);
    for (QPlainTextEdit* memo : {Memo1, Memo2}) {
        // Tab leaves the memo instead of inserting a tab character; Enter is handled by
        // onMemoEnter below.
        memo->setTabChangesFocus(true);
        memo->setFixedHeight(64);
    }
    ui::onEnter(Edit1, [this] { ComboBox1->setFocus(); });
    ui::onEnter(ComboBox1, [this] { Edit2->setFocus(); });
    ui::onEnter(Edit2, [this] { Edit3->setFocus(); });
    ui::onEnter(Edit3, [this] { Memo1->setFocus(); });
    ui::onMemoEnter(Memo1, [this] { Memo2->setFocus(); });
    ui::onMemoEnter(Memo2, [save] { save->setFocus(); });
}

QFormLayout* MerchantFields::makeLayout() const {
    auto* layout = new QFormLayout;
    layout->addRow(QStringLiteral("商家名称"), Edit1);
    layout->addRow(QStringLiteral("类别"), ComboBox1);
    layout->addRow(QStringLiteral("联系人"), Edit2);
    layout->addRow(QStringLiteral("联系电话"), Edit3);
    layout->addRow(QStringLiteral("地址"), Memo1);
    layout->addRow(QStringLiteral("备注"), Memo2);
    return layout;
}

void MerchantFields::refillCategories() {
    // The text is saved first because clear() empties an editable box's text as well.
    // setCurrentText then restores it, even when it is none of the three categories.
    const QString text = ComboBox1->currentText();
    ComboBox1->clear();
    ComboBox1->addItems(merchantCategories);
    ComboBox1->setCurrentText(text);
}

Merchant MerchantFields::merchant() const {
    return {Edit1->text(), ComboBox1->currentText(), Edit2->text(),
            Edit3->text(), Memo1->toPlainText(),     Memo2->toPlainText()};
}

// The combo box is left alone, so the category carries over to the next merchant entered.
void MerchantFields::clearTexts() {
    for (QLineEdit* field : {Edit1, Edit2, Edit3})
        field->clear();
    Memo1->clear();
    Memo2->clear();
}

} // namespace masterdata
