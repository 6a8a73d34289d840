/*
 * Replaces the two opening-balance rows of the journal table 应收款还款记录 with a new pair, inside one
 * transaction of DM1's connection. The day is checked against the period lock first. Then every
 * row of either opening category is deleted, and one row per category is inserted with the given
 * account, day, operator and amount. The payables amount is stored negated.
 */
#include "ledger/OpeningBalances.h"

#include "store/OperationLog.h"
#include "store/PeriodLock.h"
#include "store/TDM1.h"

namespace ledger {

using store::DM1;
using store::Statement;

void saveOpeningBalances(store::Money receivables, store::Money payables, const QString& account, QDate day,
                         const QString& operatorName) {
    // Both rows get the literal '0' as 编号. The braced placeholders are filled by the typed setters
    // of Statement below.
    const QString insert = QStringLiteral("insert into 应收款还款记录([编号],[类别],[银行账户],[日期],[金额],[经手人]) "
                                          "values ('0','{category}','{account}','{today}',{amount},'{operator}')");
    // Both the pair replaced and the new one are dated rows under the period lock.
    const store::LoggedOperation operation(QStringLiteral("期初余额"));
    DM1.transaction([&] {
        // The lock is checked before the delete, so a closed day throws while the earlier pair is
        // still in place.
        store::requireOpenPeriod(DM1.ADOConnection1, day);
        store::writeLogged(
            DM1.ADOConnection1,
            Statement(
                QStringLiteral("delete from 应收款还款记录 where (类别='期初应收款收入') or (类别='期初应付款支出')"))
                .deletes(QStringLiteral("应收款还款记录")));
        // Example: receivables 500 and payables 300 give an income row of +500 and an expenditure
        // row of -300.
        const std::pair<QString, store::Money> rows[] = {{QStringLiteral("期初应收款收入"), receivables},
                                                         {QStringLiteral("期初应付款支出"), -payables}};
        for (const auto& [category, amount] : rows) {
            store::writeLogged(DM1.ADOConnection1, Statement(insert)
                                                       .inserts(QStringLiteral("应收款还款记录"))
                                                       .text("category", category)
                                                       .text("account", account)
                                                       .date("today", day)
                                                       .money("amount", amount)
                                                       .text("operator", operatorName));
        }
    });
}

} // namespace ledger
