/*
 * Pins down the statements built for the settlement-history grids and the cash-book report. Filter
 * values are the placeholder names themselves, such as "{account}", so `jetText` renders them back
 * into the literal, and only `{from}` and `{to}` need filling with `withDates`. History cases list
 * receivables and payables texts separately, because their blanks differ, and compare them
 * exactly. They also count bindings against the '?' marks of the SQLite text. The cash-book part
 * checks fourteen exact texts, then checks all 96 kind-and-filter combinations against counting
 * rules instead of literals.
 */
#include "QtPrinters.h"

#include "ledger/Settlement.h"
#include "reports/CashBookStatements.h"
#include "reports/HistoryStatements.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using reports::CashBookFilter;
using reports::CashKind;
using reports::HistoryFilter;

// The date range used wherever a filter has dates; its ends render as 2025-01-02 and 2025-12-31.
const QDate from(2025, 1, 2);
const QDate to(2025, 12, 31);

// The literal statements with their placeholders; the values bound are the placeholders' own names, so the
// rendered statement must equal the literal once the dates are put in.
QString withDates(const char* literal) {
    // Only the dates are filled in; every other placeholder in a literal is expected verbatim.
    return QString::fromUtf8(literal)
        .replace(QStringLiteral("{from}"), from.toString(Qt::ISODate))
        .replace(QStringLiteral("{to}"), to.toString(Qt::ISODate));
}

struct HistoryCase {
    bool account;
    bool branch;
    bool merchant;
    bool allDates;
    // Both texts are kept because their blanks differ in places, for example "(分店='{branch}')
    // order" in payables against a single blank in receivables.
    const char* receivables;
    const char* payables;
};

void PrintTo(const HistoryCase& c, std::ostream* out) {
    *out << (c.account ? "account " : "") << (c.branch ? "branch " : "") << (c.merchant ? "merchant " : "")
         << (c.allDates ? "all-dates" : "dates");
}

const HistoryCase historyCases[] = {
    {true, true, true, false,
     "select * from 应收款还款记录 where (类别='应收款结帐') and (银行账户='{account}') and (分店='{branch}') and "
     "(商家='{merchant}')  and (日期 between #{from}# and #{to}#) order by 日期",
     "select * from 应收款还款记录 where (类别='应付款结帐') and (银行账户='{account}') and (分店='{branch}') and "
     "(商家='{merchant}')  and (日期 between #{from}# and #{to}#) order by 日期"},
    {true, true, true, true,
     "select * from 应收款还款记录 where (类别='应收款结帐') and (银行账户='{account}') and (分店='{branch}') and "
     "(商家='{merchant}') order by 日期",
     "select * from 应收款还款记录 where (类别='应付款结帐') and (银行账户='{account}') and (分店='{branch}') and "
     "(商家='{merchant}')  order by 日期"},
    {true, true, false, false,
     "select * from 应收款还款记录 where (类别='应收款结帐') and (银行账户='{account}') and (分店='{branch}')  and "
     "(日期 between #{from}# and #{to}#) order by 日期",
     "select * from 应收款还款记录 where (类别='应付款结帐') and (银行账户='{account}') and (分店='{branch}')  and "
     "(日期 between #{from}# and #{to}#) order by 日期"},
    {true, true, false, true,
     "select * from 应收款还款记录 where (类别='应收款结帐') and (银行账户='{account}') and (分店='{branch}') order by "
     "日期",
     "select * from 应收款还款记录 where (类别='应付款结帐') and (银行账户='{account}') and (分店='{branch}')  order "
     "by 日期"},
    {true, false, true, false,
     "select * from 应收款还款记录 where (类别='应收款结帐') and (银行账户='{account}') and (商家='{merchant}')  and "
     "(日期 between #{from}# and #{to}#) order by 日期",
     "select * from 应收款还款记录 where (类别='应付款结帐') and (银行账户='{account}') and (商家='{merchant}')  and "
     "(日期 between #{from}# and #{to}#) order by 日期"},
    {true, false, true, true,
     "select * from 应收款还款记录 where (类别='应收款结帐') and (银行账户='{account}') and (商家='{merchant}') order "
     "by 日期",
     "select * from 应收款还款记录 where (类别='应付款结帐') and (银行账户='{account}') and (商家='{merchant}')  order "
     "by 日期"},
    {true, false, false, false,
     "select * from 应收款还款记录 where (类别='应收款结帐') and (银行账户='{account}') and (日期 between #{from}# and "
     "#{to}#) order by 日期",
     "select * from 应收款还款记录 where (类别='应付款结帐') and (银行账户='{account}') and (日期 between #{from}# and "
     "#{to}#) order by 日期"},
    {true, false, false, true,
     "select * from 应收款还款记录 where (类别='应收款结帐') and (银行账户='{account}') order by 日期",
     "select * from 应收款还款记录 where (类别='应付款结帐') and (银行账户='{account}') order by 日期"},
    {false, true, true, false,
     "select * from 应收款还款记录 where (类别='应收款结帐') and (分店='{branch}') and (商家='{merchant}')  and (日期 "
     "between #{from}# and #{to}#) order by 日期",
     "select * from 应收款还款记录 where (类别='应付款结帐') and (分店='{branch}') and (商家='{merchant}')  and (日期 "
     "between #{from}# and #{to}#) order by 日期"},
    {false, true, true, true,
     "select * from 应收款还款记录 where (类别='应收款结帐') and (分店='{branch}') and (商家='{merchant}') order by "
     "日期",
     "select * from 应收款还款记录 where (类别='应付款结帐') and (分店='{branch}') and (商家='{merchant}')  order by "
     "日期"},
    {false, true, false, false,
     "select * from 应收款还款记录 where (类别='应收款结帐') and (分店='{branch}')  and (日期 between #{from}# and "
     "#{to}#) order by 日期",
     "select * from 应收款还款记录 where (类别='应付款结帐') and (分店='{branch}')  and (日期 between #{from}# and "
     "#{to}#) order by 日期"},
    {false, true, false, true,
     "select * from 应收款还款记录 where (类别='应收款结帐') and (分店='{branch}') order by 日期",
     "select * from 应收款还款记录 where (类别='应付款结帐') and (分店='{branch}')  order by 日期"},
    {false, false, true, false,
     "select * from 应收款还款记录 where (类别='应收款结帐') and (商家='{merchant}')  and (日期 between #{from}# and "
     "#{to}#) order by 日期",
     "select * from 应收款还款记录 where (类别='应付款结帐')  and (商家='{merchant}')  and (日期 between #{from}# and "
     "#{to}#) order by 日期"},
    {false, false, true, true,
     "select * from 应收款还款记录 where (类别='应收款结帐')  and (商家='{merchant}') order by 日期",
     "select * from 应收款还款记录 where (类别='应付款结帐')  and (商家='{merchant}')  order by 日期"},
    {false, false, false, false,
     "select * from 应收款还款记录 where (类别='应收款结帐') and (日期 between #{from}# and #{to}#) order by 日期",
     "select * from 应收款还款记录 where (类别='应付款结帐') and (日期 between #{from}# and #{to}#) order by 日期"},
    {false, false, false, true, "select * from 应收款还款记录 where 类别='应收款结帐' order by 日期",
     "select * from 应收款还款记录 where 类别='应付款结帐' order by 日期"},
};

