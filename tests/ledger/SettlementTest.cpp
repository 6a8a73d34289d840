/*
 * Exercises the ledger settlement calls against a fresh program folder, once for the receivables
 * side and once for payables, through the parameterised SettlementOperations fixture. Each test
 * adds open entries with testing_support::addOpenEntry and settles them with settleEntry or
 * settleEntries. It then reads back the entry table, the journal 应收款还款记录 and the kept copies in
 * 已结账款 as '|'-joined strings. The side's sign makes every expected journal amount negative for
 * payables. The file ends with the statement texts the sides carry and a check that
 * saveOpeningBalances replaces its pair of journal rows.
 */
#include "OpenEntries.h"
#include "TestSupport.h"

#include "ledger/OpeningBalances.h"
#include "ledger/Settlement.h"
#include "store/DbError.h"
#include "store/TDM1.h"

#include <functional>

using ledger::ChosenEntry;
using ledger::Settlement;
using store::DM1;
using store::Money;
using store::Statement;

namespace {

// Dereferences the parsed value without a check, so every literal passed in must be a valid
// amount.
Money yuan(const char* text) {
    return *Money::parse(QString::fromLatin1(text));
}

// One side of the ledger as a test parameter: the accessor for its SettlementSide, the table its
// open entries live in, the 类别 its journal rows carry, and +1 or -1 as the sign of its journal
// amounts.
struct SideCase {
    const ledger::SettlementSide& (*side)();
    const char* table;
    const char* category;
    int sign;
};

// Lets googletest name a parameter by its table instead of dumping the struct's bytes.
void PrintTo(const SideCase& side, std::ostream* out) {
    *out << side.table;
}

class SettlementOperations : public testing_support::ProgramFolderTest, public ::testing::WithParamInterface<SideCase> {
protected:
    const ledger::SettlementSide& side() const { return GetParam().side(); }
    QString table() const { return QString::fromUtf8(GetParam().table); }

