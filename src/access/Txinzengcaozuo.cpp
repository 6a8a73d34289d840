/*
 * Add-operator window built on OperatorForm. FormShow empties the fields and boxes. BitBtn1Click
 * validates through the base checks, adds the operator with the checked flags, resets the window
 * for the next entry and emits saved so the list window refreshes.
 */
#include "access/Txinzengcaozuo.h"

#include "access/Operators.h"
#include "ui/Dialogs.h"

#include <QLineEdit>

namespace operators {

Txinzengcaozuo::Txinzengcaozuo(QWidget* parent)
    : OperatorForm(QStringLiteral("Txinzengcaozuo"), QStringLiteral("新增操作人员"), parent) {}

void Txinzengcaozuo::FormShow() {
    Edit1->clear();
    Edit3->clear();
    Edit4->clear();
    showFlags(CheckBox, Flags{});
    Edit1->setFocus();
}

void Txinzengcaozuo::BitBtn1Click() {
    trimFields();
    // The checks run in order: name given, name free, passwords agree. The first one that fails
    // ends the save.
    if (!nameIsGiven() || !nameIsFree(Edit1->text()) || !passwordsAgree())
        return;
    addOperator(Edit1->text(), Edit3->text(), checkedFlags(CheckBox));
    ui::tell(QStringLiteral("新增操作人员成功！"), QStringLiteral("提示"), ui::Icon::Information);
    // The reset comes before saved, and the window stays open.
    FormShow();
    emit saved();
}

} // namespace operators
