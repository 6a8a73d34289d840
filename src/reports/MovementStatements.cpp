/*
 * Builds the SQL text and bound values for the account movement report, the balances, an account's
 * first movement and the monthly flow of money. Journal conditions go through
 * journalValueCondition and bindJournalValue, so the empty list item matches rows with no value
 * and binds nothing. keptDailyTotals assembles the statements over the per-account-and-day totals.
 * openMovements takes its footer figures from those totals only when the filter uses no column
 * they lack; otherwise the list opens on the journal statement alone.
 */
#include "reports/MovementStatements.h"

#include "store/Schema.h"
#include "store/TDM1.h"

#include <QStringList>

namespace reports {

namespace {

// Wraps journalValueCondition for a column and placeholder name given as literals: the column is
// read as UTF-8, since the journal's column names are Chinese, and the name as Latin-1.
QString equals(const char* column, const char* name, const QString& value) {
    return journalValueCondition(QString::fromUtf8(column), QString::fromLatin1(name), value);
}

// A statement over the totals the ledger keeps per account and day: `select` of `… from` and its conditions.
QString keptDailyTotals(const QString& select, const QStringList& conditions) {
    // With no conditions no where clause is added. Several are joined by a bare and, so no
    // condition passed here may itself hold an or.
    return QStringLiteral("select %1 from %2%3")
        .arg(select, QString::fromUtf8(store::Schema::keptDailyTotalsTable),
             conditions.isEmpty() ? QString() : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and ")));
}

} // namespace

QString journalValueCondition(const QString& column, const QString& name, const QString& value) {
    // An empty value yields the two-part null-or-empty test with no placeholder in it, which is
    // why bindJournalValue binds nothing for it.
    if (value.isEmpty())
        return QStringLiteral("%1 is null or %1=''").arg(column);
    return QStringLiteral("%1='{%2}'").arg(column, name);
}

void bindJournalValue(store::Statement& statement, const QString& name, const std::optional<QString>& value) {
    if (value && !value->isEmpty())
        statement.text(name, *value);
}

store::Statement movementStatement(const MovementFilter& filter) {
    QStringList conditions;
    if (filter.account)
        conditions << equals("银行账户", "account", *filter.account);
    if (filter.branch)
        conditions << equals("分店", "branch", *filter.branch);
    if (filter.merchant)
        conditions << equals("商家", "merchant", *filter.merchant);
    if (filter.category)
        conditions << QStringLiteral("类别='{category}'");
    if (filter.dates)
        conditions << QStringLiteral("日期 between #{from}# and #{to}#");

    QString text = QStringLiteral("select * from 应收款还款记录 ");
    // One condition goes in without brackets; several are each bracketed because the empty item's
    // condition holds an or. Without the brackets, `a is null or a='' and b='{b}'` would read as
    // `a is null or (a='' and b=…)`.
    if (conditions.size() == 1)
        text += QStringLiteral("where ") + conditions.first() + u' ';
    else if (conditions.size() > 1)
        text += QStringLiteral("where (") + conditions.join(QStringLiteral(") and (")) + QStringLiteral(") ");
    text += QStringLiteral("order by 银行账户,日期");

    store::Statement statement(text);
    // Each bind mirrors a condition above. Unlike the three journal values, the category is bound
    // even when empty, because its condition is always a plain equality.
    bindJournalValue(statement, QStringLiteral("account"), filter.account);
    bindJournalValue(statement, QStringLiteral("branch"), filter.branch);
    bindJournalValue(statement, QStringLiteral("merchant"), filter.merchant);
    if (filter.category)
        statement.text(QStringLiteral("category"), *filter.category);
    if (filter.dates)
        statement.date(QStringLiteral("from"), filter.dates->from).date(QStringLiteral("to"), filter.dates->to);
    return statement;
}

void openMovements(store::QueryModel& list, const MovementFilter& filter) {
    // Branch, merchant and category are not columns of the kept totals, so such a filter opens the
    // list without footer figures from them.
    if (filter.branch || filter.merchant || filter.category) {
        list.open(movementStatement(filter));
        return;
    }
    // The kept totals count a missing account under the empty one, as the list's empty item finds both.
    QStringList conditions;
    if (filter.account)
        conditions << QStringLiteral("银行账户='{account}'");
    if (filter.dates)
        conditions << QStringLiteral("日期 between #{from}# and #{to}#");
    store::Statement figures(
        keptDailyTotals(QStringLiteral("coalesce(sum(行数),0) as 行数, sum(金额) as 金额"), conditions));
    if (filter.account)
        figures.text(QStringLiteral("account"), *filter.account);
    if (filter.dates)
        figures.date(QStringLiteral("from"), filter.dates->from).date(QStringLiteral("to"), filter.dates->to);
    list.open(movementStatement(filter), figures);
}

store::Statement balancesAsOfStatement(QDate asOf) {
    // An undated row is kept under the empty day, which sorts before every date: it counts, as in the balances.
    return store::Statement(
               keptDailyTotals(QStringLiteral("银行账户, sum(金额) as 金额"), {QStringLiteral("日期<='{asOf}'")}) +
               QStringLiteral(" group by 银行账户"))
        .date(QStringLiteral("asOf"), asOf);
}

QDate firstMovementDate(store::Connection& connection, const QString& account) {
    store::Query query(connection);
    query.setSql(store::Statement(keptDailyTotals(QStringLiteral("min(日期) as 日期"),
                                                  {QStringLiteral("银行账户='{account}'"), QStringLiteral("日期>''")}))
                     .text(QStringLiteral("account"), account));
    query.open();
    return QDate::fromString(query.text(QStringLiteral("日期")), Qt::ISODate);
}

store::Statement monthlyFlowStatement(const ui::DateRange& dates) {
    // Dates are ISO text, so a month is its first seven characters. The journal's category index leads the
    // engine to the period's rows for each category in turn.
    return store::Statement(
               QStringLiteral(
                   "select substr(日期,1,7) as 月份, sum(case when 金额>0 then 金额 else 0 end) as 收入金额, "
                   "sum(case when 金额<0 then 金额 else 0 end) as 支出金额 from 应收款还款记录 "
                   "where 日期 between #{from}# and #{to}# and coalesce(类别,'')<>'{transfer}' "
                   "group by substr(日期,1,7) order by 月份"))
        .date(QStringLiteral("from"), dates.from)
        .date(QStringLiteral("to"), dates.to)
        .text(QStringLiteral("transfer"), transferCategory);
}

} // namespace reports