    // Inserts an open entry and returns it as a window would have shown it: branch 总店, the whole
    // amount still open, and the number the insert produced, so later queries can key on it.
    ChosenEntry addEntry(const char* merchant, const char* amount, const char* remark = "") {
        const QString number = testing_support::addOpenEntry(table(), QString::fromUtf8(merchant),
                                                             QString::fromLatin1(amount), QString::fromUtf8(remark));
        return {number, QStringLiteral("总店"), QString::fromUtf8(merchant), yuan(amount), QString::fromUtf8(remark)};
    }
    // A settlement dated 2026-03-04 into 现金账户 by 张三; only the amount and the remark vary between
    // tests.
    Settlement pay(const char* amount, const char* remark = "") const {
        return {yuan(amount), QStringLiteral("现金账户"), QDate(2026, 3, 4), QString::fromUtf8(remark),
                QStringLiteral("张三")};
    }
    QString signedAmount(const char* amount) const {
        return (GetParam().sign < 0 ? -yuan(amount) : yuan(amount)).toString();
    }
    // Rows of the side's entry table as 编号|金额|说明, with the amount in stored units and a null
    // remark printed as empty.
    QStringList entries() const {
        QStringList rows;
        for (const QString& row :
             column("select 编号 || '|' || 金额 || '|' || ifnull(说明,'') from " + table() + " order by 编号"))
            rows << row;
        return rows;
    }
    // Journal rows in insertion order; a null 说明 prints as <null>, so a batch's missing remark can
    // be told apart from an empty one.
    QStringList journal() const {
        return column(
            "select 编号 || '|' || 分店 || '|' || 类别 || '|' || 银行账户 || '|' || 日期 || '|' || 商家 || '|' || "
            "金额 || '|' || ifnull(说明,'<null>') || '|' || 经手人 from 应收款还款记录 order by rowid");
    }
    // The integer units the 金额 columns hold, so expected strings match the stored text (TqichuTest
    // shows 5000 stored as 50000000).
    QString units(const char* amount) const { return QString::number(yuan(amount).units()); }
    // The copies of paid-off entries, as "类别|编号|分店|日期|商家|金额|说明".
    QStringList kept() const {
        return column("select 类别 || '|' || 编号 || '|' || 分店 || '|' || 日期 || '|' || 商家 || '|' || 金额 || "
                      "'|' || 说明 from 已结账款 order by 类别, cast(编号 as integer)");
    }
    // Expected kept row: the entry's own date 2026-01-05 rather than the settlement date
    // 2026-03-04, and the amount still open when it was paid off.
    QString keptRow(const ChosenEntry& entry, const char* amount) const {
        return QStringList{table(),        entry.number,  entry.branch, QStringLiteral("2026-01-05"),
                           entry.merchant, units(amount), entry.remark}
            .join(u'|');
    }
};

// The aging as of an earlier day needs the entries a settlement deleted: each is kept as it was just before.
TEST_P(SettlementOperations, AnEntryPaidOffIsKeptAsItWasAndAPartlySettledOneIsNot) {
    const ChosenEntry partly = addEntry("甲", "500", "原");
    const ChosenEntry single = addEntry("乙", "300", "货款");
    const ChosenEntry first = addEntry("丙", "20");
    const ChosenEntry second = addEntry("丁", "7.5", "运费");
    // 500 less 200 leaves 300 open, so no copy is kept yet.
    ledger::settleEntry(side(), partly, pay("200"));
    EXPECT_TRUE(kept().isEmpty());

    // The second settlement must carry the amount now open, 300 - 100 = 200; settling with the
    // stale 300 would be refused as changed since shown. The first payment had an empty remark, so
    // 货款 is still the whole remark.
    ChosenEntry lowered = single;
    ledger::settleEntry(side(), single, pay("100"));
    lowered.openAmount = yuan("200");
    lowered.remark = QStringLiteral("货款");
    ledger::settleEntry(side(), lowered, pay("200", "结清"));
    // The batch pays first and second in full, so both are kept as well.
    ledger::settleEntries(side(), {first, second}, QStringLiteral("银行"), QDate(2026, 3, 4), QStringLiteral("张三"));
    EXPECT_EQ(kept(), (QStringList{keptRow(single, "200"), keptRow(first, "20"), keptRow(second, "7.5")}))
        << "the amount is what was still open when it was paid off";
    // Only partly remains, with 300 open and its remark unchanged, because pay gave no remark.
    EXPECT_EQ(entries(), QStringList{partly.number + "|" + units("300") + "|原"});
}

TEST_P(SettlementOperations, FullSettlementDeletesTheEntryAndJournalsIt) {
    const ChosenEntry entry = addEntry("甲", "500", "原");
    ledger::settleEntry(side(), entry, pay("500", "结清"));
    EXPECT_TRUE(entries().isEmpty());
    // One journal row with the chosen branch and merchant, the side's category and 500 signed:
    // plus 500 in units for receivables, minus for payables.
    EXPECT_EQ(journal(), QStringList{entry.number + "|总店|" + GetParam().category + "|现金账户|2026-03-04|甲|" +
                                     QString::number(GetParam().sign * yuan("500").units()) + "|结清|张三"});
}

TEST_P(SettlementOperations, PartialAndOverpaidSettlementsLowerTheEntryAndExtendItsRemark) {
    const ChosenEntry entry = addEntry("甲", "500", "原");
    // The new remark is appended to the old one with no separator: 原 followed by 付一部分.
    ledger::settleEntry(side(), entry, pay("200", "付一部分"));
    EXPECT_EQ(entries(), QStringList{entry.number + "|" + units("300") + "|原付一部分"});

    const ChosenEntry second = addEntry("乙", "500");
    // Paying 600 on 500 lowers the entry to -100 instead of deleting it, and the journal records
    // the 600 paid, not the 500 that was open.
    ledger::settleEntry(side(), second, pay("600"));
    EXPECT_EQ(entries().last(), second.number + "|" + units("-100") + "|");
    EXPECT_EQ(column("select 金额 from 应收款还款记录 order by rowid"),
              (QStringList{QString::number(GetParam().sign * yuan("200").units()),
                           QString::number(GetParam().sign * yuan("600").units())}));
}

TEST_P(SettlementOperations, BothKindsJournalTheMerchantAndBranchTrimmed) {
    ChosenEntry single = addEntry("甲", "10");
    // Only the ChosenEntry values carry the blanks; the journal must still read 甲|总店 and 乙|总店.
    single.merchant = QStringLiteral("  甲 ");
    single.branch = QStringLiteral(" 总店 ");
    ChosenEntry batch = addEntry("乙", "20");
    batch.merchant = QStringLiteral(" 乙");
    batch.branch = QStringLiteral("总店  ");
    ledger::settleEntry(side(), single, pay("10"));
    ledger::settleEntries(side(), {batch}, QStringLiteral("银行"), QDate(2026, 3, 4), QStringLiteral("张三"));
    EXPECT_EQ(column("select 商家 || '|' || 分店 from 应收款还款记录 order by rowid"),
              (QStringList{"甲|总店", "乙|总店"}));
}

TEST_P(SettlementOperations, BatchSettlesEveryRowAtItsFullAmountWithoutRemark) {
    const QList<ChosenEntry> chosen = {addEntry("甲", "100"), addEntry("乙", "250.5"), addEntry("丙", "0.01")};
    // An entry left out of the batch, which must survive it.
    addEntry("丁", "9");
    ledger::settleEntries(side(), chosen, QStringLiteral("银行"), QDate(2026, 3, 4), QStringLiteral("张三"));
    EXPECT_EQ(entries().size(), 1);
    const QStringList rows = journal();
    ASSERT_EQ(rows.size(), 3);
    // Each batch row takes the entry's full amount, the account passed to settleEntries and a null
    // remark.
    EXPECT_EQ(rows[1], chosen[1].number + "|总店|" + GetParam().category + "|银行|2026-03-04|乙|" +
                           QString::number(GetParam().sign * yuan("250.5").units()) + "|<null>|张三");
    // 100 + 250.5 + 0.01 = 350.51, signed by side.
    EXPECT_EQ(column("select sum(金额) from 应收款还款记录"),
              QStringList{QString::number(GetParam().sign * yuan("350.51").units())});
}

TEST_P(SettlementOperations, AFailureInTheMiddleOfABatchLeavesTheLedgerAsItWas) {
    const QList<ChosenEntry> chosen = {addEntry("甲", "1"), addEntry("乙", "2"), addEntry("丙", "3")};
    const QStringList before = entries();
    // Aborts the third journal insert, since two rows are already there when it fires. With all
    // the checks below finding nothing changed, the two earlier inserts and their deletions must
    // have been undone together.
    testing_support::execute(
        "create temp trigger third_fails before insert on 应收款还款记录 "
        "when (select count(*) from 应收款还款记录) = 2 begin select raise(abort, '磁盘已满'); end");
    try {
        ledger::settleEntries(side(), chosen, QStringLiteral("银行"), QDate(2026, 3, 4), QStringLiteral("张三"));
        FAIL() << "no error";
    } catch (const store::DbError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("磁盘已满"))) << error.message().toStdString();
    }
    EXPECT_EQ(entries(), before);
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_TRUE(kept().isEmpty());
}

