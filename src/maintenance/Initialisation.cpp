#include "maintenance/Initialisation.h"

#include "maintenance/HistoryDeletion.h"
#include "store/OperationLog.h"
#include "store/PeriodLock.h"
#include "store/Schema.h"
#include "store/SortKeys.h"
#include "store/TDM1.h"

#include <QJsonObject>

namespace maintenance {

namespace {

// The rows of every table about to be emptied and each account's balance, for the log.
QJsonObject whatIsEmptied() {
    store::Query q(store::DM1.ADOConnection1);
    QJsonObject rows;
    for (const QString& table : store::Schema::tableNames()) {
        if (table == QStringLiteral("关账") || table.startsWith(QStringLiteral("操作日志")))
            continue;
        q.setSql(store::Statement(QStringLiteral("select count(*) as 行数 from %1").arg(table)));
        q.open();
        rows.insert(table, q.integer(QStringLiteral("行数")));
    }
    QJsonObject balances;
    q.setSql(store::Statement(
        QStringLiteral("select 银行账户, sum(金额) as 金额 from 应收款还款记录 group by 银行账户 order by 银行账户")));
    for (q.open(); !q.eof(); q.next())
        balances.insert(q.text(QStringLiteral("银行账户")), q.money(QStringLiteral("金额")).toString());
    return {{QStringLiteral("清空前条数"), rows}, {QStringLiteral("清空前账户余额"), balances}};
}

} // namespace

void initialiseLedger() {
    static const char* const statements[] = {
        "delete  from 日常支出记录 ",
        "delete  from 银行账户 ",
        "insert into 银行账户([银行账户]) values('现金账户')",
        "delete  from 分店名称 ",
        "insert into 分店名称([分店名称]) values('总店')",
        "delete  from 人员 ",
        "delete  from 应付款 ",
        "delete  from 应付款还款记录 ",
        "delete  from 应收款 ",
        "delete from 应收款还款记录 ",
        "delete  from 商家 ",
        // As in a new ledger: no paid-off entry kept yet, and none lost.
        "delete from 已结账款 ",
        "delete from 已结账款起点 ",
        "insert into 人员([用户名],[1],[2],[3],[4],[5],[6],[7],[8],[9],[10],[11],[12],[13]) "
        "values('系统管理员',true,true,true,true,true,true,true,true,true,true,true,true,true)",
    };
    store::DM1.ADOConnection1.requireNoOtherSeat(QStringLiteral("数据初始化"));
    const store::LoggedOperation operation(QStringLiteral("数据初始化"));
    store::DM1.transaction([] {
        store::requireOpenPeriod(store::DM1.ADOConnection1, earliestDeletedDate());
        const QJsonObject summary = whatIsEmptied();
        store::Query q(store::DM1.ADOConnection1);
        for (const char* statement : statements) {
            q.setSql(store::Statement(QString::fromUtf8(statement)));
            q.execSql();
        }
        q.close();
        // Nothing of the old books stays behind, not even the sort keys of their names; the log and the lock date
        // stay, and the log tells what went.
        store::SortKeys::clear(store::DM1.ADOConnection1);
        store::logSummary(store::DM1.ADOConnection1, QStringLiteral("全部数据"), summary);
    });
}

} // namespace maintenance
