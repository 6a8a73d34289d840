/*
 * Tests that reversing a settlement puts the settled amount back on its entry, or makes a new
 * entry when the old one is gone, and removes the journal row, and that deleting a cash-book
 * booking removes only its own journal row. The parameterised fixture runs each settlement test
 * once per ledger side, pairing that side's entry table with the grid query holding its settlement
 * history. Helpers write entries the way the register does, settle them through
 * ledger::settleEntry, reopen the history grid, and read entries and the journal total back in
 * yuan. Other tests delete rows behind the grid's back or install aborting triggers, then check
 * that nothing is credited twice or left half-written.
 */
#include "CashBookRows.h"
#include "TestSupport.h"

#include "ledger/Settlement.h"
#include "reports/CashBookDeletion.h"
#include "reports/CashBookStatements.h"
#include "reports/HistoryStatements.h"
#include "reports/Reversal.h"
#include "store/TDM1.h"

namespace {

using reports::ReversalOutcome;
using store::DM1;
using store::Money;
using store::Statement;

// Fixed so that the date of a recreated entry can be asserted exactly.
const QDate today(2026, 3, 4);

// The text must parse, because the parse result is dereferenced without a check.
Money yuan(const char* text) {
    return *Money::parse(QString::fromLatin1(text));
}

void run(const QString& sql) {
    testing_support::execute(sql);
}

// Pairs a printable name, used for test names, with the settlement side and the grid query that
// shows that side's history.
struct Side {
    const char* name;
    const ledger::SettlementSide& (*side)();
    store::QueryModel* query;
};

// Lets gtest print a parameter as its name instead of raw bytes.
void PrintTo(const Side& side, std::ostream* out) {
    *out << side.name;
}

class SettlementReversal : public testing_support::ProgramFolderTest, public ::testing::WithParamInterface<Side> {
protected:
    const ledger::SettlementSide& side() const { return GetParam().side(); }
    store::QueryModel& history() const { return *GetParam().query; }
    QString table() const { return side().entryTable; }

