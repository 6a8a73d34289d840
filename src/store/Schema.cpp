#include "store/Schema.h"

#include "store/DbError.h"
#include "store/FileConnection.h"
#include "store/JetSql.h"
#include "store/SqlTokens.h"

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
    // One row: the last day of the closed period, NULL while no period is closed.
    {"关账", "关账日期 text", 8},
    // Every change to the ledger, row by row, chained by hash; 序号 is the position in the chain, given at commit.
    {"操作日志",
     "序号 integer primary key, 时间 text, 本地时间 text, 操作员 text, 电脑 text, 操作 text, 数据表 text, "
     "行键 text, 商家 text, 改前 text, 改后 text, 哈希 text",
     8},
    // One row: the chain's last position and hash, so a row cut off its end is found too.
    {"操作日志链头", "序号 integer, 哈希 text", 8},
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
    // Statements made for the engine, run after the steps.
    QStringList (*more)(Dialect) = nullptr;
    // Those statements only for a ledger that existed before this migration: a new one is made right at once.
    bool moreForUpgradeOnly = false;
};

// Totals kept by the database beside the journal, so the balances and the journal's footers need not add up a
// million rows: each account's rows and amounts per day, and per account. An empty account or date and a missing
// one count as one, as the lists treat them.
struct KeptTable {
    const char* name;
    bool byDay;

    QString table() const { return QString::fromUtf8(name); }
    // The key columns, and the key as made from a journal row (`row` is "new.", "old." or "").
    QString keyColumns() const { return byDay ? QStringLiteral("银行账户, 日期") : QStringLiteral("银行账户"); }
    QString key(const QString& row = {}) const {
        return byDay ? QStringLiteral("coalesce(%1银行账户,''), coalesce(%1日期,'')").arg(row)
                     : QStringLiteral("coalesce(%1银行账户,'')").arg(row);
    }
    // "kept.银行账户=<the row's account> and …" for a key made from the row.
    QString matches(const QString& kept, const QString& row) const {
        QString condition = QStringLiteral("%1银行账户=coalesce(%2银行账户,'')").arg(kept, row);
        if (byDay)
            condition += QStringLiteral(" and %1日期=coalesce(%2日期,'')").arg(kept, row);
        return condition;
    }
    QString fill() const {
        return QStringLiteral("insert into %1 (%2, 行数, 金额) select %3, count(*), coalesce(sum(金额),0) from "
                              "应收款还款记录 group by %3")
            .arg(table(), keyColumns(), key());
    }
    QString create(Dialect dialect) const {
        const bool server = dialect == Dialect::Postgres;
        const QString text = server ? QStringLiteral("text collate \"C\"") : QStringLiteral("text");
        // The embedded table is stored in its key's order, with no second index beside it.
        return QStringLiteral("create table %1 (银行账户 %2 not null, %3行数 integer not null, 金额 integer not null, "
                              "primary key (%4))%5")
            .arg(table(), text, byDay ? QStringLiteral("日期 %1 not null, ").arg(text) : QString(), keyColumns(),
                 server ? QString() : QStringLiteral(" without rowid"));
    }
    // What one journal row takes off and adds, in an embedded trigger.
    QString subtractRow() const {
        return QStringLiteral("update %1 set 行数=行数-1, 金额=金额-coalesce(old.金额,0) where %2; "
                              "delete from %1 where %2 and 行数=0; ")
            .arg(table(), matches(QString(), QStringLiteral("old.")));
    }
    QString addRow() const {
        return QStringLiteral(
                   "insert into %1 (%2, 行数, 金额) values (%3, 1, coalesce(new.金额,0)) on conflict (%2) do "
                   "update set 行数=行数+1, 金额=金额+excluded.金额; ")
            .arg(table(), keyColumns(), key(QStringLiteral("new.")));
    }
    // What the rows a statement changed take off and add, in the server's trigger function.
    QString subtractRows() const {
        QString gone = QStringLiteral("select %1 as 账户%2, count(*) as 行数, coalesce(sum(金额),0) as 金额 from "
                                      "qandrel_旧行 group by %3")
                           .arg(QStringLiteral("coalesce(银行账户,'')"),
                                byDay ? QStringLiteral(", coalesce(日期,'') as 日") : QString(), key());
        return QStringLiteral(
                   "update %1 as kept set 行数=kept.行数-gone.行数, 金额=kept.金额-gone.金额 from (%2) as gone "
                   "where kept.银行账户=gone.账户%3; "
                   "delete from %1 as kept using qandrel_旧行 as gone where kept.行数=0 and %4; ")
            .arg(table(), gone, byDay ? QStringLiteral(" and kept.日期=gone.日") : QString(),
                 matches(QStringLiteral("kept."), QStringLiteral("gone.")));
    }
    QString addRows() const {
        return QStringLiteral("insert into %1 as kept (%2, 行数, 金额) select %3, count(*), coalesce(sum(金额),0) from "
                              "qandrel_新行 group by %3 on conflict (%2) do update set 行数=kept.行数+excluded.行数, "
                              "金额=kept.金额+excluded.金额; ")
            .arg(table(), keyColumns(), key());
    }
    // The figures found on one side only, the journal's or the kept table's, with their side.
    QString disagreement() const {
        const QString day = byDay ? QStringLiteral("coalesce(日期,'')") : QStringLiteral("''");
        const QString fromJournal =
            QStringLiteral("select coalesce(银行账户,'') as 银行账户, %1 as 日期, count(*) as 行数, "
                           "coalesce(sum(金额),0) as 金额 from 应收款还款记录 group by %2")
                .arg(day, key());
        const QString kept = QStringLiteral("select 银行账户, %1 as 日期, 行数, 金额 from %2")
                                 .arg(byDay ? QStringLiteral("日期") : QStringLiteral("''"), table());
        return QStringLiteral("select '%3' as 合计, '日记账' as 来源, a.* from (%1 except %2) as a union all "
                              "select '%3' as 合计, '保存的合计' as 来源, b.* from (%2 except %1) as b")
            .arg(fromJournal, kept, table());
    }
};
const KeptTable keptTables[] = {{keptDailyTotalsTable, true}, {keptBalancesTable, false}};

