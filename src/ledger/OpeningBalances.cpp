#include "ledger/OpeningBalances.h"

#include "store/TDM1.h"

namespace ledger {

using store::DM1;
using store::Statement;

void saveOpeningBalances(store::Money receivables, store::Money payables, const QString& account, QDate day,
                         const QString& operatorName) {
    const QString insert = QStringLiteral("insert into 应收款还款记录([编号],[类别],[银行账户],[日期],[金额],[经手人]) "
                                          "values ('0','{category}','{account}','{today}',{amount},'{operator}')");
    DM1.transaction([&] {
        store::Query write(DM1.ADOConnection1);
        write.setSql(Statement(
            QStringLiteral("delete from 应收款还款记录 where (类别='期初应收款收入') or (类别='期初应付款支出')")));
        write.execSql();
        const std::pair<QString, store::Money> rows[] = {{QStringLiteral("期初应收款收入"), receivables},
                                                         {QStringLiteral("期初应付款支出"), -payables}};
        for (const auto& [category, amount] : rows) {
            write.setSql(Statement(insert)
                             .text("category", category)
                             .text("account", account)
                             .date("today", day)
                             .money("amount", amount)
                             .text("operator", operatorName));
            write.execSql();
        }
    });
}

} // namespace ledger
