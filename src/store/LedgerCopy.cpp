#include "store/LedgerCopy.h"

#include "store/Schema.h"
#include "store/SortKeys.h"

#include <QMap>

namespace store {

namespace {

QString quotedList(const QStringList& names) {
    QStringList quoted;
    for (const QString& name : names)
        quoted << u'"' + name + u'"';
    return quoted.join(u',');
}

// What must agree after a copy: the rows of every table and the balance of every account.
QMap<QString, QString> figuresOf(Connection& ledger) {
    QMap<QString, QString> figures;
    Query query(ledger);
    for (const QString& table : Schema::tableNames()) {
        query.setSql(Statement(QStringLiteral("select count(*) as 行数 from ") + table));
        query.open();
        figures[table] = query.text(QStringLiteral("行数"));
    }
    query.setSql(Statement(
        QStringLiteral("select 银行账户, sum(金额) as 金额 from 应收款还款记录 group by 银行账户 order by 银行账户")));
    for (query.open(); !query.eof(); query.next())
        figures[QStringLiteral("账户 ") + query.text(QStringLiteral("银行账户"))] = query.text(QStringLiteral("金额"));
    return figures;
}

} // namespace

void copyLedger(Connection& from, Connection& to) {
    from.readTransaction([&] {
        const QMap<QString, QString> expected = figuresOf(from);
        to.transaction([&] {
            // Row by row the journal's triggers would cost more than the whole copy; its totals are made once at
            // the end instead.
            for (const QString& sql : Schema::keptTotalsSuspended(to.dialect()))
                to.run(Statement(sql));
            // The keys of the names replaced go with them; the copy's names get theirs when first sorted.
            SortKeys::clear(to);
            for (const QString& table : Schema::tableNames()) {
                const QStringList columns = Schema::columnsOf(table);
                to.run(Statement(QStringLiteral("delete from ") + table));
                const auto source =
                    from.prepare(QStringLiteral("select %1 from \"%2\"").arg(quotedList(columns), table));
                source->stream({});
                const auto target = to.prepare(
                    QStringLiteral("insert into \"%1\" (%2) values (%3)")
                        .arg(table, quotedList(columns), QStringList(columns.size(), QStringLiteral("?")).join(u',')));
                QVariantList values(columns.size());
                while (source->next()) {
                    // Amounts travel as their stored units, never through a decimal.
                    for (int i = 0; i < columns.size(); ++i)
                        values[i] = source->value(i, false);
                    target->run(values);
                }
            }
            for (const QString& sql : Schema::keptTotalsRemade(to.dialect()))
                to.run(Statement(sql));
            if (to.isServer()) {
                // Numbers given by the server continue after the copied ones.
                for (const char* table : {"应收款", "应付款"})
                    to.prepare(QStringLiteral("select setval(pg_get_serial_sequence('\"%1\"', '编号'), "
                                              "coalesce(max(编号), 0) + 1, false) from \"%1\"")
                                   .arg(QString::fromUtf8(table)))
                        ->run({});
            }
            const QMap<QString, QString> copied = figuresOf(to);
            if (copied != expected) {
                QStringList differences;
                for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                    if (copied.value(it.key()) != it.value())
                        differences << QStringLiteral("%1：%2 → %3").arg(it.key(), it.value(), copied.value(it.key()));
                throw DbError(QStringLiteral("复制后的数据与原账本不一致，复制已撤销，两边都没有改动。\n%1")
                                  .arg(differences.mid(0, 5).join(u'\n')));
            }
        });
    });
}

void copyLedgerToEmptyServer(Connection& from, const ServerLocation& server) {
    if (Connection::inspectServer(server) != ServerContent::Empty)
        throw DbError(QStringLiteral("账务服务器 %1 上的数据库不是空的。为免覆盖其中的数据，只能复制到空的数据库。")
                          .arg(server.describe()));
    // The tables and the copied rows commit together: a copy cut off leaves the database as empty as it was.
    Connection target;
    target.openServer(server, true, [&] { copyLedger(from, target); });
}

} // namespace store
