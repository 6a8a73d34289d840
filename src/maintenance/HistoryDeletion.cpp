/*
 * Previews, dates and performs the deletion of every row dated before a day. The datedTables array
 * drives all of it: the table list, the preview's per-table counts and sums, and the order of the
 * deletes. deleteHistoryBefore runs everything in one DM1 transaction. Inside it, it checks the
 * closed period against earliestDeletedDate, takes the preview before any row goes so the log
 * records what was really removed, and deletes table by table. It then drops paid-off entries,
 * moves the aging's start date, clears the sort keys and logs the preview as a JSON summary.
 */
#include "maintenance/HistoryDeletion.h"

#include "store/OperationLog.h"
#include "store/PeriodLock.h"
#include "store/SortKeys.h"
#include "store/TDM1.h"

#include <QJsonArray>
#include <QJsonObject>

namespace maintenance {

using store::DM1;
using store::Money;
using store::Statement;

namespace {

// One table that history deletion covers: its name, the column the preview sums, and whether rows
// deleted from it count toward moving the aging's start date.
struct DatedTable {
    const char* name;
    const char* amountColumn;
    bool aged; // the aging as of a day reads it
};

// In the order the rows are deleted.
const DatedTable datedTables[] = {
    {"应付款", "金额", true},          {"应收款", "金额", true},         {"日常支出记录", "支出金额", false},
    {"应付款还款记录", "金额", false}, {"应收款还款记录", "金额", true},
};

} // namespace

// Counts only the per-table rows; the account rows are the same journal rows already counted under
// 应收款还款记录, so adding them would count those rows twice.
qint64 HistoryDeletionPreview::totalRows() const {
    qint64 total = 0;
    for (const Table& table : tables)
        total += table.rows;
    return total;
}

QStringList historyTables() {
    QStringList names;
    for (const DatedTable& table : datedTables)
        names << QString::fromUtf8(table.name);
    return names;
}

HistoryDeletionPreview previewHistoryDeletion(QDate day) {
    HistoryDeletionPreview preview;
    store::Query q(DM1.ADOConnection1);
    for (const DatedTable& table : datedTables) {
        const QString amount = QString::fromUtf8(table.amountColumn);
        // The sum is aliased with the column's own name, so q.money(amount) below reads it back
        // under that name; the #{d}# placeholder gets the day through date("d", day).
        q.setSql(Statement(QStringLiteral("select count(*) as 行数, sum(%1) as %1 from %2 where 日期<#{d}#")
                               .arg(amount, QString::fromUtf8(table.name)))
                     .date("d", day));
        q.open();
        preview.tables.append({QString::fromUtf8(table.name), q.integer(QStringLiteral("行数")), q.money(amount)});
    }

    // One pass over the journal: each account's balance now and what the deletion takes from it.
    q.setSql(
        Statement(QStringLiteral(
                      "select 银行账户, sum(case when 日期<#{d}# then 1 else 0 end) as 行数, "
                      "sum(case when 日期<#{d}# then 金额 else 0 end) as 删除金额, sum(金额) as 金额 "
                      "from 应收款还款记录 group by 银行账户 having sum(case when 日期<#{d}# then 1 else 0 end) > 0 "
                      "order by 银行账户"))
            .date("d", day));
    // The HAVING clause leaves out accounts with no row before the day. For an account with 100
    // before the day and 50 on or after it, balance is 150 and change is -100, the negated deleted
    // sum.
    for (q.open(); !q.eof(); q.next())
        preview.accounts.append({q.text(QStringLiteral("银行账户")), q.money(QStringLiteral("金额")),
                                 -q.money(QStringLiteral("删除金额")), q.integer(QStringLiteral("行数"))});
    q.close();
    return preview;
}

// With a day, only rows before it are looked at; without one, every row, as the initialisation
// needs when it empties the tables.
QDate earliestDeletedDate(std::optional<QDate> day) {
    QStringList tables = historyTables();
    tables << QStringLiteral("已结账款");
    QDate earliest;
    store::Query q(DM1.ADOConnection1);
    for (const QString& table : std::as_const(tables)) {
        q.setSql(day ? Statement(QStringLiteral("select min(日期) as 日期 from %1 where 日期<#{d}#").arg(table))
                           .date("d", *day)
                     : Statement(QStringLiteral("select min(日期) as 日期 from %1").arg(table)));
        q.open();
        // min() over an empty table or an empty selection gives no date, so the text does not
        // parse, `found` is invalid and the table is passed over; the result stays invalid only if
        // every table is like that.
        const QDate found = QDate::fromString(q.text(QStringLiteral("日期")), Qt::ISODate);
        if (found.isValid() && (!earliest.isValid() || found < earliest))
            earliest = found;
    }
    return earliest;
}

namespace {

// Builds the logged summary from the preview; money goes in as text so no amount passes through a
// JSON double.
QJsonObject summaryOf(const HistoryDeletionPreview& preview, QDate day) {
    QJsonObject rows;
    QJsonObject amounts;
    for (const HistoryDeletionPreview::Table& table : preview.tables) {
        rows.insert(table.name, table.rows);
        amounts.insert(table.name, table.amount.toString());
    }
    QJsonArray accounts;
    for (const HistoryDeletionPreview::Account& account : preview.accounts)
        accounts.append(QJsonObject{{QStringLiteral("银行账户"), account.name},
                                    {QStringLiteral("删除前余额"), account.balance.toString()},
                                    {QStringLiteral("余额变动"), account.change.toString()},
                                    {QStringLiteral("删除条数"), account.deletedRows}});
    return {{QStringLiteral("删除此日期以前的数据"), day.toString(Qt::ISODate)},
            {QStringLiteral("删除条数"), rows},
            {QStringLiteral("删除金额"), amounts},
            {QStringLiteral("账户"), accounts}};
}

} // namespace

// The single-seat check and the logged operation come before the transaction, so a refusal there
// starts no transaction at all.
void deleteHistoryBefore(QDate day) {
    DM1.ADOConnection1.requireNoOtherSeat(QStringLiteral("历史数据删除"));
    const store::LoggedOperation operation(QStringLiteral("历史数据删除"));
    DM1.transaction([day] {
        // The period check runs inside the transaction, before any delete, so a PeriodLocked
        // refusal rolls back and leaves nothing deleted.
        store::requireOpenPeriod(DM1.ADOConnection1, earliestDeletedDate(day));
        const HistoryDeletionPreview preview = previewHistoryDeletion(day);
        store::Query q(DM1.ADOConnection1);
        int deleted = 0;
        for (const DatedTable& table : datedTables) {
            q.setSql(Statement(QStringLiteral("delete  from %1 where 日期<#{d}#").arg(QString::fromUtf8(table.name)))
                         .date("d", day));
            q.execSql();
            // Only tables the aging reads add to `deleted`; rows gone from 日常支出记录 or 应付款还款记录 alone
            // do not move the aging's start date.
            if (table.aged)
                deleted += q.rowsAffected();
        }
        // Paid-off entries go with the entries of their days. Once anything before the day is gone, nothing
        // tells what was open then, so the aging's history of paid-off entries starts there at the earliest.
        q.setSql(Statement(QStringLiteral("delete from 已结账款 where 日期<#{d}#")).date("d", day));
        q.execSql();
        deleted += q.rowsAffected();
        // The start date moves only when aging data actually went. Earlier start rows are dropped
        // and the day is inserted only if no row is left. A start already on or after the day
        // stays, and the NOT EXISTS keeps a second row out.
        if (deleted > 0) {
            q.setSql(Statement(QStringLiteral("delete from 已结账款起点 where 日期<#{d}#")).date("d", day));
            q.execSql();
            q.setSql(Statement(
                         QStringLiteral("insert into 已结账款起点 ([日期]) select cast('{d}' as text) where not exists "
                                        "(select 1 from 已结账款起点)"))
                         .date("d", day));
            q.execSql();
        }
        q.close();
        // The keys of names only the deleted rows held would keep them in the ledger; the rest are made again.
        store::SortKeys::clear(DM1.ADOConnection1);
        // A deletion that found nothing to delete changed nothing to log.
        if (preview.totalRows() + deleted > 0)
            store::logSummary(DM1.ADOConnection1, QStringLiteral("历史数据"), summaryOf(preview, day));
    });
}

} // namespace maintenance
