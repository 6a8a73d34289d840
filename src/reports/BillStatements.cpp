/*
 * Writes the query text for the open entries of the receivables or payables table from an optional
 * branch, merchant and date range, then binds each filter that is set to the placeholder its
 * condition names.
 */
#include "reports/BillStatements.h"

#include <QStringList>

namespace reports {

store::Statement billStatement(BillTable table, const BillFilter& filter) {
    QStringList conditions;
    if (filter.branch)
        conditions << QStringLiteral("分店='{branch}'");
    if (filter.merchant)
        conditions << QStringLiteral("商家='{merchant}'");
    if (filter.dates)
        conditions << QStringLiteral("日期 between #{from}# and #{to}#");

    // Both table prefixes end in a blank, so with no condition the text reads "select * from 应收款
    // order by 日期", with two blanks.
    QString text = table == BillTable::Receivables ? QStringLiteral("select * from 应收款 ")
                                                   : QStringLiteral("select * from 应付款 ");
    // With a single condition there are no parentheses; a lone branch is followed by two blanks,
    // any other lone condition by one.
    if (conditions.isEmpty())
        text += QStringLiteral(" order by 日期");
    else if (conditions.size() == 1)
        text += QStringLiteral("where ") + conditions.first() +
                (filter.branch ? QStringLiteral("  order by 日期") : QStringLiteral(" order by 日期"));
    else
        text +=
            QStringLiteral("where (") + conditions.join(QStringLiteral(") and (")) + QStringLiteral(") order by 日期");

    store::Statement statement(text);
    // Only filters that are set are bound, matching exactly the placeholders added above.
    if (filter.branch)
        statement.text(QStringLiteral("branch"), *filter.branch);
    if (filter.merchant)
        statement.text(QStringLiteral("merchant"), *filter.merchant);
    if (filter.dates)
        statement.date(QStringLiteral("from"), filter.dates->from).date(QStringLiteral("to"), filter.dates->to);
    return statement;
}

} // namespace reports
