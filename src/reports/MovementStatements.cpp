#include "reports/MovementStatements.h"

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

} // namespace reports
