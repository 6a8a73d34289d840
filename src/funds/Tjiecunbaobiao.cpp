#include "funds/Tjiecunbaobiao.h"

#include "funds/Balances.h"
#include "funds/Tzhuanyi.h"
#include "store/TDM1.h"
#include "ui/ButtonRow.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/Handler.h"
#include "ui/Named.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace funds {

using store::DM1;
using ui::named;

Tjiecunbaobiao::Tjiecunbaobiao(QWidget* parent)
    : TaskWindow(parent,
                 Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , DBGridEh2(named(new ui::DataGrid, "DBGridEh2"))
    , BitBtn5(named(new QPushButton(QStringLiteral("账户间资金转移")), "BitBtn5"))
    , BitBtn4(named(new QPushButton(QStringLiteral("导出到EXCEL")), "BitBtn4"))
    , BitBtn2(named(new QPushButton(QStringLiteral("退出")), "BitBtn2")) {
    setObjectName(QStringLiteral("Tjiecunbaobiao"));
    setWindowTitle(QStringLiteral("银行账户资金管理"));

    DBGridEh2->setColumns({
        {QStringLiteral("银行账户"), {}, 200, ui::Footer::fixed(QStringLiteral("合计"))},
        {QStringLiteral("金额"), QStringLiteral("金额(元)"), 150, ui::Footer::sum()},
    });
    DBGridEh2->setModel(&DM1.ADOQuery13);
    DBGridEh2->setSortingEnabled(true);
    DBGridEh2->setFindEnabled(true);

    // Enter has no meaning in this window: no button is the default, so Enter in the list starts no transfer.
    // A button that has the focus still takes Enter as a click.
    for (QPushButton* button : {BitBtn5, BitBtn4, BitBtn2}) {
        button->setMinimumSize(button->sizeHint().width() + 24, 30);
        button->setAutoDefault(false);
        ui::onEnter(button, [button] { button->click(); });
    }
    auto* list = new QGroupBox(QStringLiteral("银行账户资金列表"));
    (new QVBoxLayout(list))->addWidget(DBGridEh2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list, 1);
    layout->addLayout(ui::centredButtons({BitBtn5, BitBtn4, BitBtn2}));
    resize(420, 460);

    ui::onClick(BitBtn5, this, &Tjiecunbaobiao::BitBtn5Click);
    ui::onClick(BitBtn4, this, &Tjiecunbaobiao::BitBtn4Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tjiecunbaobiao::FormShow() {
    openBalanceList(DM1.ADOQuery13);
}

void Tjiecunbaobiao::BitBtn5Click() {
    // The dialog refreshes the list itself after every transfer it saves.
    if (transfer_)
        ui::showModal(*transfer_);
}

void Tjiecunbaobiao::BitBtn4Click() {
    exporter_.run(*DBGridEh2, QStringLiteral("银行账户资金报表"));
}

} // namespace funds