// Triggers on the journal keep the totals exact whatever writes it. The embedded engine runs one per row; the
// server one per statement over the rows it changed, so a bulk delete adds its rows up once.
struct KeptTotalsTrigger {
    const char* name;
    const char* event;
    bool subtractsOld;
    bool addsNew;
};
const KeptTotalsTrigger keptTotalsTriggers[] = {
    {"qandrel_日记账_记入", "insert", false, true},
    {"qandrel_日记账_删除", "delete", true, false},
    {"qandrel_日记账_改动", "update", true, true},
};
const char* const serverKeptTotalsFunction = "qandrel_日结_跟随";

QString embeddedTrigger(const KeptTotalsTrigger& trigger) {
    QString body;
    for (const KeptTable& kept : keptTables)
        body += (trigger.subtractsOld ? kept.subtractRow() : QString()) + (trigger.addsNew ? kept.addRow() : QString());
    return QStringLiteral("create trigger %1 after %2 on 应收款还款记录 begin %3end")
        .arg(QString::fromUtf8(trigger.name), QLatin1String(trigger.event), body);
}

QString serverTrigger(const KeptTotalsTrigger& trigger) {
    QStringList transitionTables;
    if (trigger.subtractsOld)
        transitionTables << QStringLiteral("old table as qandrel_旧行");
    if (trigger.addsNew)
        transitionTables << QStringLiteral("new table as qandrel_新行");
    return QStringLiteral(
               "create trigger %1 after %2 on 应收款还款记录 referencing %3 for each statement execute function %4()")
        .arg(QString::fromUtf8(trigger.name), QLatin1String(trigger.event), transitionTables.join(u' '),
             QString::fromUtf8(serverKeptTotalsFunction));
}

// One function for the server's three triggers: what left the journal is taken off, what came in is added.
QString serverKeptTotalsFunctionStatement() {
    QString subtract;
    QString add;
    for (const KeptTable& kept : keptTables) {
        subtract += kept.subtractRows();
        add += kept.addRows();
    }
    return QStringLiteral("create or replace function %1() returns trigger language plpgsql as $$ begin "
                          "if TG_OP <> 'INSERT' then %2end if; if TG_OP <> 'DELETE' then %3end if; return null; end $$")
        .arg(QString::fromUtf8(serverKeptTotalsFunction), subtract, add);
}

