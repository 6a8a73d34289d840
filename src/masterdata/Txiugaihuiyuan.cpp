/*
 * Edits one existing merchant; the list window fills this dialog and sets the old name before
 * showing it. The old name marks the row that changeMerchant changes and is excluded from the
 * clash test. nameIsFree runs that test through DM1.ADOall when the name field is left and again
 * on save. A successful save requeries DM1.ADOQuery3 and closes.
 */
#include "masterdata/Txiugaihuiyuan.h"

#include "masterdata/Merchants.h"
#include "store/TDM1.h"
#include "ui/ButtonRow.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/Handler.h"
#include "ui/Named.h"
#include "ui/RequiredFields.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace masterdata {

using store::DM1;
using store::Statement;
using ui::named;

Txiugaihuiyuan::Txiugaihuiyuan(QWidget* parent)
    : TaskWindow(parent)
    , BitBtn1(named(new QPushButton(QStringLiteral("保存")), "BitBtn1"))
    , BitBtn2(named(new QPushButton(QStringLiteral("退出")), "BitBtn2"))
    , fields(BitBtn1) {
    setObjectName(QStringLiteral("Txiugaihuiyuan"));
    setWindowTitle(QStringLiteral("修改供应商（客户）信息"));

    auto* group = new QGroupBox(QStringLiteral("商家信息"));
    group->setLayout(fields.makeLayout());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(ui::centredButtons({BitBtn1, BitBtn2}));
    setMinimumWidth(380);

    ui::onExit(fields.Edit1, [this] { Edit1Exit(); });
    ui::onClick(BitBtn1, this, &Txiugaihuiyuan::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void Txiugaihuiyuan::FormShow() {
    // Categories are refilled on each showing.
    fields.refillCategories();
    fields.Edit1->setFocus();
}

bool Txiugaihuiyuan::nameIsFree() {
    DM1.ADOall.close();
    // For example, renaming A to B finds a row only if another merchant is named B; keeping the
    // name A finds nothing because of the <> test.
    DM1.ADOall.setSql(Statement("select 商家名称 from 商家 where (商家名称='{name}')and(商家名称<>'{oldName}')")
                          .text("name", fields.Edit1->text())
                          .text("oldName", oldName_));
    DM1.ADOall.open();
    if (DM1.ADOall.eof())
        return true;
    ui::tell(QStringLiteral("该商家名称已经存在！"), QStringLiteral("提示"), ui::Icon::Error);
    fields.Edit1->clear();
    fields.Edit1->setFocus();
    return false;
}

void Txiugaihuiyuan::Edit1Exit() {
    nameIsFree();
}

void Txiugaihuiyuan::BitBtn1Click() {
    // An empty name is refused before the clash test.
    if (!ui::requiredFilled({{.field = fields.Edit1, .message = QStringLiteral("商家名称不能为空！")}}))
        return;
    if (!nameIsFree())
        return;
    try {
        changeMerchant(oldName_, fields.merchant());
    } catch (const store::UserError& error) {
        ui::showMessage(error.message());
        return;
    }
    ui::tell(QStringLiteral("修改商家信息成功！"), QStringLiteral("提示"), ui::Icon::Information);
    DM1.ADOQuery3.requery();
    accept();
}

} // namespace masterdata
