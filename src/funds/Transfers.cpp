#include "funds/Transfers.h"

#include "store/OperationLog.h"
#include "store/PeriodLock.h"
#include "store/TDM1.h"

#include <set>

namespace funds {

using store::DM1;
using store::Statement;

void transferBetweenAccounts(const Transfer& transfer) {
    const QString insert =
        QStringLiteral("insert into 应收款还款记录([类别],[银行账户],[日期],[金额],[说明],[经手人]) values "
                       "('账户间资金转移','{account}','{date}',{amount},'{remark}','{operator}')");
    const std::pair<QString, store::Money> rows[] = {{transfer.to, transfer.amount}, {transfer.from, -transfer.amount}};
    const store::LoggedOperation operation(QStringLiteral("账户间资金转移"));
    DM1.transaction([&] {
        store::requireOpenPeriod(DM1.ADOConnection1, transfer.day);
        // Each row holds its account's kept totals until the commit. Two seats transferring the opposite way
        // would each hold one account and wait for the other: the accounts are taken in one order first.
        for (const QString& account : std::set{transfer.from, transfer.to})
            DM1.ADOConnection1.serialise(QStringLiteral("账户：") + account);
        for (const auto& [account, amount] : rows)
            store::writeLogged(DM1.ADOConnection1, Statement(insert)
                                                       .inserts(QStringLiteral("应收款还款记录"))
                                                       .text(QStringLiteral("account"), account)
                                                       .date(QStringLiteral("date"), transfer.day)
                                                       .money(QStringLiteral("amount"), amount)
                                                       .text(QStringLiteral("remark"), transfer.remark)
                                                       .text(QStringLiteral("operator"), transfer.operatorName));
    });
}

} // namespace funds
