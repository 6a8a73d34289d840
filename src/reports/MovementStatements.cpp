#include "reports/MovementStatements.h"

#include "store/Schema.h"

#include <QStringList>

namespace reports {

namespace {

QString equals(const char* column, const char* name, const QString& value) {
    return journalValueCondition(QString::fromUtf8(column), QString::fromLatin1(name), value);
}

} // namespace

QString journalValueCondition(const QString& column, const QString& name, const QString& value) {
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
    if (conditions.size() == 1)
        text += QStringLiteral("where ") + conditions.first() + u' ';
    else if (conditions.size() > 1)
        text += QStringLiteral("where (") + conditions.join(QStringLiteral(") and (")) + QStringLiteral(") ");
    text += QStringLiteral("order by 银行账户,日期");

    store::Statement statement(text);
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
    store::Statement figures(QStringLiteral("select coalesce(sum(行数),0) as 行数, sum(金额) as 金额 from %1%2")
                                 .arg(QString::fromUtf8(store::Schema::keptDailyTotalsTable),
                                      conditions.isEmpty()
                                          ? QString()
                                          : QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "))));
    if (filter.account)
        figures.text(QStringLiteral("account"), *filter.account);
    if (filter.dates)
        figures.date(QStringLiteral("from"), filter.dates->from).date(QStringLiteral("to"), filter.dates->to);
    list.open(movementStatement(filter), figures);
}

} // namespace reports