QStringList keptTotalsMade(Dialect dialect) {
    QStringList statements;
    if (dialect == Dialect::Postgres)
        statements << serverKeptTotalsFunctionStatement();
    return statements + keptTotalsRemade(dialect);
}

QStringList serverIndexesRemade(Dialect dialect);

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
    {5, {}, keptTotalsMade},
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
    // The server's indexes made before now kept NULL last, so none served a list ordered with NULL first.
    {7, {}, serverIndexesRemade, true},
    {8,
     {
         // The tables of the period lock and the operation log are written by tableStatement(); the log window
         // lists a date range and finds its rows by time.
         {"insert into 关账([关账日期]) values(null)"},
         {"insert into 操作日志链头([序号],[哈希]) values(0,'')"},
         {"create index if not exists 操作日志_时间 on 操作日志 (本地时间)"},
     }},
};

// The name an index is made under, when the statement makes one.
std::optional<QString> indexName(const QString& sql) {
    const QList<sql::Token> tokens = sql::tokenize(sql);
    qsizetype at = sql::nextSignificant(tokens, 0);
    for (const QStringView word : {u"create", u"index"}) {
        if (at < 0 || !tokens[at].is(word))
            return std::nullopt;
        at = sql::nextSignificant(tokens, at + 1);
    }
    for (const QStringView word : {u"if", u"not", u"exists"}) {
        if (at < 0 || !tokens[at].is(word))
            break;
        at = sql::nextSignificant(tokens, at + 1);
    }
    return at < 0 ? std::nullopt : std::optional<QString>(tokens[at].text);
}

QStringList serverIndexesRemade(Dialect dialect) {
    QStringList statements;
    if (dialect != Dialect::Postgres)
        return statements;
    for (const Migration& migration : migrations)
        for (const Step& step : migration.steps)
            if (const auto index = indexName(QString::fromUtf8(step.sql)); index && step.only != Only::Embedded)
                statements << QStringLiteral("drop index if exists %1").arg(*index) << QString::fromUtf8(step.sql);
    return statements;
}

// An index as the engine makes it. Lists order with NULL first on both engines; the server's index keeps NULL
// where the order wants it, so a list can be read along it.
QString indexForEngine(const QString& sql, Dialect dialect) {
    if (dialect != Dialect::Postgres || !indexName(sql))
        return sql;
    const QList<sql::Token> tokens = sql::tokenize(sql);
    // The parenthesised columns after "on <table>", which end the statement.
    qsizetype on = 0;
    while (on < tokens.size() && !(tokens[on].depth == 0 && tokens[on].is(u"on")))
        ++on;
    const qsizetype open = sql::nextSignificant(tokens, sql::nextSignificant(tokens, on + 1) + 1);
    const qsizetype close = open < 0 ? -1 : sql::closingParenthesis(tokens, open);
    if (on == tokens.size() || open < 0 || !tokens[open].isSymbol(u"(") || close < 0 ||
        sql::nextSignificant(tokens, close + 1) >= 0)
        return sql;
    QStringList columns{QString()};
    for (qsizetype i = open + 1; i < close; ++i) {
        if (tokens[i].depth == tokens[open].depth + 1 && tokens[i].isSymbol(u","))
            columns << QString();
        else
            columns.last() += tokens[i].text;
    }
    for (QString& column : columns)
        column = column.trimmed() + QStringLiteral(" nulls first");
    return sql.left(tokens[open].at) + u'(' + columns.join(QStringLiteral(", ")) + u')';
}

