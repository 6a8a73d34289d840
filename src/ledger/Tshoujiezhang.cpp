/*
 * Receivables settlement window, built entirely from SettlementWindow.
 */
#include "ledger/Tshoujiezhang.h"

#include "store/TDM1.h"

namespace ledger {

// The 应收款 table supplies the full listing and a per-merchant listing, where {merchant} is filled
// in. It also supplies the merchant list and the bank accounts.
Tshoujiezhang::Tshoujiezhang(QWidget* parent)
    : SettlementWindow(
          {
              QStringLiteral("Tshoujiezhang"),
              QStringLiteral("应收款结账"),
              QStringLiteral("应收款账单一览(请用鼠标双击要单笔结账的记录)"),
              receivables(),
              store::DM1.ADOQuery10,
              QStringLiteral("Select * from 应收款 order by 商家,日期"),
              QStringLiteral("select * from 应收款 where 商家='{merchant}' order by 商家,日期 "),
              QStringLiteral("select distinct 商家 from 应收款 order by  商家"),
              QStringLiteral("select distinct 银行账户 from 银行账户 "),
              QStringLiteral("应收款结账完成！"),
              false,
          },
          parent) {}

} // namespace ledger
