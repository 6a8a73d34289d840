#include "maintenance/Initialisation.h"

#include "store/SortKeys.h"
#include "store/TDM1.h"

namespace maintenance {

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
    store::DM1.transaction([] {
        store::Query q(store::DM1.ADOConnection1);
        for (const char* statement : statements) {
            q.setSql(store::Statement(QString::fromUtf8(statement)));
            q.execSql();
        }
        q.close();
        // Nothing of the old books stays behind, not even the sort keys of their names.
        store::SortKeys::clear(store::DM1.ADOConnection1);
    });
}

} // namespace maintenance