TEST_P(SettlementOperations, AnEntryThatIsGoneIsNotJournalled) {
    ChosenEntry entry = addEntry("甲", "5");
    // First a number with no stored entry, then an empty number: each must raise DbError and leave
    // the journal empty.
    entry.number = QStringLiteral("999");
    EXPECT_THROW(ledger::settleEntry(side(), entry, pay("5")), store::DbError);
    EXPECT_THROW(
        ledger::settleEntries(side(), {entry}, QStringLiteral("银行"), QDate(2026, 3, 4), QStringLiteral("张三")),
        store::DbError);
    entry.number.clear();
    EXPECT_THROW(ledger::settleEntry(side(), entry, pay("5")), store::DbError);
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_EQ(entries().size(), 1);
}

// Another seat settled part of the entry after this window showed it: settling what was shown, in full, in part
// or in a batch, would take more than is open. Refused, and nothing is written.
TEST_P(SettlementOperations, AnEntryChangedSinceItWasShownIsRefused) {
    const ChosenEntry shown = addEntry("甲", "100");
    // Another seat's change: the stored amount drops to 40 while the shown entry still says 100.
    testing_support::execute(
        QStringLiteral("update %1 set 金额 = 金额 - %2 where 编号 = %3").arg(table(), units("60"), shown.number));
    const QStringList before = entries();
    // Full (100), partial (50, still more than the 40 now open) and batch settlement of the stale
    // entry; each must throw the same message.
    const std::function<void()> settlements[] = {
        [&] { ledger::settleEntry(side(), shown, pay("100")); },
        [&] { ledger::settleEntry(side(), shown, pay("50")); },
        [&] {
            ledger::settleEntries(side(), {shown}, QStringLiteral("银行"), QDate(2026, 3, 4), QStringLiteral("张三"));
        },
    };
    for (const auto& settle : settlements) {
        try {
            settle();
            ADD_FAILURE() << "settled an entry that changed since it was shown";
        } catch (const store::DbError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("该记录已被其他电脑修改，请刷新后再试"));
        }
    }
    EXPECT_EQ(entries(), before);
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_EQ(column("select count(*) from 已结账款"), QStringList{"0"});
}

