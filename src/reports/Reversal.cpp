#include "reports/Reversal.h"

#include "store/OperationLog.h"
#include "store/PeriodLock.h"
#include "store/QueryModel.h"
#include "store/TDM1.h"

namespace reports {

using store::DM1;
using store::Money;
using store::Statement;

namespace {

struct JournalRow {
    QString number;
    QString branch;
    QString merchant;
    QString category;
    QString account;
    QString date;
    Money amount;
};

JournalRow readRow(const store::QueryModel& journal, int row) {
    auto text = [&](const char* field) { return journal.text(row, QString::fromUtf8(field)); };
    const QVariant amount = journal.value(row, QStringLiteral("金额"));
    return {text("编号"),
            text("分店"),
            text("商家"),
            text("类别"),
            text("银行账户"),
            text("日期"),
            amount.isNull() ? Money() : amount.value<Money>()};
}

// Settlement rows always carry their account and date, so the account-date-amount index finds the row.
bool stillInLedger(const JournalRow& r) {
    store::Query q(DM1.ADOConnection1);
    q.setSql(Statement("select count(*) as 条数 from 应收款还款记录 where 银行账户='{account}' and 日期='{date}' "
                       "and 金额={amount} and 类别='{category}' and ifnull(编号,'')='{number}' and "
                       "ifnull(分店,'')='{branch}' and ifnull(商家,'')='{merchant}'")
                 .text(QStringLiteral("account"), r.account)
                 .text(QStringLiteral("date"), r.date)
                 .money(QStringLiteral("amount"), r.amount)
                 .text(QStringLiteral("category"), r.category)
                 .text(QStringLiteral("number"), r.number)
                 .text(QStringLiteral("branch"), r.branch)
                 .text(QStringLiteral("merchant"), r.merchant));
    q.open();
    return q.integer(QStringLiteral("条数")) > 0;
}

} // namespace

ReversalOutcome reverseSettlement(const ledger::SettlementSide& side, store::QueryModel& journal, int row,
                                  QDate today) {
    ReversalOutcome outcome = ReversalOutcome::EntryRaised;
    const store::LoggedOperation operation(side.entryTable + QStringLiteral("结账冲销"));
    DM1.transaction([&] {
        // A row that vanished under the grid reads as empty.
        if (journal.value(row, QStringLiteral("类别")).isNull())
            throw RecordGone();
        const JournalRow r = readRow(journal, row);
        if (r.category != side.category)
            throw store::DbError(QStringLiteral("这一行不是%1记录，未做任何更改！").arg(side.category));
        if (!stillInLedger(r))
            throw RecordGone();
        // The settlement's own date decides, as it did when it was made.
        store::requireOpenPeriod(DM1.ADOConnection1, QDate::fromString(r.date, Qt::ISODate));
        bool numeric = false;
        const qint64 entryNumber = r.number.trimmed().toLongLong(&numeric);
        if (!numeric)
            throw store::DbError(QStringLiteral("结账记录的账单编号“%1”无效，未做任何更改！").arg(r.number));
        // The journal holds the movement of the account; the entry gets back what was settled, which for
        // payables is the journal amount negated.
        const Money settled = side.journalSign < 0 ? -r.amount : r.amount;

        store::Query q(DM1.ADOConnection1);
        // Under a row lock: an entry that another seat is paying off meanwhile is found gone once that is
        // committed, and gets a new entry, instead of an update that finds no row and loses the amount.
        q.setSql(Statement(QStringLiteral("select * from %1 where 编号={id} for update").arg(side.entryTable))
                     .integer(QStringLiteral("id"), entryNumber));
        q.open();
        const bool entryExists = !q.eof();
        q.close();
        if (entryExists) {
            // Adding the settled sum keeps the payable statement free of a minus sign before a negative value.
            q.setSql(Statement(QStringLiteral("update %1 set 金额=金额+{amount} where 编号={id}").arg(side.entryTable))
                         .updates(side.entryTable, QStringLiteral("编号={id}"))
                         .money(QStringLiteral("amount"), settled)
                         .integer(QStringLiteral("id"), entryNumber));
        } else {
            q.setSql(Statement(QStringLiteral("insert into %1 ([分店],[日期],[商家],[金额],[说明])"
                                              "values('{branch}','{today}','{merchant}',{amount},'结账记录删除')")
                                   .arg(side.entryTable))
                         .inserts(side.entryTable)
                         .text(QStringLiteral("branch"), r.branch)
                         .date(QStringLiteral("today"), today)
                         .text(QStringLiteral("merchant"), r.merchant)
                         .money(QStringLiteral("amount"), settled));
            outcome = ReversalOutcome::EntryRecreated;
        }
        // A raised entry keeps its own date, however old: what is written is the reversal of this settlement.
        store::writeLogged(DM1.ADOConnection1, q.sql(),
                           entryExists ? store::LockRule::CallerChecked : store::LockRule::RowDates);

        journal.deleteRow(row);
        if (!entryExists) {
            // The paid-off entry is open again in the register, so its kept copy goes, unless settlements of it
            // are still journalled: those tell what it owed before they were made.
            q.setSql(
                Statement(QStringLiteral("delete from 已结账款 where 类别='{table}' and 编号='{id}' and not exists "
                                         "(select 1 from 应收款还款记录 j where j.类别='{category}' and "
                                         "j.编号='{number}')"))
                    .text(QStringLiteral("table"), side.entryTable)
                    .text(QStringLiteral("id"), QString::number(entryNumber))
                    .text(QStringLiteral("category"), side.category)
                    .text(QStringLiteral("number"), r.number));
            q.execSql();
        }
    });
    return outcome;
}

} // namespace reports
