#include "store/Schema.h"

#include "store/DbError.h"
#include "store/ErrorText.h"
#include "store/JetSql.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace store::Schema {

namespace {

// Amount columns (金额, 支出金额) hold integer ten-thousandths of a yuan; dates are ISO text.
struct Table {
    const char* name;
    const char* columns;
    int since = 1; // the migration that adds it
};
const Table tables[] = {
    {"人员", "用户名 text, 密码 text, [1] integer, [2] integer, [3] integer, [4] integer, [5] integer, [6] integer, "
             "[7] integer, [8] integer, [9] integer, [10] integer, [11] integer, [12] integer, [13] integer"},
    {"商家", "商家名称 text, 类别 text, 联系人 text, 联系电话 text, 地址 text, 备注 text"},
    {"分店名称", "分店名称 text"},
    {"银行账户", "银行账户 text"},
    {"应收款", "编号 integer primary key autoincrement, 分店 text, 日期 text, 商家 text, 金额 integer, 说明 text"},
    {"应付款", "编号 integer primary key autoincrement, 分店 text, 日期 text, 商家 text, 金额 integer, 说明 text"},
    {"应收款还款记录",
     "编号 text, 分店 text, 商家 text, 类别 text, 银行账户 text, 日期 text, 金额 integer, 说明 text, 经手人 text"},
    {"应付款还款记录",
     "编号 text, 分店 text, 商家 text, 类别 text, 银行账户 text, 日期 text, 金额 integer, 说明 text, 经手人 text"},
    {"日常支出记录", "ID integer primary key, 分店 text, 银行账户 text, 支出金额 integer, 提款人 text, 经手人 text, "
                     "支出说明 text, 日期 text, 时间 text"},
    // An entry paid off in full, as it was when the settlement deleted it, so the aging can be told as of an
    // earlier day. 类别 names its register; 编号 is text as the journal's settlements name it.
    {"已结账款", "编号 text, 分店 text, 日期 text, 商家 text, 金额 integer, 说明 text, 类别 text", 4},
    // One row: the day from which paid-off entries are kept; none when the ledger kept them from its start.
    {"已结账款起点", "日期 text", 4},
};

// One migration: what a ledger of the version before it needs. A step marked for one engine only runs there.
enum class Only { Both, Embedded, Server };
struct Step {
    const char* sql;
    Only only = Only::Both;
    // Only for a ledger that existed before this migration, not for a new one.
    bool upgradeOnly = false;
};
struct Migration {
    int version;
    std::initializer_list<Step> steps;
};

const Migration migrations[] = {
    {1,
     {
         // The tables themselves are written by tableStatement(); version 1 starts with them.
         {"insert into 银行账户([银行账户]) values('现金账户')"},
         {"insert into 分店名称([分店名称]) values('总店')"},
         {"insert into 人员([用户名],[1],[2],[3],[4],[5],[6],[7],[8],[9],[10],[11],[12],[13]) "
          "values('系统管理员',true,true,true,true,true,true,true,true,true,true,true,true,true)"},
         // The heavy queries: journal by account; entries by date; cash book by person. The amount is in the
         // index so the grid's footer sums need not read the table.
         {"create index if not exists 日记账_账户日期 on 应收款还款记录 (银行账户, 日期, 金额)"},
         {"create index if not exists 应收款_日期商家 on 应收款 (日期, 商家)"},
         {"create index if not exists 应付款_日期商家 on 应付款 (日期, 商家)"},
         {"create index if not exists 日常支出_提款人日期 on 日常支出记录 (提款人, 日期)"},
         // Chinese order on the server until version 4, where the program's own sort keys took its place.
         {"create collation if not exists qandrel_chinese (provider = icu, locale = 'zh-u-kf-upper')", Only::Server},
     }},
    {2,
     {
         // The aging overview groups the entries by merchant, and every merchant's details are looked up.
         {"create index if not exists 应收款_商家日期 on 应收款 (商家, 日期, 金额, 分店)"},
         {"create index if not exists 应付款_商家日期 on 应付款 (商家, 日期, 金额, 分店)"},
         {"create index if not exists 商家_名称 on 商家 (商家名称)"},
     }},
    {3,
     {
         // Each filter of the query windows finds its rows in its own index, already in the order the window
         // shows (an index ends in the row key, so no amount may stand between the ordered columns and it);
         // the amount is kept where a filter's footer sum would otherwise read every row of the table.
         {"drop index if exists 日记账_类别日期"},
         {"drop index if exists 日记账_商家"},
         {"create index 日记账_类别日期 on 应收款还款记录 (类别, 日期, 金额)"},
         {"create index if not exists 日记账_类别账户日期 on 应收款还款记录 (类别, 银行账户, 日期)"},
         {"create index if not exists 日记账_分店类别 on 应收款还款记录 (分店, 类别, 银行账户, 日期, 金额)"},
         {"create index if not exists 日记账_商家类别日期 on 应收款还款记录 (商家, 类别, 日期)"},
         {"create index if not exists 日记账_类别编号 on 应收款还款记录 (类别, 编号)"},
         // The cash-book report's filter lists read their distinct values from these.
         {"create index if not exists 日常支出_说明 on 日常支出记录 (支出说明)"},
         {"create index if not exists 日常支出_分店 on 日常支出记录 (分店)"},
         {"create index if not exists 日常支出_账户 on 日常支出记录 (银行账户)"},
         // A ledger with years of rows gets its statistics now, so the planner picks among the indexes well
         // (a server gathers its own, and "analyze" there would reach every other database object too).
         {"pragma analysis_limit = 400", Only::Embedded},
         {"analyze", Only::Embedded},
     }},
    {4,
     {
         // The tables of settled entries are written by tableStatement(). A settlement finds its entry's copy
         // by number; a statement of account reads one merchant's.
         {"create index if not exists 已结账款_类别编号 on 已结账款 (类别, 编号)"},
         {"create index if not exists 已结账款_类别商家日期 on 已结账款 (类别, 商家, 日期)"},
         // A ledger kept before today lost the entries paid off so far: its history of them starts today.
         {"insert into 已结账款起点 ([日期]) values (date('now', 'localtime'))", Only::Embedded, true},
         {"insert into 已结账款起点 ([日期]) values (to_char(current_date, 'YYYY-MM-DD'))", Only::Server, true},
         // Lists and grids order by the program's Chinese sort keys, read word by word, on both engines.
         {"drop collation if exists qandrel_chinese", Only::Server},
     }},
    {6,
     {
         // A title click orders a text column by the Chinese sort key of each value, kept here by the program
         // and compared byte by byte on both engines; the rule names how the keys were made.
         {"create table if not exists qandrel_sort_keys (name text primary key, sort_key text not null) without rowid",
          Only::Embedded},
         {"create table if not exists qandrel_sort_keys "
          "(name text collate \"C\" primary key, sort_key text collate \"C\" not null)",
          Only::Server},
         {"create table if not exists qandrel_sort_key_rule (rule text not null)"},
     }},
};

// A table as the engine creates it. The server's text columns compare by code point, as SQLite's do, so a
// plain "order by" gives the same order on both; each server table also gets a row key of its own.
QString tableStatement(const Table& table, Dialect dialect) {
    QString columns = QString::fromUtf8(table.columns);
    if (dialect == Dialect::Postgres) {
        const bool hasKey = columns.contains(QLatin1String("primary key"));
        columns.replace(QStringLiteral("integer primary key autoincrement"),
                        QStringLiteral("bigint generated by default as identity primary key"));
        columns.replace(QRegularExpression(QStringLiteral(R"(\binteger\b)")), QStringLiteral("bigint"));
        columns.replace(QRegularExpression(QStringLiteral(R"(\btext\b)")), QStringLiteral("text collate \"C\""));
        columns += hasKey ? QStringLiteral(", qandrel_key bigint generated always as identity unique")
                          : QStringLiteral(", qandrel_key bigint generated always as identity primary key");
    }
    // A later table may already be there in a ledger whose version was set back by hand.
    const QString create =
        table.since > 1 ? QStringLiteral("create table if not exists") : QStringLiteral("create table");
    return JetSql::toDialect(QStringLiteral("%1 %2 (%3)").arg(create, QString::fromUtf8(table.name), columns), dialect);
}

void run(QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw databaseError(query.lastError());
}

// Runs `work` in one transaction of the embedded database.
void inTransaction(QSqlDatabase& db, const std::function<void()>& work) {
    if (!db.transaction())
        throw databaseError(db.lastError());
    try {
        work();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const DbError reason = databaseError(db.lastError());
        db.rollback();
        throw reason;
    }
}

} // namespace

