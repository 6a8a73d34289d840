#include "reports/Aging.h"

#include "store/TDM1.h"

namespace reports {

namespace {

constexpr SideNames receivableNames{"应收款", "应收款结帐", "应收账款账龄分析表", "应收款对账单", "收款金额"};
constexpr SideNames payableNames{"应付款", "应付款结帐", "应付账款账龄分析表", "应付款对账单", "付款金额"};

QString table(const AgingFilter& filter) {
    return QString::fromUtf8(namesOf(filter.side).table);
}

// The entries an age covers: dated on or before the as-of date. An entry without a date stays in (as the
// oldest), so no amount is lost from the totals.
QString coveredEntries(const AgingFilter& filter, bool oneMerchant) {
    QString where = QStringLiteral(" where coalesce(e.日期,'')<='{asOf}'");
    if (oneMerchant)
        where += QStringLiteral(" and e.商家='{merchant}'");
    if (!filter.branch.isEmpty())
        where += QStringLiteral(" and e.分店='{branch}'");
    return where;
}

store::Statement bound(const QString& sql, const AgingFilter& filter) {
    store::Statement statement(sql);
    statement.date(QStringLiteral("asOf"), filter.asOf);
    if (sql.contains(QStringLiteral("{merchant}")))
        statement.text(QStringLiteral("merchant"), filter.merchant);
    if (sql.contains(QStringLiteral("{branch}")))
        statement.text(QStringLiteral("branch"), filter.branch);
    for (std::size_t i = 0; i + 1 < ageBuckets.size(); ++i)
        statement.date(QStringLiteral("bucketEnd%1").arg(i), filter.asOf.addDays(-ageBuckets[i].toDays));
    return statement;
}

// The merchant's columns and the totals. The bucket conditions split the covered entries without gap or
// overlap, so the bucket amounts add up to the open total exactly.
QString figures(const AgingFilter& filter, bool oneMerchant) {
    auto detail = [](const char* column) {
        return QStringLiteral("(select m.%1 from 商家 m where m.商家名称=e.商家 order by m.rowid limit 1) as %1")
            .arg(QString::fromUtf8(column));
    };
    QStringList columns{QStringLiteral("e.商家 as 商家"), detail("联系人"), detail("联系电话"),
                        QStringLiteral("sum(e.金额) as 未结金额")};
    for (std::size_t i = 0; i < ageBuckets.size(); ++i) {
        QString when;
        if (i + 1 == ageBuckets.size()) // also an undated entry, whose comparisons are NULL
            when = QStringLiteral("(e.日期 is null or e.日期<'{bucketEnd%1}')").arg(i - 1);
        else if (i == 0)
            when = QStringLiteral("e.日期>='{bucketEnd0}'");
        else
            when = QStringLiteral("e.日期<'{bucketEnd%1}' and e.日期>='{bucketEnd%2}'").arg(i - 1).arg(i);
        columns << QStringLiteral("sum(case when %1 then e.金额 else 0 end) as %2")
                       .arg(when, QString::fromUtf8(ageBuckets[i].field));
    }
    return QStringLiteral("select %1 from %2 e%3 group by e.商家")
        .arg(columns.join(QStringLiteral(", ")), table(filter), coveredEntries(filter, oneMerchant));
}

} // namespace

const SideNames& namesOf(Side side) {
    return side == Side::Receivable ? receivableNames : payableNames;
}

int bucketOf(int ageDays) {
    for (std::size_t i = 0; i < ageBuckets.size(); ++i)
        if (ageBuckets[i].toDays < 0 || ageDays <= ageBuckets[i].toDays)
            return int(i);
    return int(ageBuckets.size()) - 1;
}

int ageInDays(QDate entryDate, QDate asOf) {
    return entryDate.isValid() ? int(entryDate.daysTo(asOf)) : ageBuckets.back().fromDays;
}

store::Statement overviewStatement(const AgingFilter& filter) {
    return bound(figures(filter, false) + QStringLiteral(" order by 未结金额 desc, 商家"), filter);
}

store::Statement prepareOverview(store::Connection& connection, const AgingFilter& filter, const QString& table) {
    store::Query query(connection);
    query.setSql(store::Statement(QStringLiteral("drop table if exists temp.%1").arg(table)));
    query.execSql();
    query.setSql(bound(QStringLiteral("create temp table %1 as ").arg(table) + figures(filter, false), filter));
    query.execSql();
    query.close();
    return store::Statement(QStringLiteral("select * from temp.%1 order by 未结金额 desc, 商家").arg(table));
}

store::Statement merchantTotalsStatement(const AgingFilter& filter) {
    return bound(figures(filter, true), filter);
}

store::Statement laterEntriesStatement(const AgingFilter& filter, bool oneMerchant) {
    QString sql = QStringLiteral("select count(*) as 笔数, coalesce(sum(e.金额),0) as 金额 from %1 e "
                                 "where e.日期>'{asOf}'")
                      .arg(table(filter));
    if (oneMerchant)
        sql += QStringLiteral(" and e.商家='{merchant}'");
    if (!filter.branch.isEmpty())
        sql += QStringLiteral(" and e.分店='{branch}'");
    return bound(sql, filter);
}

store::Statement openEntriesStatement(const AgingFilter& filter) {
    return bound(QStringLiteral("select e.编号 as 编号, e.日期 as 日期, e.分店 as 分店, "
                                "cast(julianday('{asOf}')-julianday(e.日期) as integer) as 账龄天数, "
                                "e.金额 as 金额, e.说明 as 说明 from %1 e%2 order by e.日期, e.编号")
                     .arg(table(filter), coveredEntries(filter, true)),
                 filter);
}

store::Statement settlementsStatement(const AgingFilter& filter, QDate from, QDate to) {
    const bool payable = filter.side == Side::Payable;
    // One merchant's rows are few: the unary + keeps the engine on the merchant index rather than the far
    // larger range of a category's dates.
    QString sql = QStringLiteral("select j.日期 as 日期, j.银行账户 as 银行账户, %1 as 金额, j.说明 as 说明, "
                                 "j.经手人 as 经手人 from 应收款还款记录 j where j.商家='{merchant}' and "
                                 "+j.类别='{category}' and +j.日期 between '{from}' and '{to}'")
                      .arg(payable ? QStringLiteral("-j.金额") : QStringLiteral("j.金额"));
    if (!filter.branch.isEmpty())
        sql += QStringLiteral(" and j.分店='{branch}'");
    sql += QStringLiteral(" order by j.日期, j.rowid");
    return bound(sql, filter)
        .text(QStringLiteral("category"), QString::fromUtf8(namesOf(filter.side).settlementCategory))
        .date(QStringLiteral("from"), from)
        .date(QStringLiteral("to"), to);
}

store::Statement merchantNamesStatement(Side side) {
    return store::Statement(QStringLiteral("select 商家名称 as 商家 from 商家 where 商家名称 is not null union "
                                           "select 商家 from %1 where 商家 is not null order by 商家")
                                .arg(QString::fromUtf8(namesOf(side).table)));
}

} // namespace reports