    // An open entry written as the register does; returns its number.
    QString addEntry(const char* merchant, const char* amount) {
        // Branch, date and remark are fixed; callers assert them as written here.
        DM1.ADOall.setSql(Statement("insert into " + table() +
                                    " ([分店],[日期],[商家],[金额],[说明]) values ('城东店','{d}','{m}',{a},'货款')")
                              .date("d", QDate(2026, 1, 5))
                              .text("m", QString::fromUtf8(merchant))
                              .number("a", QString::fromLatin1(amount)));
        DM1.ADOall.execSql();
        // The new entry is taken to be the one with the largest number, so numbers must rise with
        // each insert.
        return column("select max(编号) from " + table()).value(0);
    }
    void settle(const QString& number, const char* merchant, const char* open, const char* amount,
                QDate date = QDate(2026, 2, 1)) {
        // Reads the current remark so the chosen entry matches the stored row, which includes any
        // suffix added by an earlier settlement; open is the amount the caller believes is still
        // owed.
        const QString remark = column("select 说明 from " + table() + " where 编号=" + number).value(0);
        ledger::settleEntry(
            side(), {number, QStringLiteral("城东店"), QString::fromUtf8(merchant), yuan(open), remark},
            {yuan(amount), QStringLiteral("现金账户"), date, QStringLiteral("收回"), QStringLiteral("张三")});
    }
    void openHistory() {
        // Closed first so the new statement replaces the old one; the empty filter lists all of
        // the side's rows.
        history().close();
        history().setSql(reports::settlementHistoryStatement(side(), {}));
        history().open();
    }
    // Entries as "编号|日期|商家|金额|说明", amounts in yuan.
    QStringList entries() const {
        QStringList rows;
        for (const QString& row :
             column("select 编号||'|'||日期||'|'||商家||'|'||金额||'|'||说明 from " + table() + " order by 编号")) {
            QStringList cells = row.split(u'|');
            // Amounts are stored in units and shown in yuan here; with -25.5 stored as -255000,
            // 700000 units read back as 70.
            cells[3] = Money::fromUnits(cells[3].toLongLong()).toString();
            rows << cells.join(u'|');
        }
        return rows;
    }
    QString balance() const {
        // Sums every journal row whatever its category, and gives 0 on an empty table.
        return Money::fromUnits(column("select ifnull(sum(金额),0) from 应收款还款记录").value(0).toLongLong())
            .toString();
    }
};

struct AmountCase {
    const char* open;    // the entry before settling
    const char* settled; // paid in part
    const char* between; // the entry after settling
};

TEST_P(SettlementReversal, APartialSettlementGoesBackOntoItsEntryExactlyAndOffTheAccount) {
    // The last case checks that cents survive both ways: 1000000.01 - 0.03 = 999999.98, and back
    // again.
    const AmountCase cases[] = {{"100", "30", "70"}, {"70", "50", "20"}, {"1000000.01", "0.03", "999999.98"}};
    for (const AmountCase& c : cases) {
        SCOPED_TRACE(c.open);
        const QString number = addEntry("甲", c.open);
        // A bystander entry proves the reversal touches only the settled one.
        const QString other = addEntry("乙", "5");
        settle(number, "甲", c.open, c.settled);
        ASSERT_EQ(entries().first(), number + "|2026-01-05|甲|" + c.between + "|货款收回");
        ASSERT_NE(balance(), QStringLiteral("0"));

        openHistory();
        ASSERT_EQ(history().rowCount(), 1);
        EXPECT_EQ(reports::reverseSettlement(side(), history(), 0, today), ReversalOutcome::EntryRaised);

        // The remark keeps the suffix the settlement added; only the amount goes back.
        EXPECT_EQ(entries(),
                  (QStringList{number + "|2026-01-05|甲|" + c.open + "|货款收回", other + "|2026-01-05|乙|5|货款"}))
            << "only the settled entry changes, by exactly the settled amount";
        EXPECT_EQ(balance(), QStringLiteral("0"));
        // The grid drops the reversed row and its total falls to zero.
        EXPECT_EQ(history().rowCount(), 0);
        EXPECT_EQ(history().sum(QStringLiteral("金额")), Money());
        // The reversal already emptied the journal, so only entries need clearing before the next
        // case.
        run("delete from " + table());
    }
}

TEST_P(SettlementReversal, APaidOffEntryComesBackAsANewEntryDatedTodayEachTimeItsNumberIsGone) {
    const QString number = addEntry("甲", "100");
    settle(number, "甲", "100", "40", QDate(2026, 2, 1));
    // A second settlement of the remaining 60 pays the entry off and removes it.
    settle(number, "甲", "60", "60", QDate(2026, 2, 2));
    ASSERT_TRUE(entries().isEmpty());

    openHistory();
    ASSERT_EQ(history().rowCount(), 2);
    // Row 1 is reversed first so that row 0 still points at the other settlement after the grid
    // drops a row.
    EXPECT_EQ(reports::reverseSettlement(side(), history(), 1, today), ReversalOutcome::EntryRecreated);
    EXPECT_EQ(reports::reverseSettlement(side(), history(), 0, today), ReversalOutcome::EntryRecreated);

    const QStringList rows = entries();
    ASSERT_EQ(rows.size(), 2);
    // New entries get fresh numbers in reversal order, so the first one carries the 60 from
    // history row 1.
    EXPECT_EQ(rows[0].section(u'|', 1), QStringLiteral("2026-03-04|甲|60|结账记录删除"));
    EXPECT_EQ(rows[1].section(u'|', 1), QStringLiteral("2026-03-04|甲|40|结账记录删除"));
    EXPECT_NE(rows[0].section(u'|', 0, 0), number);
    EXPECT_EQ(column("select 分店 from " + table()), (QStringList{"城东店", "城东店"}));
    EXPECT_EQ(balance(), QStringLiteral("0"));
    EXPECT_EQ(history().rowCount(), 0);
}

TEST_P(SettlementReversal, ARowReversedElsewhereIsNeverCreditedTwice) {
    // Another program on the same ledger reverses it first, before or after the grid has read the row.
    for (bool rowRead : {false, true}) {
        const QString number = addEntry("甲", "100");
        settle(number, "甲", "100", "10");
        openHistory();
        if (rowRead) {
            ASSERT_EQ(history().text(0, QStringLiteral("商家")), QStringLiteral("甲"));
        }
        run("delete from 应收款还款记录");
        // The entry must keep its settled 90, because the journal row it would undo no longer
        // exists.
        EXPECT_THROW(reports::reverseSettlement(side(), history(), 0, today), reports::RecordGone);
        EXPECT_EQ(entries(), QStringList{number + "|2026-01-05|甲|90|货款收回"});
        run("delete from " + table());
    }

    // Two identical settlements: the twin that is left must not let the vanished one through.
    const QString number = addEntry("甲", "100");
    settle(number, "甲", "100", "10");
    settle(number, "甲", "90", "10");
    openHistory();
    ASSERT_EQ(history().rowCount(), 2);
    ASSERT_EQ(history().text(0, QStringLiteral("商家")), QStringLiteral("甲")) << "the grid has read its rows";
    // Removes the earlier of two rows with identical values; the grid's row 0 still describes it.
    run("delete from 应收款还款记录 where rowid = (select min(rowid) from 应收款还款记录)");
    EXPECT_THROW(reports::reverseSettlement(side(), history(), 0, today), reports::RecordGone);
    // Equal values alone must not match the surviving twin: the entry stays at 80 and one journal
    // row remains.
    EXPECT_EQ(entries().first().section(u'|', 3, 3), QStringLiteral("80"));
    EXPECT_EQ(column("select count(*) from 应收款还款记录"), QStringList{"1"});
}

TEST_P(SettlementReversal, AFailedJournalDeletionUndoesTheRestoredEntry) {
    const QString paidOff = addEntry("甲", "100");
    const QString partly = addEntry("乙", "100");
    settle(paidOff, "甲", "100", "100");
    settle(partly, "乙", "100", "25");
    const QStringList before = entries();
    // A temp trigger on this connection makes every journal delete fail after the entry has been
    // restored.
    run("create temp trigger keep_journal before delete on 应收款还款记录 begin select raise(abort, '磁盘已满'); end");
    openHistory();
    // Covers both the paid-off entry, which is recreated, and the partly settled one, which is
    // raised.
    for (int row : {0, 1}) {
        try {
            reports::reverseSettlement(side(), history(), row, today);
            ADD_FAILURE() << "no error";
        } catch (const store::DbError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("磁盘已满"))) << error.message().toStdString();
        }
    }
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(history().rowCount(), 2) << "the grid keeps rows whose deletion failed";
    EXPECT_EQ(column("select count(*) from 应收款还款记录"), QStringList{"2"});
}

