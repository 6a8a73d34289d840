/*
 * Settles entries of the receivables or the payables register: paid in part, paid off, or several
 * paid off at once. Each side is a static SettlementSide holding its table, statements and journal
 * sign. settleEntry and settleEntries both work inside one transaction. They check the period lock
 * for the settlement date, lock each entry and compare it with what the window showed, keep a copy
 * of a paid-off entry in 已结账款, and delete or reduce the entry. Each settled entry then gets one
 * row in 应收款还款记录. Any failed check throws inside the transaction.
 */
#include "ledger/Settlement.h"

#include "store/DbError.h"
#include "store/OperationLog.h"
#include "store/PeriodLock.h"
#include "store/TDM1.h"

namespace ledger {

using store::DM1;
using store::Money;
using store::Statement;

const SettlementSide& receivables() {
    // The values follow the member order of SettlementSide: table, journal category, sign, then
    // the full, partial, batch-delete, keep, journal and batch-journal statements.
    static const SettlementSide side{
        QStringLiteral("应收款"),
        QStringLiteral("应收款结帐"),
        +1,
        QStringLiteral("delete 应收款 from 应收款 where 编号={number}"),
        QStringLiteral("update 应收款 set 金额=金额-'{amount}',说明='{entry remark}{remark}' where 编号={number}"),
        QStringLiteral("delete 应收款 from 应收款 where 编号={number}"),
        QStringLiteral("insert into 已结账款 ([编号],[分店],[日期],[商家],[金额],[说明],[类别]) select cast(编号 as "
                       "text),分店,日期,商家,金额,说明,'应收款' from 应收款 where 编号={number}"),
        QStringLiteral(
            "insert into 应收款还款记录([编号],[分店],[类别],[银行账户],[日期],[商家],[金额],[说明],[经手人]) "
            "values ('{number}','{branch}','应收款结帐','{account}','{date}','{merchant}',{amount},"
            "'{remark}','{operator}')"),
        QStringLiteral("insert into 应收款还款记录([编号],[分店],[类别],[银行账户],[日期],[商家],[金额],[经手人]) "
                       "values ('{number}','{branch}','应收款结帐','{account}','{date}','{merchant}',{amount},"
                       "'{operator}')"),
    };
    return side;
}

const SettlementSide& payables() {
    static const SettlementSide side{
        QStringLiteral("应付款"),
        QStringLiteral("应付款结帐"),
        -1,
        QStringLiteral("delete  from 应付款  where 编号={number}"),
        QStringLiteral("update 应付款 set 金额=金额-'{amount}',说明='{entry remark}{remark}' where 编号={number}"),
        QStringLiteral("delete  from 应付款 where 编号={number}"),
        QStringLiteral("insert into 已结账款 ([编号],[分店],[日期],[商家],[金额],[说明],[类别]) select cast(编号 as "
                       "text),分店,日期,商家,金额,说明,'应付款' from 应付款 where 编号={number}"),
        QStringLiteral(
            "insert into 应收款还款记录([编号],[分店],[类别],[银行账户],[日期],[商家],[金额],[说明],[经手人]) "
            "values ('{number}','{branch}','应付款结帐','{account}','{date}','{merchant}',{amount},"
            "'{remark}','{operator}')"),
        QStringLiteral("insert into 应收款还款记录([编号],[分店],[类别],[银行账户],[日期],[商家],[金额],[经手人]) "
                       "values ('{number}','{branch}','应付款结帐','{account}','{date}','{merchant}',{amount},"
                       "'{operator}')"),
    };
    return side;
}

namespace {

const QString journalTable = QStringLiteral("应收款还款记录");

// Blanks around the number are trimmed. Any other text that is not a whole number throws DbError,
// which quotes the text.
qint64 entryNumber(const QString& text) {
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw store::DbError(QStringLiteral("“%1”不是有效的账单编号！").arg(text));
    return number;
}

// Runs one statement of a settlement on a statement of its own, never the shared one a window may be reading, and
// logs the rows it changed; returns how many. The entry is written under the settlement's date, which the
// settlement checked against the period lock: an entry of a closed period that is still open can be settled today.
int run(const Statement& statement, store::LockRule rule = store::LockRule::RowDates) {
    return int(store::writeLogged(DM1.ADOConnection1, statement, rule));
}

// The copy of a paid-off entry kept for the aging: the entry's own logged deletion already holds its values.
void keepCopy(const SettlementSide& side, qint64 number) {
    store::Query query(DM1.ADOConnection1);
    // The copy is taken with an INSERT … SELECT from the entry row, so it must run before that row
    // is deleted.
    query.setSql(Statement(side.keepStatement).integer("number", number));
    query.execSql();
}

QString operationName(const SettlementSide& side) {
    // Example: 应收款 gives 应收款结账.
    return side.entryTable + QStringLiteral("结账");
}

// A settled entry that is gone (settled elsewhere, deleted meanwhile) must not leave a journal row behind.
void requireOneRow(int changedRows, const ChosenEntry& entry) {
    if (changedRows != 1)
        throw store::DbError(
            QStringLiteral("账单编号 %1 的记录已不存在，未结账！请刷新后重试。").arg(entry.number.trimmed()));
}

// The entry must still be as the window showed it: another seat may have settled or changed it since. Read under
// a row lock, so no other seat changes it before this settlement is saved.
void requireAsShown(const SettlementSide& side, qint64 number, const ChosenEntry& entry) {
    store::Query query(DM1.ADOConnection1);
    // for update holds the row until the transaction ends.
    query.setSql(Statement(QStringLiteral("select 金额 from %1 where 编号={number} for update").arg(side.entryTable))
                     .integer("number", number));
    query.open();
    requireOneRow(query.eof() ? 0 : 1, entry);
    // The amount must equal the shown open amount exactly, so a partial settlement made meanwhile
    // elsewhere is refused too.
    if (query.money(QStringLiteral("金额")) != entry.openAmount)
        throw store::DbError(QStringLiteral("该记录已被其他电脑修改，请刷新后再试"));
}

} // namespace

void settleEntry(const SettlementSide& side, const ChosenEntry& entry, const Settlement& settlement) {
    // The number is parsed before the transaction, so bad text fails before any query runs.
    const qint64 number = entryNumber(entry.number);
    const store::LoggedOperation operation(operationName(side));
    DM1.transaction([&] {
        // The lock is checked for the settlement date, not the entry's own date.
        store::requireOpenPeriod(DM1.ADOConnection1, settlement.date);
        requireAsShown(side, number, entry);
        // Only an exactly equal amount pays the entry off. Example: with 1000 open, paying 1000
        // copies and deletes the entry; paying 400 leaves 600 and appends the settlement remark to
        // the entry's remark.
        const bool full = settlement.amount == entry.openAmount;
        if (full)
            keepCopy(side, number);
        // Both statements pass CallerChecked, because the period was already checked above for the
        // settlement date.
        const int changed = full ? run(Statement(side.fullStatement).deletes(side.entryTable).integer("number", number),
                                       store::LockRule::CallerChecked)
                                 : run(Statement(side.partialStatement)
                                           .updates(side.entryTable, QStringLiteral("编号={number}"))
                                           .money("amount", settlement.amount)
                                           .text("entry remark", entry.remark)
                                           .text("remark", settlement.remark)
                                           .integer("number", number),
                                       store::LockRule::CallerChecked);
        requireOneRow(changed, entry);
        // Number, branch and merchant are trimmed. Payables amounts are negated, so paying 400 on
        // a payable writes -400.
        run(Statement(side.journalStatement)
                .inserts(journalTable)
                .text("number", entry.number.trimmed())
                .text("branch", entry.branch.trimmed())
                .text("account", settlement.account)
                .date("date", settlement.date)
                .text("merchant", entry.merchant.trimmed())
                .money("amount", side.journalSign < 0 ? -settlement.amount : settlement.amount)
                .text("remark", settlement.remark)
                .text("operator", settlement.operatorName));
    });
}

void settleEntries(const SettlementSide& side, const QList<ChosenEntry>& entries, const QString& account, QDate date,
                   const QString& operatorName) {
    const store::LoggedOperation operation(operationName(side));
    DM1.transaction([&] {
        store::requireOpenPeriod(DM1.ADOConnection1, date);
        // All entries share one transaction, so an entry that fails a check undoes the ones
        // settled before it.
        for (const ChosenEntry& entry : entries) {
            const qint64 number = entryNumber(entry.number);
            requireAsShown(side, number, entry);
            // A batch pays each entry's whole open amount, so every entry is copied and then
            // deleted.
            keepCopy(side, number);
            requireOneRow(run(Statement(side.batchDeleteStatement).deletes(side.entryTable).integer("number", number),
                              store::LockRule::CallerChecked),
                          entry);
            // The batch journal row has no remark. Its amount is the entry's open amount, negated
            // for payables.
            run(Statement(side.batchJournalStatement)
                    .inserts(journalTable)
                    .text("number", entry.number.trimmed())
                    .text("branch", entry.branch.trimmed())
                    .text("account", account)
                    .date("date", date)
                    .text("merchant", entry.merchant.trimmed())
                    .money("amount", side.journalSign < 0 ? -entry.openAmount : entry.openAmount)
                    .text("operator", operatorName));
        }
    });
}

} // namespace ledger
