/*
 * Checks the aging overview's bucket boundaries and its handling of entries dated after the as-of
 * date. It also checks that bucket sums are exact, that merchants, sides and branches are grouped
 * and filtered correctly, that account statements load and render, and that older SQLite ledgers
 * upgrade atomically. Each test seeds the ledger through the AgingLedgerTest helpers, then runs a
 * reports statement through store::Query or QueryModel. overview() flattens each result row into
 * pipe-joined text for direct comparison. The upgrade tests drop indexes and reset user_version,
 * then reopen the file, and are skipped on a server.
 */
#include "AgingTestSupport.h"

#include "reports/AccountStatement.h"
#include "reports/Aging.h"
#include "store/Schema.h"

#include <QSqlQuery>
#include <random>

namespace {

using reports::AgingFilter;
using reports::Side;
using store::DM1;
using store::Money;

// Every entry age in this file is counted in calendar days back from this date.
const QDate asOf(2026, 3, 4);

// The overview's rows as "商家|联系人|联系电话|未结金额|b0|b1|b2|b3|b4".
QStringList overview(const AgingFilter& filter) {
    store::Query query(DM1.ADOConnection1);
    query.setSql(reports::overviewStatement(filter));
    QStringList rows;
    for (query.open(); !query.eof(); query.next()) {
        // Contact and phone read empty when the merchant has no row in the merchant table.
        QStringList cells{query.text("商家"), query.text("联系人"), query.text("联系电话"), query.text("未结金额")};
        for (const reports::AgeBucket& bucket : reports::ageBuckets)
            cells << query.text(QString::fromUtf8(bucket.field));
        rows << cells.join(u'|');
    }
    return rows;
}

using AgingLedger = aging_testing::AgingLedgerTest;

struct AgeCase {
    int ageDays; // -1: no date
    // Index of the bucket, 0 to 4, that should hold the amount.
    int bucket;
};

// Lets gtest name each case by its age in days.
void PrintTo(const AgeCase& c, std::ostream* out) {
    *out << c.ageDays << " days";
}

class AgeBoundaries : public AgingLedger, public ::testing::WithParamInterface<AgeCase> {};

// Calendar days from the entry date to the as-of date; each boundary day belongs to the lower range.
TEST_P(AgeBoundaries, EntryLandsInItsBucketOnly) {
    // An entry without a date is added with the as-of date, and then its date is nulled. It is
    // expected in bucket 4, the oldest range.
    if (GetParam().ageDays < 0) {
        addEntry("应收款", "甲", "12.5", asOf);
        testing_support::execute("update 应收款 set 日期=null");
    } else {
        addEntry("应收款", "甲", "12.5", asOf.addDays(-GetParam().ageDays));
    }
    // The first four fields are merchant, contact, phone and open total. No merchant row exists,
    // so contact and phone are empty.
    QStringList expected{"甲", "", "", "12.5", "0", "0", "0", "0", "0"};
    expected[4 + GetParam().bucket] = "12.5";
    EXPECT_EQ(overview({Side::Receivable, asOf, {}, {}}), QStringList{expected.join(u'|')});
    // bucketOf is checked only for real ages; a null date has no day count to pass it.
    if (GetParam().ageDays >= 0) {
        EXPECT_EQ(reports::bucketOf(GetParam().ageDays), GetParam().bucket);
    }
}

// Each pair straddles a boundary: 30/31, 60/61, 90/91 and 180/181. Each boundary day stays in the
// lower range.
INSTANTIATE_TEST_SUITE_P(Days, AgeBoundaries,
                         ::testing::Values(AgeCase{0, 0}, AgeCase{30, 0}, AgeCase{31, 1}, AgeCase{60, 1},
                                           AgeCase{61, 2}, AgeCase{90, 2}, AgeCase{91, 3}, AgeCase{180, 3},
                                           AgeCase{181, 4}, AgeCase{3650, 4}, AgeCase{-1, 4}));

// Only the entry on the as-of date counts. The two later receivable entries are counted as 2
// entries totalling 10.25, and the later payable entry belongs to the other side.
TEST_F(AgingLedger, EntriesAfterTheAsOfDateAreLeftOutAndCounted) {
    addEntry("应收款", "甲", "100", asOf);
    addEntry("应收款", "甲", "7.25", asOf.addDays(1));
    addEntry("应收款", "乙", "3", asOf.addDays(40));
    addEntry("应付款", "甲", "9", asOf.addDays(2));
    EXPECT_EQ(overview({Side::Receivable, asOf, {}, {}}), QStringList{"甲|||100|100|0|0|0|0"});

    store::Query later(DM1.ADOConnection1);
    later.setSql(reports::laterEntriesStatement({Side::Receivable, asOf, {}, {}}, false));
    later.open();
    EXPECT_EQ(later.integer("笔数"), 2);
    EXPECT_EQ(later.money("金额"), *Money::parse("10.25"));
    EXPECT_EQ(reports::laterEntriesNote(2, *Money::parse("10.25")),
              QStringLiteral("另有 2 笔日期晚于截止日期的款项（合计 10.25 元）未计入。"));
    // With no later entries, the note is empty, so nothing is shown.
    EXPECT_EQ(reports::laterEntriesNote(0, {}), QString());
}

// Amounts with four decimals, negative ones among them, over ten years: every merchant's buckets add up to
// its open total, and the grand totals to the sum of the covered entries, to the ten-thousandth.
TEST_F(AgingLedger, BucketsAddUpToTheOpenTotalExactly) {
    // A fixed seed keeps the 3000 random entries the same on every run.
    std::mt19937 random(17);
    // Negative offsets put some entries up to 40 days after the as-of date, so the overview must
    // leave them out.
    std::uniform_int_distribution<int> day(-40, 3650);
    // -5,000,000 to 900,000,000 units is -500 to 90,000 yuan, with four decimals in use.
    std::uniform_int_distribution<qint64> units(-5'000'000, 900'000'000);
    const auto insert =
        DM1.ADOConnection1.prepare("insert into 应收款 (分店,日期,商家,金额,说明) values ('总店',?,?,?,'')");
    // All 3000 inserts run inside one transaction.
    DM1.transaction([&] {
        for (int i = 0; i < 3000; ++i)
            insert->run({asOf.addDays(-day(random)).toString(Qt::ISODate), QStringLiteral("商家%1").arg(i % 37),
                         qlonglong(units(random))});
    });

    store::QueryModel model(DM1.ADOConnection1);
    model.setSql(reports::overviewStatement({Side::Receivable, asOf, {}, {}}));
    model.open();
    ASSERT_EQ(model.rowCount(), 37);
    // Starting from the first row's total makes the first ordering check pass trivially.
    Money previous = model.value(0, "未结金额").value<Money>();
    for (int row = 0; row < model.rowCount(); ++row) {
        Money buckets;
        for (const reports::AgeBucket& bucket : reports::ageBuckets)
            buckets += model.value(row, QString::fromUtf8(bucket.field)).value<Money>();
        const Money open = model.value(row, "未结金额").value<Money>();
        EXPECT_EQ(buckets, open) << row;
        EXPECT_LE(open, previous) << "largest open total first";
        previous = open;
    }
    Money bucketTotals;
    for (const reports::AgeBucket& bucket : reports::ageBuckets)
        bucketTotals += model.sum(QString::fromUtf8(bucket.field));
    // Raw unit sum of every entry on or before the as-of date. ISO date texts compare correctly as
    // strings.
    const Money covered =
        Money::fromUnits(column("select sum(金额) from 应收款 where 日期<='2026-03-04'").value(0).toLongLong());
    EXPECT_EQ(model.sum("未结金额"), covered);
    EXPECT_EQ(bucketTotals, covered);
}

// Merchant names repeat in 商家 after an import, and entries keep names no longer there.
TEST_F(AgingLedger, EveryEntryCountsOnceUnderItsOwnMerchantWithTheFirstDetails) {
    // The same merchant appears twice. Only the first row's contact and phone may show, and its
    // entries must not be counted twice.
    addMerchant("甲", "客户", "张三", "0571-1");
    addMerchant("甲", "供应商+客户", "李四", "0571-2");
    addMerchant("乙", "客户", "王五", "0571-3");
    addEntry("应收款", "甲", "100", asOf.addDays(-10));
    addEntry("应收款", "甲", "50.5", asOf.addDays(-100));
    // This merchant has no merchant row, so its details are empty, but its entry still counts.
    addEntry("应收款", "丁", "300", asOf.addDays(-45));
    addEntry("应收款", "乙", "-20", asOf.addDays(-5));
    // Rows run from the largest open total to the smallest. The 100 is 10 days old (bucket 0) and
    // the 50.5 is 100 days old (bucket 3).
    EXPECT_EQ(
        overview({Side::Receivable, asOf, {}, {}}),
        (QStringList{"丁|||300|0|300|0|0|0", "甲|张三|0571-1|150.5|100|0|0|50.5|0", "乙|王五|0571-3|-20|-20|0|0|0|0"}));
}

// Each tab reads its own table whatever the merchant's category; the branch filter narrows both.
TEST_F(AgingLedger, SideAndBranchChooseTheEntries) {
    addMerchant("甲", "客户", "张三", "1");
    addEntry("应收款", "甲", "100", asOf, "总店");
    addEntry("应收款", "甲", "40", asOf, "城东店");
    addEntry("应付款", "甲", "7", asOf, "城东店");
    // The merchant's category is 客户, yet the payable tab shows its payable entry: the side alone
    // picks the table.
    EXPECT_EQ(overview({Side::Payable, asOf, {}, {}}), QStringList{"甲|张三|1|7|7|0|0|0|0"});
    EXPECT_EQ(overview({Side::Receivable, asOf, "城东店", {}}), QStringList{"甲|张三|1|40|40|0|0|0|0"});
    EXPECT_EQ(overview({Side::Payable, asOf, "总店", {}}), QStringList{});
    // A quote in a typed name is only a character.
    EXPECT_EQ(overview({Side::Receivable, asOf, "O'Brien", {}}), QStringList{});
}

TEST_F(AgingLedger, StatementReadsEntriesSettlementsOfThePeriodAndTotals) {
    addMerchant("甲", "供应商", "张三", "0571-1", "西湖路1号");
    addEntry("应付款", "甲", "1000", asOf.addDays(-200), "总店", "货款一");
    addEntry("应付款", "甲", "234.56", asOf.addDays(-3), "城东店", "货款二");
    addEntry("应付款", "甲", "99", asOf.addDays(5), "总店", "预订");
    addEntry("应付款", "乙", "1", asOf);
    addEntry("应收款", "甲", "5", asOf);
    addSettlement("应付款结帐", "甲", "-300", asOf.addDays(-20), "工行", "付货款");
    addSettlement("应付款结帐", "甲", "-1", QDate(2025, 12, 31));
    addSettlement("应收款结帐", "甲", "8", asOf.addDays(-2));
    addSettlement("应付款结帐", "乙", "-2", asOf.addDays(-2));

    // The statement covers payables of merchant 甲 from the start of the year to the as-of date,
    // with a title prefix passed in.
    const reports::AccountStatement s = reports::loadStatement(DM1.ADOConnection1, {Side::Payable, asOf, {}, "甲"},
                                                               QDate(2026, 1, 1), asOf, QStringLiteral("金源商行"));
    EXPECT_EQ(s.merchant.contact, "张三");
    EXPECT_EQ(s.merchant.address, "西湖路1号");
    // The later 99, the other merchant and the receivable entry are all excluded, leaving the 1000
    // (200 days, bucket 4) and the 234.56 (3 days, bucket 0).
    ASSERT_EQ(s.entries.size(), 2);
    EXPECT_EQ(s.entries[0].date, "2025-08-16");
    EXPECT_EQ(s.entries[0].ageDays, 200);
    EXPECT_EQ(s.entries[0].remark, "货款一");
    EXPECT_EQ(s.entries[1].branch, "城东店");
    EXPECT_EQ(s.entries[1].ageDays, 3);
    EXPECT_EQ(s.openTotal, *Money::parse("1234.56"));
    EXPECT_EQ(s.buckets[0], *Money::parse("234.56"));
    EXPECT_EQ(s.buckets[4], *Money::parse("1000"));
    // The entry dated 5 days after the as-of date is reported separately as one entry of 99.
    EXPECT_EQ(s.laterCount, 1);
    EXPECT_EQ(s.laterTotal, *Money::parse("99"));
    // Only one settlement remains. The -1 falls before the period, the 8 is on the receivable side
    // and the -2 belongs to another merchant.
    ASSERT_EQ(s.settlements.size(), 1);
    EXPECT_EQ(s.settlements[0].amount, *Money::parse("300")) << "paid out reads as a positive settled amount";
    EXPECT_EQ(s.settlements[0].account, "工行");
    EXPECT_EQ(s.settledTotal, *Money::parse("300"));

    const output::TableDocument document = reports::statementDocument(s);
    // The title is the prefix passed to loadStatement followed by the side's statement name.
    EXPECT_EQ(document.title, "金源商行应付款对账单");
    EXPECT_EQ(document.tables[0].rows.size(), 2);
    // Cell 4 of the first table's closing row holds the open total as text.
    EXPECT_EQ(document.tables[0].closingRow[4], "1234.56");
    EXPECT_EQ(document.tables[1].columns[3].caption, "付款金额");
    // The closing line spells the open total 1234.56 in Chinese capital numerals.
    EXPECT_TRUE(document.closingLines[0].contains("壹仟贰佰叁拾肆元伍角陆分"))
        << document.closingLines[0].toStdString();
}

TEST_F(AgingLedger, MerchantWithoutDetailsOrEntriesGivesAnEmptyStatement) {
    const reports::AccountStatement s =
        reports::loadStatement(DM1.ADOConnection1, {Side::Receivable, asOf, {}, "无名"}, asOf, asOf, {});
    // The asked-for name is kept even though no merchant row exists.
    EXPECT_EQ(s.merchant.name, "无名");
    EXPECT_TRUE(s.merchant.contact.isEmpty());
    EXPECT_TRUE(s.entries.isEmpty());
    EXPECT_TRUE(s.openTotal.isZero());
    const output::TableDocument document = reports::statementDocument(s);
    // A zero total is spelled as 零元整.
    EXPECT_TRUE(document.closingLines[0].contains("零元整"));
}

// A ledger written before the merchant indexes existed gets them on open, its rows untouched.
TEST_F(AgingLedger, OlderLedgerIsUpgradedOnOpen) {
    SKIP_ON_SERVER();
    addEntry("应收款", "甲", "100", asOf);
    // Dropping the indexes and setting user_version to 1 makes the file look like an older ledger.
    // The reopen below runs the upgrade.
    for (const char* sql : {"drop index 应收款_商家日期", "drop index 应付款_商家日期", "drop index 商家_名称",
                            "pragma user_version = 1"})
        testing_support::execute(QString::fromUtf8(sql));
    DM1.ADOConnection1.reopen();
    EXPECT_EQ(column("pragma user_version"), QStringList{QString::number(store::Schema::userVersion)});
    EXPECT_EQ(column("select name from sqlite_master where type='index' and name in "
                     "('应收款_商家日期','应付款_商家日期','商家_名称') order by name"),
              (QStringList{"商家_名称", "应付款_商家日期", "应收款_商家日期"}));
    // 100 yuan is stored as 1000000 units, unchanged by the upgrade.
    EXPECT_EQ(column("select 商家||'|'||金额 from 应收款"), QStringList{"甲|1000000"});
    // The overview's grouping reads the merchant index, not the table.
    QStringList plan;
    // The placeholders are replaced with the as-of literal so EXPLAIN can run the text. Column 3
    // of each plan row is its detail text.
    for (const QVariantList& row : testing_support::sqlRows(
             "explain query plan " +
             reports::overviewStatement({Side::Receivable, asOf, {}, {}}).textFor(store::Dialect::Sqlite).replace("?", "'2026-03-04'")))
        plan << row.value(3).toString();
    EXPECT_TRUE(plan.join('\n').contains("应收款_商家日期")) << plan.join('\n').toStdString();
}

// An upgrade that fails half way leaves the file as it was: the first index is not kept, the version stays.
TEST_F(AgingLedger, UpgradeThatFailsChangesNothing) {
    SKIP_ON_SERVER();
    // A table of the second index's name makes that step fail after the first one ran.
    for (const char* sql : {"drop index 应收款_商家日期", "drop index 应付款_商家日期", "drop index 商家_名称",
                            "create table 应付款_商家日期 (x)", "pragma user_version = 1"})
        testing_support::execute(QString::fromUtf8(sql));
    const QString file = DM1.ADOConnection1.path();
    DM1.ADOConnection1.close();
    // Opening fails with DbError, and the connection must stay closed rather than half open.
    EXPECT_THROW(DM1.ADOConnection1.open(file), store::DbError);
    EXPECT_FALSE(DM1.ADOConnection1.isOpen());
    {
        // A separate raw QSQLite connection inspects the file without going through the upgrade
        // code.
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "upgradeCheck");
        raw.setDatabaseName(file);
        ASSERT_TRUE(raw.open());
        QSqlQuery query(raw);
        ASSERT_TRUE(query.exec("pragma user_version") && query.next());
        // user_version is still 1 and the first index is absent, so the whole upgrade was rolled
        // back.
        EXPECT_EQ(query.value(0).toInt(), 1);
        ASSERT_TRUE(query.exec("select count(*) from sqlite_master where name='应收款_商家日期'") && query.next());
        EXPECT_EQ(query.value(0).toInt(), 0);
        // The query is finished and the connection closed before removeDatabase, so the named
        // connection is no longer in use when it is removed.
        query.finish();
        raw.close();
    }
    QSqlDatabase::removeDatabase("upgradeCheck");
}

} // namespace