QStringList tableNames(int version) {
    QStringList names;
    for (const Table& table : tables)
        if (table.since <= std::max(version, 1))
            names << QString::fromUtf8(table.name);
    return names;
}

QStringList ownTables() {
    return {QStringLiteral("qandrel_sort_keys"), QStringLiteral("qandrel_sort_key_rule")};
}

QStringList columnsOf(const QString& table) {
    for (const Table& known : tables) {
        if (table != QString::fromUtf8(known.name))
            continue;
        QStringList names;
        for (const QString& column : QString::fromUtf8(known.columns).split(u','))
            names << column.trimmed().section(u' ', 0, 0).remove(u'[').remove(u']');
        return names;
    }
    return {};
}

void migrate(Dialect dialect, int fromVersion, const std::function<void(const QString& sql)>& execute) {
    if (fromVersion < 1)
        for (const Table& table : tables)
            if (table.since == 1)
                execute(tableStatement(table, dialect));
    if (fromVersion < 1 && dialect == Dialect::Postgres)
        execute(QStringLiteral("create table %1 (application_id bigint not null, schema_version bigint not null)")
                    .arg(QLatin1String(serverMarkTable)));
    const Only skipped = dialect == Dialect::Sqlite ? Only::Server : Only::Embedded;
    for (const Migration& migration : migrations) {
        if (migration.version <= fromVersion)
            continue;
        if (migration.version > 1)
            for (const Table& table : tables)
                if (table.since == migration.version)
                    execute(tableStatement(table, dialect));
        for (const Step& step : migration.steps)
            if (step.only != skipped && (fromVersion > 0 || !step.upgradeOnly))
                execute(JetSql::toDialect(QString::fromUtf8(step.sql), dialect));
    }
}

