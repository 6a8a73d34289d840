/*
 * Loads every figure of the overview inside one read transaction through a single reused query:
 * balances, receivable and payable aging with their top merchants, the monthly flow, then the
 * settled-history start. Each reader replaces the query's SQL and walks its rows into
 * OverviewFigures. The figures then answer their totals and notes from what was read.
 */
#include "reports/Overview.h"

#include "reports/AccountStatement.h"
#include "reports/MovementStatements.h"
#include "store/TDM1.h"

#include <algorithm>

namespace reports {

using store::Money;

namespace {

void readBalances(store::Query& query, OverviewFigures& figures) {
    query.setSql(balancesAsOfStatement(figures.asOf));
    for (query.open(); !query.eof(); query.next()) {
        figures.balances << OverviewFigures::Balance{query.text(QStringLiteral("银行账户")),
                                                     query.money(QStringLiteral("金额"))};
        figures.balanceTotal += figures.balances.last().amount;
    }
    // Largest balance first; equal amounts fall back to the account name in ascending order, so
    // the order is the same from one refresh to the next.
    std::sort(figures.balances.begin(), figures.balances.end(), [](const auto& a, const auto& b) {
        return a.amount != b.amount ? a.amount > b.amount : a.account < b.account;
    });
}

// The aging overview's rows come the largest open total first: the top of the list are those who owe the most.
void readAging(store::Query& query, const AgingFilter& filter, OverviewFigures::Aging& aging,
               QList<OverviewFigures::Merchant>& top) {
    query.setSql(overviewStatement(filter));
    for (query.open(); !query.eof(); query.next()) {
        const Money open = query.money(QStringLiteral("未结金额"));
        aging.open += open;
        for (std::size_t i = 0; i < ageBuckets.size(); ++i)
            aging.buckets[i] += query.money(QString::fromUtf8(ageBuckets[i].field));
        // Rows arrive with the largest open total first, so the first topMerchantCount rows with a
        // positive total are the largest. Later rows still add to the aging sums.
        if (top.size() < topMerchantCount && open > Money())
            top << OverviewFigures::Merchant{query.text(QStringLiteral("商家")), open};
    }
    // Only the first row is read: the count and total of the entries dated after the as-of date,
    // which no age bucket covers.
    query.setSql(laterEntriesStatement(filter, false));
    query.open();
    aging.laterCount = int(query.integer(QStringLiteral("笔数")));
    aging.laterTotal = query.money(QStringLiteral("金额"));
}

void readMonths(store::Query& query, OverviewFigures& figures) {
    const ui::DateRange period = flowPeriod(figures.asOf);
    // Every month of the period gets an entry before any row is read, so a month without journal
    // rows shows zero in and out. A month's days end at its last day or at the as-of date,
    // whichever is earlier: as of the 15th, the last month covers days 1 to 15.
    for (QDate first = period.from; first <= period.to; first = first.addMonths(1))
        figures.months << OverviewFigures::Month{
            first, {first, std::min(first.addMonths(1).addDays(-1), period.to)}, {}, {}};
    query.setSql(monthlyFlowStatement(period));
    for (query.open(); !query.eof(); query.next()) {
        const QDate first = QDate::fromString(query.text(QStringLiteral("月份")), QStringLiteral("yyyy-MM"));
        const auto month = std::find_if(figures.months.begin(), figures.months.end(),
                                        [&first](const OverviewFigures::Month& m) { return m.first == first; });
        // A month parsed from a row that is not among the prefilled ones is ignored.
        if (month == figures.months.end())
            continue;
        month->in = query.money(QStringLiteral("收入金额"));
        month->out = query.money(QStringLiteral("支出金额"));
    }
}

} // namespace

Money OverviewFigures::totalIn() const {
    Money total;
    for (const Month& month : months)
        total += month.in;
    return total;
}

Money OverviewFigures::totalOut() const {
    Money total;
    for (const Month& month : months)
        total += month.out;
    return total;
}

QStringList OverviewFigures::notes() const {
    QStringList lines;
    for (const auto& [caption, side] : {std::pair{"应收款", &receivables}, std::pair{"应付款", &payables}})
        if (const QString note = laterEntriesNote(side->laterCount, side->laterTotal); !note.isEmpty())
            lines << QString::fromUtf8(caption) + u'：' + note;
    if (const QString note = settledHistoryNote(asOf, settledHistoryStart); !note.isEmpty())
        lines << note;
    return lines;
}

ui::DateRange flowPeriod(QDate asOf) {
    // Goes back to the first of the as-of month, then 1 − flowMonths months. As of any day in
    // month 3, the period starts on the first of month 4 a year earlier, twelve months in all.
    return {QDate(asOf.year(), asOf.month(), 1).addMonths(1 - flowMonths), asOf};
}

OverviewFigures loadOverview(store::Connection& connection, QDate asOf) {
    OverviewFigures figures;
    figures.asOf = asOf;
    // Another seat's commit between two statements would make the charts disagree with one another.
    connection.readTransaction([&] {
        store::Query query(connection);
        readBalances(query, figures);
        readAging(query, AgingFilter{Side::Receivable, asOf, {}, {}}, figures.receivables, figures.owingUs);
        readAging(query, AgingFilter{Side::Payable, asOf, {}, {}}, figures.payables, figures.owedByUs);
        readMonths(query, figures);
        // The query is closed before settledHistoryStart reads through the connection itself.
        query.close();
        figures.settledHistoryStart = settledHistoryStart(connection);
    });
    return figures;
}

} // namespace reports
