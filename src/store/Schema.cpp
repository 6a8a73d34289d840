#include "store/Schema.h"

#include "store/DbError.h"
#include "store/ErrorText.h"
#include "store/JetSql.h"

#include <QSqlError>
#include <QSqlQuery>

namespace store::Schema {

namespace {

// Amount columns (金额, 支出金额) hold integer ten-thousandths of a yuan; dates are ISO text.
const char* const tableStatements[] = {
    "create table 人员 (用户名 text, 密码 text, [1] integer, [2] integer, [3] integer, [4] integer, "
    "[5] integer, [6] integer, [7] integer, [8] integer, [9] integer, [10] integer, [11] integer, "
    "[12] integer, [13] integer)",
    "create table 商家 (商家名称 text, 类别 text, 联系人 text, 联系电话 text, 地址 text, 备注 text)",
    "create table 分店名称 (分店名称 text)",
    "create table 银行账户 (银行账户 text)",
    "create table 应收款 (编号 integer primary key autoincrement, 分店 text, 日期 text, 商家 text, "
    "金额 integer, 说明 text)",
    "create table 应付款 (编号 integer primary key autoincrement, 分店 text, 日期 text, 商家 text, "
    "金额 integer, 说明 text)",
    "create table 应收款还款记录 (编号 text, 分店 text, 商家 text, 类别 text, 银行账户 text, 日期 text, "
    "金额 integer, 说明 text, 经手人 text)",
    "create table 应付款还款记录 (编号 text, 分店 text, 商家 text, 类别 text, 银行账户 text, 日期 text, "
    "金额 integer, 说明 text, 经手人 text)",
    "create table 日常支出记录 (ID integer primary key, 分店 text, 银行账户 text, 支出金额 integer, "
    "提款人 text, 经手人 text, 支出说明 text, 日期 text, 时间 text)",
    // The heavy queries: journal by account, category and merchant; entries by date; cash book by person.
    // The amount is in the index so the grid's footer sums need not read the table.
    "create index 日记账_账户日期 on 应收款还款记录 (银行账户, 日期, 金额)",
    // Version 3: each filter of the query windows finds its rows in its own index, already in the order the
    // window shows (an index ends in the rowid, so no amount may stand between the ordered columns and it);
    // the amount is kept where a filter's footer sum would otherwise read every row of the table.
    "create index 日记账_类别日期 on 应收款还款记录 (类别, 日期, 金额)",
    "create index 日记账_类别账户日期 on 应收款还款记录 (类别, 银行账户, 日期)",
    "create index 日记账_分店类别 on 应收款还款记录 (分店, 类别, 银行账户, 日期, 金额)",
    "create index 日记账_商家类别日期 on 应收款还款记录 (商家, 类别, 日期)",
    "create index 日记账_类别编号 on 应收款还款记录 (类别, 编号)",
    // The cash-book report's filter lists read their distinct values from these.
    "create index 日常支出_说明 on 日常支出记录 (支出说明)",
    "create index 日常支出_分店 on 日常支出记录 (分店)",
    "create index 日常支出_账户 on 日常支出记录 (银行账户)",
    "create index 应收款_日期商家 on 应收款 (日期, 商家)",
    "create index 应付款_日期商家 on 应付款 (日期, 商家)",
    "create index 日常支出_提款人日期 on 日常支出记录 (提款人, 日期)",
    // Version 2: the aging overview groups the entries by merchant, and every merchant's details are looked up.
    "create index 应收款_商家日期 on 应收款 (商家, 日期, 金额, 分店)",
    "create index 应付款_商家日期 on 应付款 (商家, 日期, 金额, 分店)",
    "create index 商家_名称 on 商家 (商家名称)",
    "insert into 银行账户([银行账户]) values('现金账户')",
    "insert into 分店名称([分店名称]) values('总店')",
    "insert into 人员([用户名],[1],[2],[3],[4],[5],[6],[7],[8],[9],[10],[11],[12],[13]) "
    "values('系统管理员',true,true,true,true,true,true,true,true,true,true,true,true,true)",
};

// What each version added to a ledger of the version before it.
struct Upgrade {
    int version;
    std::initializer_list<const char*> statements;
};
const Upgrade upgrades[] = {
    {2,
     {"create index if not exists 应收款_商家日期 on 应收款 (商家, 日期, 金额, 分店)",
      "create index if not exists 应付款_商家日期 on 应付款 (商家, 日期, 金额, 分店)",
      "create index if not exists 商家_名称 on 商家 (商家名称)"}},
    {3,
     {"drop index if exists 日记账_类别日期", "drop index if exists 日记账_商家",
      "create index 日记账_类别日期 on 应收款还款记录 (类别, 日期, 金额)",
      "create index if not exists 日记账_类别账户日期 on 应收款还款记录 (类别, 银行账户, 日期)",
      "create index if not exists 日记账_分店类别 on 应收款还款记录 (分店, 类别, 银行账户, 日期, 金额)",
      "create index if not exists 日记账_商家类别日期 on 应收款还款记录 (商家, 类别, 日期)",
      "create index if not exists 日记账_类别编号 on 应收款还款记录 (类别, 编号)",
      "create index if not exists 日常支出_说明 on 日常支出记录 (支出说明)",
      "create index if not exists 日常支出_分店 on 日常支出记录 (分店)",
      "create index if not exists 日常支出_账户 on 日常支出记录 (银行账户)",
      // A ledger with years of rows gets its statistics now, so the planner picks among the indexes well.
      "pragma analysis_limit = 400", "analyze"}},
};

void run(QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw databaseError(query.lastError());
}

} // namespace

QStringList tableNames() {
    return {QStringLiteral("人员"),           QStringLiteral("商家"),           QStringLiteral("分店名称"),
            QStringLiteral("银行账户"),       QStringLiteral("应收款"),         QStringLiteral("应付款"),
            QStringLiteral("应收款还款记录"), QStringLiteral("应付款还款记录"), QStringLiteral("日常支出记录")};
}

void create(QSqlDatabase& db) {
    if (!db.transaction())
        throw databaseError(db.lastError());
    try {
        for (const char* statement : tableStatements)
            run(db, JetSql::toSqlite(QString::fromUtf8(statement)));
        run(db, QStringLiteral("pragma application_id = %1").arg(applicationId));
        run(db, QStringLiteral("pragma user_version = %1").arg(userVersion));
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        throw databaseError(db.lastError());
}

void upgrade(QSqlDatabase& db) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("pragma user_version")) || !query.next())
        throw DbError(query.lastError().text());
    const int version = query.value(0).toInt();
    query.finish();
    if (version >= userVersion)
        return;
    if (!db.transaction())
        throw DbError(db.lastError().text());
    try {
        for (const Upgrade& step : upgrades)
            if (step.version > version)
                for (const char* statement : step.statements)
                    run(db, QString::fromUtf8(statement));
        run(db, QStringLiteral("pragma user_version = %1").arg(userVersion));
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QString reason = db.lastError().text();
        db.rollback();
        throw DbError(reason);
    }
}

bool isLedger(QSqlDatabase& db) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("pragma application_id")) || !query.next() ||
        query.value(0).toInt() != applicationId)
        return false;
    QStringList missing = tableNames();
    if (!query.exec(QStringLiteral("select name from sqlite_master where type='table'")))
        return false;
    while (query.next())
        missing.removeAll(query.value(0).toString());
    return missing.isEmpty();
}

} // namespace store::Schema