// A table as the engine creates it. The server's text columns compare by code point, as SQLite's do, so a
// plain "order by" gives the same order on both; each server table also gets a row key of its own.
QString tableStatement(const Table& table, Dialect dialect) {
    QString columns = QString::fromUtf8(table.columns);
    if (dialect == Dialect::Postgres) {
        const bool hasKey = columns.contains(QLatin1String("primary key"));
        columns.replace(QStringLiteral("integer primary key autoincrement"),
                        QStringLiteral("bigint generated by default as identity primary key"));
        QList<sql::Token> tokens = sql::tokenize(columns);
        for (sql::Token& token : tokens) {
            if (token.is(u"integer"))
                token.text = QStringLiteral("bigint");
            else if (token.is(u"text"))
                token.text = QStringLiteral("text collate \"C\"");
        }
        columns = sql::joined(tokens);
        columns += hasKey ? QStringLiteral(", qandrel_key bigint generated always as identity unique")
                          : QStringLiteral(", qandrel_key bigint generated always as identity primary key");
    }
    // A later table may already be there in a ledger whose version was set back by hand.
    const QString create =
        table.since > 1 ? QStringLiteral("create table if not exists") : QStringLiteral("create table");
    return JetSql::toDialect(QStringLiteral("%1 %2 (%3)").arg(create, QString::fromUtf8(table.name), columns), dialect);
}

} // namespace

QStringList keptTotalsSuspended(Dialect dialect) {
    QStringList statements;
    for (const KeptTotalsTrigger& trigger : keptTotalsTriggers)
        statements << QStringLiteral("drop trigger if exists %1%2")
                          .arg(QString::fromUtf8(trigger.name),
                               dialect == Dialect::Postgres ? QStringLiteral(" on 应收款还款记录") : QString());
    return statements;
}

QStringList keptTotalsRemade(Dialect dialect) {
    QStringList statements = keptTotalsSuspended(dialect);
    for (const KeptTable& kept : keptTables)
        statements << QStringLiteral("drop table if exists %1").arg(kept.table()) << kept.create(dialect);
    for (const KeptTotalsTrigger& trigger : keptTotalsTriggers)
        statements << (dialect == Dialect::Postgres ? serverTrigger(trigger) : embeddedTrigger(trigger));
    for (const KeptTable& kept : keptTables)
        statements << kept.fill();
    return statements;
}

QStringList keptTotalsTables() {
    QStringList names;
    for (const KeptTable& kept : keptTables)
        names << kept.table();
    return names;
}

QString keptTotalsDisagreement() {
    QStringList sides;
    for (const KeptTable& kept : keptTables)
        sides << kept.disagreement();
    return sides.join(QStringLiteral(" union all "));
}

QStringList tableNames(int version) {
    QStringList names;
    for (const Table& table : tables)
        if (table.since <= std::max(version, 1))
            names << QString::fromUtf8(table.name);
    return names;
}

QStringList ownTables() {
    return QStringList{QStringLiteral("qandrel_sort_keys"), QStringLiteral("qandrel_sort_key_rule")} +
           keptTotalsTables();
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
                execute(JetSql::toDialect(indexForEngine(QString::fromUtf8(step.sql), dialect), dialect));
        if (migration.more && (fromVersion > 0 || !migration.moreForUpgradeOnly))
            for (const QString& statement : migration.more(dialect))
                execute(JetSql::toDialect(indexForEngine(statement, dialect), dialect));
    }
}

void create(FileConnection& db) {
    db.transaction([&] {
        migrate(Dialect::Sqlite, 0, [&](const QString& sql) { db.execute(sql); });
        db.execute(QStringLiteral("pragma application_id = %1").arg(applicationId));
        db.execute(QStringLiteral("pragma user_version = %1").arg(userVersion));
    });
}

void upgrade(FileConnection& db) {
    const int version = db.value(QStringLiteral("pragma user_version")).toInt();
    if (version >= userVersion)
        return;
    db.transaction([&] {
        // A file with the ledger's tables is at least at the first version, whatever it says.
        migrate(Dialect::Sqlite, std::max(version, 1), [&](const QString& sql) { db.execute(sql); });
        db.execute(QStringLiteral("pragma user_version = %1").arg(userVersion));
    });
}

bool isLedger(FileConnection& db) {
    if (db.value(QStringLiteral("pragma application_id")).toInt() != applicationId)
        return false;
    // The first version's tables: later ones come with the upgrade that follows.
    QStringList missing = tableNames(1);
    const auto tables = db.prepare(QStringLiteral("select name from sqlite_master where type='table'"));
    tables->run({});
    while (tables->next())
        missing.removeAll(tables->value(0, false).toString());
    return missing.isEmpty();
}

} // namespace store::Schema