void create(QSqlDatabase& db) {
    inTransaction(db, [&] {
        migrate(Dialect::Sqlite, 0, [&](const QString& sql) { run(db, sql); });
        run(db, QStringLiteral("pragma application_id = %1").arg(applicationId));
        run(db, QStringLiteral("pragma user_version = %1").arg(userVersion));
    });
}

void upgrade(QSqlDatabase& db) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("pragma user_version")) || !query.next())
        throw databaseError(query.lastError());
    const int version = query.value(0).toInt();
    query.finish();
    if (version >= userVersion)
        return;
    inTransaction(db, [&] {
        // A file with the ledger's tables is at least at the first version, whatever it says.
        migrate(Dialect::Sqlite, std::max(version, 1), [&](const QString& sql) { run(db, sql); });
        run(db, QStringLiteral("pragma user_version = %1").arg(userVersion));
    });
}

bool isLedger(QSqlDatabase& db) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("pragma application_id")) || !query.next() ||
        query.value(0).toInt() != applicationId)
        return false;
    // The first version's tables: later ones come with the upgrade that follows.
    QStringList missing = tableNames(1);
    if (!query.exec(QStringLiteral("select name from sqlite_master where type='table'")))
        return false;
    while (query.next())
        missing.removeAll(query.value(0).toString());
    return missing.isEmpty();
}

} // namespace store::Schema
