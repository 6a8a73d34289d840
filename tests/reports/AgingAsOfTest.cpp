#include "AgingTestSupport.h"

#include "ledger/Settlement.h"
#include "reports/AccountStatement.h"
#include "reports/Aging.h"
#include "reports/HistoryStatements.h"
#include "reports/Reversal.h"

namespace {

using reports::AgingFilter;
using store::DM1;
using store::Money;

const QDate today(2026, 3, 4);
const QDate chosen(2026, 2, 15); // the as-of date in the past

Money yuan(const QString& text) {
    return *Money::parse(text);
}

// The overview's rows as "商家|未结金额|b0|b1|b2|b3|b4".
QStringList overview(const AgingFilter& filter) {
    store::Query query(DM1.ADOConnection1);
    query.setSql(reports::overviewStatement(filter));
    QStringList rows;
    for (query.open(); !query.eof(); query.next()) {
        QStringList cells{query.text("商家"), query.money("未结金额").toString()};
        for (const reports::AgeBucket& bucket : reports::ageBuckets)
            cells << query.money(QString::fromUtf8(bucket.field)).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

struct AsOfSide {
    const char* name;
    reports::Side side;
    const ledger::SettlementSide& (*settlement)();
    int scale; // the sides' amounts differ, so a settlement counted on the wrong side shows
};

void PrintTo(const AsOfSide& side, std::ostream* out) {
    *out << side.name;
}

const AsOfSide asOfSides[] = {
    {"Receivables", reports::Side::Receivable, &ledger::receivables, 1},
    {"Payables", reports::Side::Payable, &ledger::payables, 3},
};

// Both sides hold the same story, each settled through the settlement operations:
//   甲 1000 of 2026-01-10: 300 settled on 02-01, 200 on 02-20 (after the chosen date); 500 open now;
//   甲 250 of 2026-02-05: paid off on 02-25 (after the chosen date), so gone from the register;
//   乙 80 of 2025-12-01: paid off on 02-10 (before it);
//   乙 40 of 2025-08-01: never settled;  乙 60 of 2026-02-20: dated after the chosen date.
class AgingAsOf : public aging_testing::AgingLedgerTest, public ::testing::WithParamInterface<AsOfSide> {
protected:
    void SetUp() override {
        AgingLedgerTest::SetUp();
        for (const AsOfSide& side : asOfSides) {
            const QString a = add(side, "甲", 1000, QDate(2026, 1, 10), "货款一");
            const QString b = add(side, "甲", 250, QDate(2026, 2, 5), "货款二");
            const QString c = add(side, "乙", 80, QDate(2025, 12, 1));
            add(side, "乙", 40, QDate(2025, 8, 1));
            add(side, "乙", 60, QDate(2026, 2, 20));
            settle(side, a, "甲", 1000, 300, QDate(2026, 2, 1));
            settle(side, a, "甲", 700, 200, QDate(2026, 2, 20));
            settle(side, b, "甲", 250, 250, QDate(2026, 2, 25));
            settle(side, c, "乙", 80, 80, QDate(2026, 2, 10));
        }
    }

    QString amount(int yuanAmount) const { return QString::number(yuanAmount * GetParam().scale); }
    AgingFilter filter(QDate asOf, const char* merchant = "") const {
        return {GetParam().side, asOf, {}, QString::fromUtf8(merchant)};
    }
    QString table() const { return QString::fromUtf8(reports::namesOf(GetParam().side).table); }

    QString add(const AsOfSide& side, const char* merchant, int amount, QDate date, const char* remark = "") {
        addEntry(reports::namesOf(side.side).table, merchant, QByteArray::number(amount * side.scale).constData(), date,
                 "总店", remark);
        return column(
                   QStringLiteral("select max(编号) from %1").arg(QString::fromUtf8(reports::namesOf(side.side).table)))
            .value(0);
    }
    void settle(const AsOfSide& side, const QString& number, const char* merchant, int open, int paid, QDate date) {
        const QString remark = column(QStringLiteral("select 说明 from %1 where 编号=%2")
                                          .arg(QString::fromUtf8(reports::namesOf(side.side).table), number))
                                   .value(0);
        ledger::settleEntry(
            side.settlement(),
            {number, QStringLiteral("总店"), QString::fromUtf8(merchant), yuan(QString::number(open * side.scale)),
             remark},
            {yuan(QString::number(paid * side.scale)), QStringLiteral("现金账户"), date, {}, QStringLiteral("张三")});
    }
    // Reverses the side's settlement dated `date` through the settlement history, as its window does.
    void reverse(QDate date) {
        store::QueryModel history(DM1.ADOConnection1);
        history.setRowTable(QStringLiteral("应收款还款记录"));
        history.setSql(reports::settlementHistoryStatement(GetParam().settlement(), {}));
        history.open();
        for (int row = 0; row < history.rowCount(); ++row)
            if (history.text(row, QStringLiteral("日期")) == date.toString(Qt::ISODate)) {
                reports::reverseSettlement(GetParam().settlement(), history, row, today);
                return;
            }
        FAIL() << "no settlement on " << date.toString(Qt::ISODate).toStdString();
    }
};

TEST_P(AgingAsOf, AnEarlierDateAddsBackTheSettlementsMadeAfterIt) {
    // 甲: 700 of the first entry (36 days old), the paid-off 250 (10 days); 乙: 40, 198 days old.
    EXPECT_EQ(overview(filter(chosen)),
              (QStringList{"甲|" + amount(950) + "|" + amount(250) + "|" + amount(700) + "|0|0|0",
                           "乙|" + amount(40) + "|0|0|0|0|" + amount(40)}));
    // The day before the first settlement, the first entry was open in full and the second not yet dated; 乙's
    // paid-off 80 was still open, 61 days old.
    EXPECT_EQ(overview(filter(QDate(2026, 1, 31))),
              (QStringList{"甲|" + amount(1000) + "|" + amount(1000) + "|0|0|0|0",
                           "乙|" + amount(120) + "|0|0|" + amount(80) + "|0|" + amount(40)}));
}

TEST_P(AgingAsOf, TodayGivesTheOpenAmountsOfTheRegister) {
    const QStringList expected{"甲|" + amount(500) + "|0|" + amount(500) + "|0|0|0",
                               "乙|" + amount(100) + "|" + amount(60) + "|0|0|0|" + amount(40)};
    EXPECT_EQ(overview(filter(today)), expected);
    EXPECT_EQ(column("select sum(金额) from " + table()), QStringList{QString::number(yuan(amount(600)).units())});
}

TEST_P(AgingAsOf, TheStatementOfAccountCountsTheSameWay) {
    const reports::AccountStatement s =
        reports::loadStatement(DM1.ADOConnection1, filter(chosen, "甲"), QDate(2026, 2, 1), chosen, {});
    ASSERT_EQ(s.entries.size(), 2);
    EXPECT_EQ(s.entries[0].date, "2026-01-10");
    EXPECT_EQ(s.entries[0].ageDays, 36);
    EXPECT_EQ(s.entries[0].amount, yuan(amount(700)));
    EXPECT_EQ(s.entries[0].remark, "货款一");
    EXPECT_EQ(s.entries[1].date, "2026-02-05");
    EXPECT_EQ(s.entries[1].amount, yuan(amount(250)));
    EXPECT_EQ(s.entries[1].remark, "货款二") << "the paid-off entry is read from its kept copy";
    EXPECT_EQ(s.openTotal, yuan(amount(950)));
    EXPECT_EQ(s.buckets[0], yuan(amount(250)));
    EXPECT_EQ(s.buckets[1], yuan(amount(700)));
    ASSERT_EQ(s.settlements.size(), 1) << "the period's settlements only";
    EXPECT_EQ(s.settlements[0].amount, yuan(amount(300)));
    EXPECT_TRUE(reports::statementNotes(s).isEmpty()) << "a new ledger kept every paid-off entry";

    const reports::AccountStatement now =
        reports::loadStatement(DM1.ADOConnection1, filter(today, "甲"), QDate(2026, 2, 1), today, {});
    ASSERT_EQ(now.entries.size(), 1);
    EXPECT_EQ(now.entries[0].amount, yuan(amount(500)));
    EXPECT_EQ(now.openTotal, yuan(amount(500)));
    EXPECT_EQ(now.settledTotal, yuan(amount(750)));
}

TEST_P(AgingAsOf, ReversingThePayOffTakesTheKeptCopyBack) {
    reverse(QDate(2026, 2, 25));
    EXPECT_EQ(column("select count(*) from 已结账款 where 类别='" + table() + "'"), QStringList{"1"})
        << "only 乙's paid-off entry is still kept";
    // The 250 is open again, in a new entry dated today as the reversal has always made it: not yet there on
    // the chosen date, and open today.
    EXPECT_EQ(overview(filter(chosen)).value(0), "甲|" + amount(700) + "|0|" + amount(700) + "|0|0|0");
    EXPECT_EQ(overview(filter(today)).value(0), "甲|" + amount(750) + "|" + amount(250) + "|" + amount(500) + "|0|0|0");
}

TEST_P(AgingAsOf, ReversingALaterPartialSettlementLeavesTheEarlierDateAsItWas) {
    const QStringList before = overview(filter(chosen));
    reverse(QDate(2026, 2, 20));
    EXPECT_EQ(overview(filter(chosen)), before);
    EXPECT_EQ(overview(filter(today)).value(0), "甲|" + amount(700) + "|0|" + amount(700) + "|0|0|0");
}

INSTANTIATE_TEST_SUITE_P(BothSides, AgingAsOf, ::testing::ValuesIn(asOfSides),
                         [](const auto& info) { return std::string(info.param.name); });

class AgingHistory : public aging_testing::AgingLedgerTest {};

// A ledger kept before paid-off entries were: an as-of date before that day says its figures miss them.
TEST_F(AgingHistory, ADateBeforeTheKeptHistorySaysSo) {
    EXPECT_FALSE(reports::settledHistoryStart(DM1.ADOConnection1).isValid()) << "a new ledger keeps them all";
    testing_support::execute("insert into 已结账款起点 (日期) values ('2026-03-01')");
    const QDate start = reports::settledHistoryStart(DM1.ADOConnection1);
    EXPECT_EQ(start, QDate(2026, 3, 1));
    EXPECT_EQ(reports::settledHistoryNote(QDate(2026, 2, 28), start),
              "本账本自 2026-03-01 起才保留已全部结清的款项，截止日期早于此日，此前结清的款项未计入，金额可能偏少。");
    for (const QDate asOf : {QDate(2026, 3, 1), today})
        EXPECT_TRUE(reports::settledHistoryNote(asOf, start).isEmpty());

    addEntry("应收款", "甲", "10", QDate(2026, 1, 1));
    const reports::AccountStatement s =
        reports::loadStatement(DM1.ADOConnection1, {reports::Side::Receivable, QDate(2026, 2, 1), {}, "甲"},
                               QDate(2026, 1, 1), QDate(2026, 2, 1), {});
    EXPECT_EQ(reports::statementNotes(s), QStringList{reports::settledHistoryNote(QDate(2026, 2, 1), start)});
    EXPECT_TRUE(reports::statementDocument(s).closingLines.contains(reports::settledHistoryNote(s.filter.asOf, start)));
}

} // namespace
