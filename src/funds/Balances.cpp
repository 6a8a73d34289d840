#include "funds/Balances.h"

#include "store/ChineseOrder.h"
#include "store/Schema.h"
#include "store/TDM1.h"

namespace funds {

using store::DM1;
using store::Statement;

QString balanceStatement() {
    // The ledger keeps each account's total beside the journal: a row per account instead of the whole journal.
    return QStringLiteral("select 银行账户,金额 from %1 order by 银行账户")
        .arg(QString::fromUtf8(store::Schema::keptBalancesTable));
}

namespace {

void fillBalances() {
    store::Query query(DM1.ADOConnection1);
    // The temporary table belongs to this connection and goes with it; every opening fills it afresh.
    DM1.transaction([&] {
        for (const QString& sql :
             {QStringLiteral(
                  "create temp table if not exists 账户结存 (银行账户 text, 金额 integer, qandrel_sort_key text)"),
              QStringLiteral("delete from temp.账户结存"),
              QStringLiteral("insert into temp.账户结存 (银行账户,金额) ") + balanceStatement()}) {
            query.setSql(Statement(sql));
            query.execSql();
        }
        // Accounts in Chinese order, as people read a list of names: a key beside each, made here.
        const QStringList accounts =
            query.values(Statement(QStringLiteral("select 银行账户 from temp.账户结存")), QStringLiteral("银行账户"));
        for (const QString& account : accounts) {
            query.setSql(Statement(QStringLiteral("update temp.账户结存 set qandrel_sort_key='{key}' where "
                                                  "coalesce(银行账户,'')='{account}'"))
                             .text(QStringLiteral("key"), QString::fromLatin1(store::chineseSortKey(account)))
                             .text(QStringLiteral("account"), account));
            query.execSql();
        }
    });
}

} // namespace

void openBalanceList(store::QueryModel& list) {
    list.close();
    fillBalances();
    list.setRefill(fillBalances);
    list.open(Statement(QStringLiteral("select 银行账户,金额 from temp.账户结存 order by {key}"))
                  .sortKeyOrder(QStringLiteral("key"), QStringLiteral("qandrel_sort_key")));
}

} // namespace funds