class SettlementHistoryStatements : public ::testing::TestWithParam<HistoryCase> {
protected:
    // Each applied text filter gets its own placeholder name as its value, so a correctly bound
    // value renders back as the literal's placeholder.
    HistoryFilter filter() const {
        const HistoryCase& c = GetParam();
        HistoryFilter f;
        if (c.account)
            f.account = QStringLiteral("{account}");
        if (c.branch)
            f.branch = QStringLiteral("{branch}");
        if (c.merchant)
            f.merchant = QStringLiteral("{merchant}");
        if (!c.allDates)
            f.dates = ui::DateRange{from, to};
        return f;
    }
};

TEST_P(SettlementHistoryStatements, AreTheListedTextsForBothGridsWithEveryValueBound) {
    const store::Statement receivables = reports::settlementHistoryStatement(ledger::receivables(), filter());
    const store::Statement payables = reports::settlementHistoryStatement(ledger::payables(), filter());
    EXPECT_EQ(receivables.jetText(), withDates(GetParam().receivables));
    EXPECT_EQ(payables.jetText(), withDates(GetParam().payables));

    const HistoryCase& c = GetParam();
    // One value per text filter and two for the date range; the fixed category adds none. For
    // example, account, merchant and dates give 1 + 1 + 2 = 4 bindings and four '?'.
    const int values = int(c.account) + int(c.branch) + int(c.merchant) + (c.allDates ? 0 : 2);
    EXPECT_EQ(payables.bindings().size(), values);
    EXPECT_EQ(payables.textFor(store::Dialect::Sqlite).count(u'?'), values);
    // The bound values themselves contain '{', so a '{' in the SQLite text would mean a value was
    // written into the text or a placeholder was left unreplaced.
    EXPECT_FALSE(payables.textFor(store::Dialect::Sqlite).contains(u'{'));
}

// Every row of `historyCases` is run against both grids.
INSTANTIATE_TEST_SUITE_P(SixteenForms, SettlementHistoryStatements, ::testing::ValuesIn(historyCases));

