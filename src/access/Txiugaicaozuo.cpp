#include "access/Txiugaicaozuo.h"

#include "access/Operators.h"
#include "ui/Dialogs.h"

#include <QLineEdit>

namespace operators {

Txiugaicaozuo::Txiugaicaozuo(QWidget* parent)
    : OperatorForm(QStringLiteral("Txiugaicaozuo"), QStringLiteral("修改操作人员"), parent) {}

void Txiugaicaozuo::FormShow() {
    Edit3->clear();
    Edit4->clear();
    Edit1->setText(oldName_);
    Edit1->setFocus();
    showFlags(CheckBox, flagsOf(oldName_).value_or(Flags{}));
}

void Txiugaicaozuo::BitBtn1Click() {
    trimFields();
    if (!nameIsGiven() || !passwordsAgree())
        return;
    // Two operators of one name would share every later change and deletion, and a second "系统管理员"
    // would hold the administrator's commands: a new name must be free.
    if (Edit1->text() != oldName_ && !nameIsFree(Edit1->text()))
        return;
    const bool keepPassword = Edit3->text().isEmpty();
    modifyOperator(oldName_, Edit1->text(), keepPassword ? std::nullopt : std::optional(Edit3->text()),
                   checkedFlags(CheckBox));
    ui::tell(QStringLiteral("修改操作人员成功！请牢记编号和密码！"), QStringLiteral("提示"), ui::Icon::Information);
    emit saved();
    accept();
}

} // namespace operators
