/*
 * Checks that a kept table of daily totals per bank account and date always matches what the
 * 应收款还款记录 journal adds up to. The totals are checked after each kind of write, after a failed
 * transaction, and when a ledger that lacks the table is opened. SetUp seeds four journal rows,
 * and kept() renders the kept table as account|date|rows|amount lines in account and date order.
 * keptTotalsDifference from the test support is expected to give an empty string when the kept
 * totals agree with the journal.
 */
#include "TestSupport.h"

#include "store/DbError.h"
#include "store/Schema.h"
#include "store/TDM1.h"

using store::DM1;
using testing_support::execute;
using testing_support::keptTotalsDifference;

namespace {

class KeptTotals : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Two rows share 现金账户 on 2026-03-01, so that day keeps 2 rows and 1000000 - 250000 =
        // 750000; the other two rows each make a one-row total.
        execute("insert into 应收款还款记录 (银行账户, 日期, 金额) values ('现金账户', '2026-03-01', 1000000), "
                "('现金账户', '2026-03-01', -250000), ('现金账户', '2026-03-02', 75000), "
                "('工行', '2026-03-01', 5000000)");
    }
    QStringList kept() const {
        return column(QStringLiteral("select 银行账户 || '|' || 日期 || '|' || 行数 || '|' || 金额 from %1 order by "
                                     "银行账户, 日期")
                          .arg(QString::fromUtf8(store::Schema::keptDailyTotalsTable)));
    }
};

// name becomes the generated test name; sql runs against the seeded journal; expected is compared
// line for line with kept().
struct JournalWrite {
    const char* name;
    const char* sql;
    QStringList expected; // the kept rows afterwards: account|date|rows|units
};

// Traced for MissingAccountDateAndAmount: the null and the '' account merge into
// "|2026-03-01|2|30" (10 + 20); the null date gives "工行||1|30"; the null amount counts as a row
// but adds nothing, so 工行's seeded day becomes 2 rows at 5000000.
const JournalWrite writes[] = {
    {"Added",
     "insert into 应收款还款记录 (银行账户, 日期, 金额) values ('工行', '2026-03-01', 1)",
     {"工行|2026-03-01|2|5000001", "现金账户|2026-03-01|2|750000", "现金账户|2026-03-02|1|75000"}},
    // A missing account, date or amount counts as the empty one, as the lists' empty item finds both.
    {"MissingAccountDateAndAmount",
     "insert into 应收款还款记录 (银行账户, 日期, 金额) values (null, '2026-03-01', 10), ('', '2026-03-01', 20), "
     "('工行', null, 30), ('工行', '2026-03-01', null)",
     {"|2026-03-01|2|30", "工行||1|30", "工行|2026-03-01|2|5000000", "现金账户|2026-03-01|2|750000",
      "现金账户|2026-03-02|1|75000"}},
    {"AmountChanged",
     "update 应收款还款记录 set 金额 = 金额 * 2 where 日期 = '2026-03-01'",
     {"工行|2026-03-01|1|10000000", "现金账户|2026-03-01|2|1500000", "现金账户|2026-03-02|1|75000"}},
    {"MovedToAnotherAccountAndDay",
     "update 应收款还款记录 set 银行账户 = '工行', 日期 = '2026-03-02' where 金额 = -250000",
     {"工行|2026-03-01|1|5000000", "工行|2026-03-02|1|-250000", "现金账户|2026-03-01|1|1000000",
      "现金账户|2026-03-02|1|75000"}},
    {"OneOfTwoDeleted",
     "delete from 应收款还款记录 where 金额 = -250000",
     {"工行|2026-03-01|1|5000000", "现金账户|2026-03-01|1|1000000", "现金账户|2026-03-02|1|75000"}},
    // A day with no rows left leaves no row behind, so the balances list no account that has none.
    {"DayEmptied",
     "delete from 应收款还款记录 where 银行账户 = '工行'",
     {"现金账户|2026-03-01|2|750000", "现金账户|2026-03-02|1|75000"}},
    {"EverythingDeleted", "delete from 应收款还款记录", {}},
};

class KeptTotalsAfter : public KeptTotals, public testing::WithParamInterface<JournalWrite> {};

TEST_P(KeptTotalsAfter, AWriteOfTheJournal) {
    execute(QString::fromUtf8(GetParam().sql));
    EXPECT_EQ(kept(), GetParam().expected);
    // Beyond the listed rows, the whole kept table must equal a fresh total of the journal.
    EXPECT_EQ(keptTotalsDifference(), "");
}

INSTANTIATE_TEST_SUITE_P(Writes, KeptTotalsAfter, testing::ValuesIn(writes),
                         [](const auto& info) { return std::string(info.param.name); });

// The insert and delete both succeed before the missing table throws, so the kept totals must roll
// back together with the journal rows.
TEST_F(KeptTotals, AFailedTransactionLeavesThemAsTheyWere) {
    const QStringList before = kept();
    EXPECT_THROW(DM1.transaction([] {
        DM1.ADOall.setSql(store::Statement("insert into 应收款还款记录 (银行账户, 日期, 金额) values ('工行', "
                                           "'2026-03-05', 1)"));
        DM1.ADOall.execSql();
        DM1.ADOall.setSql(store::Statement("delete from 应收款还款记录 where 银行账户 = '现金账户'"));
        DM1.ADOall.execSql();
        DM1.ADOall.setSql(store::Statement("insert into 没有这张表 values(1)"));
        DM1.ADOall.execSql();
    }),
                 store::DbError);
    EXPECT_EQ(kept(), before);
}

// A ledger from before the totals were kept gets them, added up from its journal, when it is opened.
TEST_F(KeptTotals, ALedgerFromBeforeGetsThemAtItsOpening) {
    SKIP_ON_SERVER();
    const QStringList before = kept();
    // The suspending statements run before the kept tables are dropped, and user_version goes one
    // below keptTotalsSince, so the file looks like a ledger from before the totals.
    for (const QString& sql : store::Schema::keptTotalsSuspended(store::Dialect::Sqlite))
        execute(sql);
    for (const QString& table : store::Schema::keptTotalsTables())
        execute(QStringLiteral("drop table %1").arg(table));
    execute(QStringLiteral("pragma user_version = %1").arg(store::Schema::keptTotalsSince - 1));
    DM1.ADOConnection1.close();
    // Reopening is what rebuilds the totals from the journal; they must equal those kept before
    // the drop.
    DM1.ADOConnection1.open(path("mdb/zhangwu.mdb"));
    EXPECT_EQ(kept(), before);
    // A write after the rebuild shows that the totals are kept up to date again, not only filled
    // once.
    execute("insert into 应收款还款记录 (银行账户, 日期, 金额) values ('工行', '2026-03-01', 1)");
    EXPECT_EQ(keptTotalsDifference(), "");
}

} // namespace
