#include "reports/Aging.h"

#include "store/TDM1.h"

namespace reports {

namespace {

constexpr SideNames receivableNames{"应收款", "应收款结帐", "应收账款账龄分析表", "应收款对账单", "收款金额"};
constexpr SideNames payableNames{"应付款", "应付款结帐", "应付账款账龄分析表", "应付款对账单", "付款金额"};

QString table(const AgingFilter& filter) {
    return QString::fromUtf8(namesOf(filter.side).table);
}

// The conditions on an entry (or a paid-off entry's copy) `e` an age covers: dated on or before the as-of
// date. An entry without a date stays in (as the oldest), so no amount is lost from the totals.
QString coveredEntries(const AgingFilter& filter, bool oneMerchant) {
    QString where = QStringLiteral("coalesce(e.日期,'')<='{asOf}'");
    if (oneMerchant)
        where += QStringLiteral(" and e.商家='{merchant}'");
    if (!filter.branch.isEmpty())
        where += QStringLiteral(" and e.分店='{branch}'");
    return where;
}

// Per entry number, what the side's settlements dated after the as-of date took off it, as the journal holds
// it (money in for receivables, money out, negative, for payables).
const QString settledLater =
    QStringLiteral("(select 编号, sum(金额) as 金额 from 应收款还款记录 where 类别='{category}' "
                   "and 日期>'{asOf}' group by 编号)");
// The same settlements one by one, for sums: they need not be added up per entry first, and the engine finds the
// few recent ones by category and date.
const QString laterSettlements =
    QStringLiteral("(select 编号, 金额 from 应收款还款记录 where 类别='{category}' and 日期>'{asOf}')");

// The amount an entry `e` had open at the end of the as-of date, with `a` its later settlements: what is open
// now and what those took off.
QString openThen(const AgingFilter& filter) {
    return filter.side == Side::Payable ? QStringLiteral("(e.金额-coalesce(a.金额,0))")
                                        : QStringLiteral("(e.金额+coalesce(a.金额,0))");
}

// A paid-off entry `e` was open at the end of the as-of date by what its later settlements `a` took off it.
QString paidOffThen(const AgingFilter& filter) {
    return filter.side == Side::Payable ? QStringLiteral("(-a.金额)") : QStringLiteral("(a.金额)");
}

// The kept copies of the entries paid off by a settlement dated after the as-of date, selecting `columns` over
// `e` and what `settlements` (`a`) took off it (`%1`) where `conditions` hold. Copies of entries paid off by then
// count nothing.
QString paidOffEntries(const AgingFilter& filter, const QString& settlements, const QString& columns,
                       const QString& conditions) {
    // The later settlements lead: there are few for a recent date, and each finds its copy by number.
    return QStringLiteral("select %1 from %2 a cross join 已结账款 e where e.类别='{side}' and e.编号=a.编号 and %3")
        .arg(columns.arg(paidOffThen(filter)), settlements, conditions);
}

// The two sources of the entries as they stood on the as-of date, one row per entry, each selecting `columns`
// (written over an entry `e` and an amount `%1`) where `conditions` hold: the entries still open, and the paid-off
// ones.
QStringList entriesThen(const AgingFilter& filter, const QString& columns, const QString& conditions) {
    return {QStringLiteral("select %1 from %2 e left join %3 a on a.编号=cast(e.编号 as text) where %4")
                .arg(columns.arg(openThen(filter)), table(filter), settledLater, conditions),
            paidOffEntries(filter, settledLater, columns, conditions)};
}

// The same amounts for sums: what the open entries hold now, and apart from it what the later settlements took
// off them, so the many open entries are read without a look-up each. Summed, they give what entriesThen gives.
QStringList amountsThen(const AgingFilter& filter, const QString& columns, const QString& conditions) {
    return {QStringLiteral("select %1 from %2 e where %3")
                .arg(columns.arg(QStringLiteral("e.金额")), table(filter), conditions),
            // Each later settlement finds its entry by number; the text comparison is the journal's own match.
            QStringLiteral("select %1 from %2 a cross join %3 e where e.编号=cast(a.编号 as integer) and "
                           "cast(e.编号 as text)=a.编号 and %4")
                .arg(columns.arg(paidOffThen(filter)), laterSettlements, table(filter), conditions),
            paidOffEntries(filter, laterSettlements, columns, conditions)};
}

store::Statement bound(const QString& sql, const AgingFilter& filter) {
    store::Statement statement(sql);
    statement.date(QStringLiteral("asOf"), filter.asOf);
    if (sql.contains(QStringLiteral("{merchant}")))
        statement.text(QStringLiteral("merchant"), filter.merchant);
    if (sql.contains(QStringLiteral("{branch}")))
        statement.text(QStringLiteral("branch"), filter.branch);
    if (sql.contains(QStringLiteral("{side}")))
        statement.text(QStringLiteral("side"), table(filter));
    if (sql.contains(QStringLiteral("{category}")))
        statement.text(QStringLiteral("category"), QString::fromUtf8(namesOf(filter.side).settlementCategory));
    for (std::size_t i = 0; i + 1 < ageBuckets.size(); ++i)
        statement.date(QStringLiteral("bucketEnd%1").arg(i), filter.asOf.addDays(-ageBuckets[i].toDays));
    return statement;
}

// The merchant's columns and the totals. The bucket conditions split the covered entries without gap or
// overlap, so the bucket amounts add up to the open total exactly. Each source is summed by merchant on its
// own (the open entries along their merchant index), then the sums per merchant are added.
QString figures(const AgingFilter& filter, bool oneMerchant) {
    QStringList sums{QStringLiteral("e.商家 as 商家"), QStringLiteral("sum(%1) as 未结金额")};
    QStringList totals{QStringLiteral("sum(t.未结金额) as 未结金额")};
    for (std::size_t i = 0; i < ageBuckets.size(); ++i) {
        QString when;
        if (i + 1 == ageBuckets.size()) // also an undated entry, whose comparisons are NULL
            when = QStringLiteral("(e.日期 is null or e.日期<'{bucketEnd%1}')").arg(i - 1);
        else if (i == 0)
            when = QStringLiteral("e.日期>='{bucketEnd0}'");
        else
            when = QStringLiteral("e.日期<'{bucketEnd%1}' and e.日期>='{bucketEnd%2}'").arg(i - 1).arg(i);
        const QString field = QString::fromUtf8(ageBuckets[i].field);
        sums << QStringLiteral("sum(case when %1 then %2 else 0 end) as %3").arg(when, QStringLiteral("%1"), field);
        totals << QStringLiteral("sum(t.%1) as %1").arg(field);
    }
    QStringList sources;
    for (const QString& source :
         amountsThen(filter, sums.join(QStringLiteral(", ")), coveredEntries(filter, oneMerchant)))
        sources << source + QStringLiteral(" group by e.商家");
    auto detail = [](const char* column) {
        return QStringLiteral("(select m.%1 from 商家 m where m.商家名称=t.商家 order by m.rowid limit 1) as %1")
            .arg(QString::fromUtf8(column));
    };
    return QStringLiteral("select t.商家 as 商家, %1, %2, %3 from (%4) t group by t.商家")
        .arg(detail("联系人"), detail("联系电话"), totals.join(QStringLiteral(", ")),
             sources.join(QStringLiteral(" union all ")));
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
    const QString columns = QStringLiteral("cast(e.编号 as integer) as 编号, e.日期 as 日期, e.分店 as 分店, "
                                           "cast(julianday('{asOf}')-julianday(e.日期) as integer) as 账龄天数, "
                                           "%1 as 金额, e.说明 as 说明");
    return bound(entriesThen(filter, columns, coveredEntries(filter, true)).join(QStringLiteral(" union all ")) +
                     QStringLiteral(" order by 日期, 编号"),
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

QDate settledHistoryStart(store::Connection& connection) {
    store::Query query(connection);
    query.setSql(store::Statement(QStringLiteral("select max(日期) as 日期 from 已结账款起点")));
    query.open();
    return QDate::fromString(query.text(QStringLiteral("日期")), Qt::ISODate);
}

QString settledHistoryNote(QDate asOf, QDate historyStart) {
    if (!historyStart.isValid() || asOf >= historyStart)
        return {};
    return QStringLiteral(
               "本账本自 %1 起才保留已全部结清的款项，截止日期早于此日，此前结清的款项未计入，金额可能偏少。")
        .arg(historyStart.toString(Qt::ISODate));
}

store::Statement merchantNamesStatement(Side side) {
    return store::Statement(QStringLiteral("select 商家名称 as 商家 from 商家 where 商家名称 is not null union "
                                           "select 商家 from %1 where 商家 is not null order by 商家")
                                .arg(QString::fromUtf8(namesOf(side).table)));
}

} // namespace reports