TEST_P(SettlementOperations, QuotesAreStoredAsTyped) {
    const ChosenEntry entry = addEntry("O'Brien", "10", "it's");
    // The quote and the statement-like text end up verbatim in the stored remark, appended to
    // it's, and the merchant keeps its apostrophe.
    ledger::settleEntry(side(), entry, pay("4", "'; drop table 商家; --"));
    EXPECT_EQ(entries(), QStringList{entry.number + "|" + units("6") + "|it's'; drop table 商家; --"});
    EXPECT_EQ(column("select 商家 from 应收款还款记录"), QStringList{"O'Brien"});
}

// Runs every TEST_P once per side, named Receivables and Payables.
INSTANTIATE_TEST_SUITE_P(BothSides, SettlementOperations,
                         ::testing::Values(SideCase{&ledger::receivables, "应收款", "应收款结帐", +1},
                                           SideCase{&ledger::payables, "应付款", "应付款结帐", -1}),
                         [](const auto& info) { return info.param.sign > 0 ? "Receivables" : "Payables"; });

TEST(SettlementStatements, AreTheLedgerDialectsOwn) {
    // fullStatement with number 7 renders through jetText as a delete keyed on 编号.
    const Statement full = Statement(ledger::payables().fullStatement).integer("number", 7);
    EXPECT_EQ(full.jetText(), QStringLiteral("delete  from 应付款  where 编号=7"));
    // partialStatement quotes the amount as text and joins the entry remark and the new remark
    // into one literal: 原 + 付 = 原付.
    EXPECT_EQ(Statement(ledger::receivables().partialStatement)
                  .number("amount", "200")
                  .text("entry remark", "原")
                  .text("remark", "付")
                  .integer("number", 3)
                  .jetText(),
              QStringLiteral("update 应收款 set 金额=金额-'200',说明='原付' where 编号=3"));
}

class OpeningBalances : public testing_support::ProgramFolderTest {};

// The second save replaces the first pair, so both rows have 编号 0 and only the 2026-03-05 values
// remain. Payables are stored negated: -20 becomes +200000 units, and the account's sum 0 + 200000
// reads back as 20.
TEST_F(OpeningBalances, EverySaveReplacesThePairAndTheBalanceFollows) {
    ledger::saveOpeningBalances(yuan("5000"), yuan("3000"), QStringLiteral("现金账户"), QDate(2026, 3, 4),
                                QStringLiteral("系统管理员"));
    ledger::saveOpeningBalances(yuan("0"), yuan("-20"), QStringLiteral("银行"), QDate(2026, 3, 5),
                                QStringLiteral("系统管理员"));
    EXPECT_EQ(
        column("select 编号 || '|' || 类别 || '|' || 银行账户 || '|' || 日期 || '|' || 金额 || '|' || 经手人 || '|' || "
               "ifnull(分店,'') || ifnull(商家,'') || ifnull(说明,'') from 应收款还款记录 order by rowid"),
        (QStringList{"0|期初应收款收入|银行|2026-03-05|0|系统管理员|",
                     "0|期初应付款支出|银行|2026-03-05|200000|系统管理员|"}));
    // The balance as the per-account sum of the journal; only 银行 has rows, so the first group is
    // the one checked.
    DM1.ADOall.setSql(
        Statement("select 银行账户,sum(金额) as 金额 from 应收款还款记录 group by 银行账户 order by 银行账户"));
    DM1.ADOall.open();
    EXPECT_EQ(DM1.ADOall.text("金额"), QStringLiteral("20"));
}

} // namespace