TEST(SettlementHistoryValues, AQuoteInAListTextStaysAValue) {
    HistoryFilter f;
    // The text tries to close the parenthesis and add an always-true test; as one binding, it
    // stays a plain merchant name.
    f.merchant = QStringLiteral("O'Brien') or ('1'='1");
    const store::Statement statement = reports::settlementHistoryStatement(ledger::receivables(), f);
    EXPECT_EQ(statement.bindings(), QVariantList{*f.merchant});
    EXPECT_FALSE(statement.textFor(store::Dialect::Sqlite).contains(QStringLiteral("O'Brien")));
}

// The lists' empty item finds the rows without a value, missing or empty alike, as in the movement report.
TEST(SettlementHistoryValues, TheEmptyItemFindsNullAndEmptyAlike) {
    HistoryFilter merchantOnly;
    // An empty merchant adds "(商家 is null or 商家='')" after the category and binds nothing.
    merchantOnly.merchant = QString();
    const store::Statement alone = reports::settlementHistoryStatement(ledger::receivables(), merchantOnly);
    EXPECT_EQ(alone.jetText(), QStringLiteral("select * from 应收款还款记录 where (类别='应收款结帐')  and (商家 is "
                                              "null or 商家='') order by 日期"));
    EXPECT_TRUE(alone.bindings().isEmpty());

    HistoryFilter all;
    // Empty account and merchant each add a null-or-empty test, and only the branch 总店 is bound.
    all.account = QString();
    all.branch = QStringLiteral("总店");
    all.merchant = QString();
    const store::Statement joined = reports::settlementHistoryStatement(ledger::payables(), all);
    EXPECT_EQ(
        joined.jetText(),
        QStringLiteral("select * from 应收款还款记录 where (类别='应付款结帐') and (银行账户 is null or 银行账户='') "
                       "and (分店='总店') and (商家 is null or 商家='')  order by 日期"));
    EXPECT_EQ(joined.bindings(), QVariantList{QStringLiteral("总店")});
}

// Cash-book report ---------------------------------------------------------------------------------------

enum Applied { account = 1, branch = 2, dates = 4, person = 8, description = 16 };

CashBookFilter cashFilter(CashKind kind, int applied) {
    // The bits of `applied` choose which fields get a value. For example, 5 = account|dates sets
    // the account and the range, while `kind` is always set.
    CashBookFilter f;
    f.kind = kind;
    if (applied & account)
        f.account = QStringLiteral("{account}");
    if (applied & branch)
        f.branch = QStringLiteral("{branch}");
    if (applied & person)
        f.person = QStringLiteral("{person}");
    if (applied & description)
        f.description = QStringLiteral("{description}");
    if (applied & dates)
        f.dates = ui::DateRange{from, to};
    return f;
}

struct CashCase {
    CashKind kind;
    int applied;
    const char* statement;
};

void PrintTo(const CashCase& c, std::ostream* out) {
    *out << int(c.kind) << '/' << c.applied;
}

const CashCase tellingRows[] = {
    {CashKind::All, account | branch | dates | person | description,
     "SELECT  *  FROM   日常支出记录 where  (日期 between #{from}# and #{to}#) and (银行账户='{account}')  and "
     "(分店='{branch}')  and (支出说明='{description}') and (提款人='{person}') order by 提款人,日期"},
    {CashKind::All, account | branch | person | description,
     "SELECT  *  FROM   日常支出记录 where (支出说明='{description}') and (银行账户='{account}')  and "
     "(分店='{branch}')  and (提款人='{person}') order by 提款人,日期"},
    {CashKind::All, account | branch,
     "SELECT  *  FROM   日常支出记录 where (分店='{branch}') and (银行账户='{account}')   order by 提款人,日期"},
    {CashKind::All, account | person,
     "SELECT  *  FROM   日常支出记录 where  (提款人='{person}') and (银行账户='{account}')  order by 提款人,日期"},
    {CashKind::All, account, "SELECT  *  FROM   日常支出记录 where 银行账户='{account}'  order by 提款人,日期"},
    {CashKind::All, 0, "SELECT  *  FROM   日常支出记录  order by 提款人,日期"},
    {CashKind::Income, account | branch | dates | person | description,
     "SELECT  *  FROM   日常支出记录 where (银行账户='{account}') and  (日期 between #{from}# and #{to}#) and "
     "(分店='{branch}')  and (支出金额>=0) and (支出说明='{description}') and (提款人='{person}') order by "
     "提款人,日期"},
    {CashKind::Income, account | branch,
     "SELECT  *  FROM   日常支出记录 where (银行账户='{account}') and (支出金额>=0) and (分店='{branch}') order by "
     "提款人,日期"},
    {CashKind::Income, person,
     "SELECT  *  FROM   日常支出记录 where  (提款人='{person}') and (支出金额>=0) order by 提款人,日期"},
    {CashKind::Income, 0, "SELECT  *  FROM   日常支出记录 where 支出金额>=0 order by 提款人,日期"},
    {CashKind::Expenditure, account | branch | dates | person | description,
     "SELECT  *  FROM   日常支出记录 where (银行账户='{account}') and (分店='{branch}') and  (日期 between #{from}# "
     "and #{to}#) and (支出金额<=0) and (支出说明='{description}') and (提款人='{person}') order by 提款人,日期"},
    {CashKind::Expenditure, account | branch,
     "SELECT  *  FROM   日常支出记录 where (银行账户='{account}') and (分店='{branch}') and (支出金额<=0) order by "
     "提款人,日期"},
    {CashKind::Expenditure, description,
     "SELECT  *  FROM   日常支出记录 where (支出说明='{description}') and (支出金额<=0) order by 提款人,日期"},
    {CashKind::Expenditure, 0, "SELECT  *  FROM   日常支出记录 where 支出金额<=0 order by 提款人,日期"},
};