TEST_P(SettlementReversal, OnlyTheSidesOwnRowsAreReversed) {
    // A journal row of another category, shown through a plain select instead of the side's
    // history.
    run("insert into 应收款还款记录 (编号,类别,银行账户,日期,金额) values ('1','日常收支','现金账户','2026-01-01',5)");
    history().close();
    history().setSql(Statement("select * from 应收款还款记录"));
    history().open();
    // Reversing it as a settlement must fail and leave it in place.
    EXPECT_THROW(reports::reverseSettlement(side(), history(), 0, today), store::DbError);
    EXPECT_EQ(column("select count(*) from 应收款还款记录"), QStringList{"1"});
}

// Receivables use ADOQuery4 and payables ADOQuery5 as their history grids.
INSTANTIATE_TEST_SUITE_P(BothSides, SettlementReversal,
                         ::testing::Values(Side{"Receivables", &ledger::receivables, &DM1.ADOQuery4},
                                           Side{"Payables", &ledger::payables, &DM1.ADOQuery5}),
                         [](const auto& info) { return std::string(info.param.name); });

class BookingDeletion : public testing_support::ProgramFolderTest {
protected:
    // A booking of 李四's rent from the cash account.
    static void book(int id, const char* amount, const char* time = "10:00:00") {
        reports_testing::writeBooking(id, "总店", "现金账户", amount, "李四", "房租", "2026-02-01", time);
    }
    void openCashBook() {
        DM1.ADOQuery15.close();
        DM1.ADOQuery15.setSql(Statement(reports::cashBookShowAll));
        DM1.ADOQuery15.open();
    }
    QStringList journal() const {
        // Rows as category|number|units in insertion order.
        return column("select 类别||'|'||编号||'|'||金额 from 应收款还款记录 order by rowid");
    }
};

