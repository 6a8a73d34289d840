/*
 * Configures the shared settlement window for payables: the payables side, DM1.ADOQuery9 as the
 * list's query, and 应付款 statements whose {merchant} slot loadList fills. The true flag sends Enter
 * in the remark to the settle button. The values follow SettlementWindowConfig's field order.
 */
#include "ledger/Tfujiezhang.h"

#include "store/TDM1.h"

namespace ledger {

Tfujiezhang::Tfujiezhang(QWidget* parent)
    : SettlementWindow(
          {
              QStringLiteral("Tfujiezhang"),
              QStringLiteral("应付款结账"),
              QStringLiteral("应付款账单一览(请用鼠标双击要单笔结账的记录)"),
              payables(),
              store::DM1.ADOQuery9,
              QStringLiteral("Select * from 应付款 order by 商家,日期"),
              QStringLiteral("select * from 应付款 where 商家='{merchant}' order by 商家,日期 "),
              QStringLiteral("select distinct 商家 from 应付款 order by  商家"),
              QStringLiteral("select * from 银行账户 "),
              QStringLiteral("应付款结账完成！"),
              true,
          },
          parent) {}

} // namespace ledger