class CashBookTellingRows : public ::testing::TestWithParam<CashCase> {};

TEST_P(CashBookTellingRows, AreTheListedTexts) {
    // An exact comparison, so the uneven blanks in each literal are part of the expectation.
    EXPECT_EQ(reports::cashBookStatement(cashFilter(GetParam().kind, GetParam().applied)).jetText(),
              withDates(GetParam().statement));
}

INSTANTIATE_TEST_SUITE_P(FourteenRows, CashBookTellingRows, ::testing::ValuesIn(tellingRows));

// Over every combination: what the rule promises without restating where each condition goes.
TEST(CashBookStatements, EveryCombinationHasEachAppliedConditionOnceAndNothingElse) {
    const QString where = QStringLiteral(" where ");
    for (CashKind kind : {CashKind::All, CashKind::Income, CashKind::Expenditure}) {
        // All 32 filter masks for each of the three kinds, 96 statements in all, checked by rules
        // rather than by literal texts.
        for (int applied = 0; applied < 32; ++applied) {
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << ", filters " << applied);
            const store::Statement statement = reports::cashBookStatement(cashFilter(kind, applied));
            const QString text = statement.jetText();
            struct Piece {
                bool applies;
                QString text;
            };
            // The date piece uses the rendered dates, because `jetText` writes the range between
            // '#' marks. The kind pieces carry no values: `Income` adds ">=0", `Expenditure` adds
            // "<=0" and `All` adds nothing.
            const Piece pieces[] = {
                {bool(applied & account), QStringLiteral("银行账户='{account}'")},
                {bool(applied & branch), QStringLiteral("分店='{branch}'")},
                {bool(applied & dates), QStringLiteral("日期 between #2025-01-02# and #2025-12-31#")},
                {bool(applied & person), QStringLiteral("提款人='{person}'")},
                {bool(applied & description), QStringLiteral("支出说明='{description}'")},
                {kind == CashKind::Income, QStringLiteral("支出金额>=0")},
                {kind == CashKind::Expenditure, QStringLiteral("支出金额<=0")},
            };
            int count = 0;
            for (const Piece& piece : pieces) {
                // An applied piece must appear exactly once and an unapplied one not at all;
                // `count` ends as the number of conditions.
                EXPECT_EQ(text.count(piece.text), piece.applies ? 1 : 0) << piece.text.toStdString();
                count += piece.applies;
            }
            EXPECT_TRUE(text.startsWith(QStringLiteral("SELECT  *  FROM   日常支出记录")));
            EXPECT_TRUE(text.endsWith(QStringLiteral(" order by 提款人,日期")));
            // "where" appears only when there is at least one condition.
            EXPECT_EQ(text.contains(where), count > 0);
            // Joins are counted with either blank width, since the builder writes both " and ("
            // and " and  (". For example, Income with account|branch has three conditions and so
            // two joins.
            EXPECT_EQ(text.count(QStringLiteral(" and (")) + text.count(QStringLiteral(" and  (")),
                      count > 1 ? count - 1 : 0);
            // With two or more conditions, each has one opening parenthesis; a single condition is
            // bare, so the count is then zero.
            EXPECT_EQ(text.count(u'('), count > 1 ? count : 0) << "parentheses only around two or more";
            // Each text filter binds one value and the date range binds two, while the sign test
            // binds none; for example, mask 31 gives 6 bindings and six '?'.
            const int values = int(bool(applied & account)) + int(bool(applied & branch)) +
                               int(bool(applied & person)) + int(bool(applied & description)) +
                               (applied & dates ? 2 : 0);
            EXPECT_EQ(statement.bindings().size(), values);
            EXPECT_EQ(statement.textFor(store::Dialect::Sqlite).count(u'?'), values);
        }
    }
}

} // namespace