TEST_F(BookingDeletion, RemovesTheBookingAndItsOwnJournalRowOnly) {
    book(1, "-25.5");
    book(2, "100");
    // Shares number 2 with booking 2 but has another category, so it must survive the deletion.
    run("insert into 应收款还款记录 (编号,类别,银行账户,日期,金额) values "
        "('2','应收款结帐','现金账户','2026-01-01',7)");
    openCashBook();
    ASSERT_EQ(DM1.ADOQuery15.text(1, QStringLiteral("ID")), QStringLiteral("2"));
    reports::deleteBooking(DM1.ADOQuery15, 1);
    EXPECT_EQ(column("select ID from 日常支出记录"), QStringList{"1"});
    // Only the booking's own journal row goes; -25.5 yuan shows as -255000 units.
    EXPECT_EQ(journal(), (QStringList{"日常收支|1|-255000", "应收款结帐|2|7"}));
    EXPECT_EQ(DM1.ADOQuery15.rowCount(), 1);
    EXPECT_EQ(DM1.ADOQuery15.sum(QStringLiteral("支出金额")), yuan("-25.5"));
}

TEST_F(BookingDeletion, AFailedDeletionOfTheBookingKeepsItsJournalRow) {
    book(1, "8");
    // Blocks the booking's delete; its journal row must then still be there.
    run("create temp trigger keep_booking before delete on 日常支出记录 begin select raise(abort, '磁盘已满'); end");
    openCashBook();
    EXPECT_THROW(reports::deleteBooking(DM1.ADOQuery15, 0), store::DbError);
    EXPECT_EQ(journal(), QStringList{"日常收支|1|80000"});
    EXPECT_EQ(DM1.ADOQuery15.rowCount(), 1);
}

TEST_F(BookingDeletion, ABookingGoneMeanwhileChangesNothingEvenWhenItsNumberWasTakenAgain) {
    book(1, "8");
    openCashBook();
    ASSERT_EQ(DM1.ADOQuery15.text(0, QStringLiteral("时间")), QStringLiteral("10:00:00")) << "the grid has read it";
    // The booking vanishes after the grid has read it.
    run("delete from 日常支出记录");
    EXPECT_THROW(reports::deleteBooking(DM1.ADOQuery15, 0), reports::RecordGone);
    EXPECT_EQ(journal(), QStringList{"日常收支|1|80000"});

    // The next booking took number 1 again.
    run("delete from 应收款还款记录");
    book(1, "9", "11:00:00");
    // The grid's row still has the old time 10:00, so the new booking with the same number must be
    // left alone.
    EXPECT_THROW(reports::deleteBooking(DM1.ADOQuery15, 0), reports::RecordGone);
    EXPECT_EQ(column("select 时间 from 日常支出记录"), QStringList{"11:00:00"});
    EXPECT_EQ(journal(), QStringList{"日常收支|1|90000"});
}

} // namespace
