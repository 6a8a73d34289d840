/*
 * Keeps a table of per-value sort keys consistent with a single recorded rule. keepToRule and
 * addMissing both check the rule table first, and when it differs they wipe every key and record
 * this program's rule inside a transaction. addMissing then asks the engine which distinct values
 * of a result column have no key, and inserts keys only for those. joined supplies the matching
 * left join for a query.
 */
#include "store/SortKeys.h"

#include "store/ChineseOrder.h"
#include "store/TDM1.h"

#include <QSet>

namespace store::SortKeys {

namespace {

// Doubles any inner double quote, so a"b becomes "a""b" and stays one quoted identifier.
QString quoted(const QString& identifier) {
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// True only when the rule table holds exactly one row and it equals ours: an empty table (count 0)
// or a second row of any kind gives false, so the rule is rewritten.
bool ruleIsOurs(Connection& connection) {
    const auto rules = connection.prepare(QStringLiteral("select rule from qandrel_sort_key_rule"));
    rules->run({});
    const QString ours = chineseSortKeyRule();
    int count = 0;
    bool same = true;
    while (rules->next()) {
        ++count;
        same = same && rules->value(0, false).toString() == ours;
    }
    return count == 1 && same;
}

// Inside the caller's transaction.
void takeOurRule(Connection& connection) {
    // Checked again inside the transaction, since the rule may have changed between the caller's
    // read and now.
    if (ruleIsOurs(connection))
        return;
    // Old keys go first, so none made by another rule outlive the new rule row, and the rule table
    // is left with just this one row.
    clear(connection);
    connection.prepare(QStringLiteral("insert into qandrel_sort_key_rule (rule) values (?)"))
        ->run({chineseSortKeyRule()});
}

} // namespace

void keepToRule(Connection& connection) {
    // Read first: a ledger whose keys are current is not written to.
    if (!ruleIsOurs(connection))
        connection.transaction([&] { takeOurRule(connection); });
}

void addMissing(Connection& connection, const QString& sql, const QVariantList& bindings, const QString& column) {
    // The column is qualified by the derived table's alias so the name cannot collide with
    // qandrel_known.name.
    const QString value = QStringLiteral("qandrel_rows.") + quoted(column);
    const auto missing = connection.prepare(
        QStringLiteral("select distinct %1 from (%2) as qandrel_rows where %1 is not null and not exists "
                       "(select 1 from qandrel_sort_keys as qandrel_known where qandrel_known.name = %1)")
            .arg(value, sql));
    missing->run(bindings);
    QSet<QString> names;
    while (missing->next())
        names.insert(missing->value(0, false).toString());
    // Nothing to add means no transaction and no write at all.
    if (names.isEmpty())
        return;
    connection.transaction([&] {
        // Another seat of a server ledger may run a program with other readings meanwhile.
        takeOurRule(connection);
        // A name another seat inserted since the read above is skipped rather than failing the
        // transaction.
        const auto insert = connection.prepare(QStringLiteral(
            "insert into qandrel_sort_keys (name, sort_key) values (?, ?) on conflict (name) do nothing"));
        for (const QString& name : std::as_const(names))
            insert->run({name, QString::fromLatin1(chineseSortKey(name))});
    });
}

QString joined(const QString& alias, const QString& value) {
    // A left join, so rows whose value has no key are kept with a NULL sort key.
    return QStringLiteral(" left join qandrel_sort_keys as %1 on %1.name = %2").arg(alias, value);
}

void clear(Connection& connection) {
    connection.transaction([&] {
        connection.prepare(QStringLiteral("delete from qandrel_sort_keys"))->run({});
        connection.prepare(QStringLiteral("delete from qandrel_sort_key_rule"))->run({});
    });
}

} // namespace store::SortKeys
