/*
 * Pins down the Jet text the bill and movement statement builders produce for every combination of
 * filters. Expected literals carry placeholders that `filled` replaces with the sample values the
 * filters set. Bill texts are compared with their exact blanks, while movement texts are compared
 * after `collapsed` merges runs of spaces. Further tests check that in the SQLite form every
 * filter value is a bound parameter and never text, and that an empty value finds rows where the
 * column is NULL or ''.
 */
#include "reports/BillStatements.h"
#include "QtPrinters.h"
#include "reports/MovementStatements.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using reports::BillFilter;
using reports::BillTable;
using reports::MovementFilter;
using ui::DateRange;

// The shared date range; `filled` writes its two ends as 2026-03-01 and 2026-03-04 for `{from}`
// and `{to}`.
const ui::DateRange march{QDate(2026, 3, 1), QDate(2026, 3, 4)};

// The expected text with its placeholders filled as the dialect writes values.
QString filled(const char* expected) {
    // These replacements must match the values `billFilter` and the movement test put into the
    // filters. A literal like "商家='{merchant}'" becomes "商家='金源商行'", which is how `jetText`
    // renders a bound text.
    return QString::fromUtf8(expected)
        .replace(QStringLiteral("{account}"), QStringLiteral("工行账户"))
        .replace(QStringLiteral("{branch}"), QStringLiteral("城东店"))
        .replace(QStringLiteral("{merchant}"), QStringLiteral("金源商行"))
        .replace(QStringLiteral("{category}"), QStringLiteral("应收款结帐"))
        .replace(QStringLiteral("{from}"), QStringLiteral("2026-03-01"))
        .replace(QStringLiteral("{to}"), QStringLiteral("2026-03-04"));
}

QString collapsed(QString text) {
    // Only spaces are merged; for example "应收款  order" becomes "应收款 order". Tabs and other blanks
    // are left as they are.
    static const QRegularExpression blanks(QStringLiteral(" +"));
    return text.replace(blanks, QStringLiteral(" "));
}

struct BillCase {
    // Each flag says whether the filter gets a value. `allDates` true leaves the date range unset,
    // and `receivables` is the expected receivables text; the payables text is derived from it in
    // the test.
    bool branch;
    bool merchant;
    bool allDates;
    const char* receivables;
};

void PrintTo(const BillCase& c, std::ostream* out) {
    *out << c.receivables;
}

// Fields whose flag is false stay unset. An unset field adds no condition at all, unlike an empty
// string, which adds an "is null or =''" condition, as `AnEmptyJournalValueFindsTheRowsWithoutOne`
// shows.
BillFilter billFilter(const BillCase& c) {
    BillFilter filter;
    if (c.branch)
        filter.branch = QStringLiteral("城东店");
    if (c.merchant)
        filter.merchant = QStringLiteral("金源商行");
    if (!c.allDates)
        filter.dates = march;
    return filter;
}

class BillStatementTest : public testing::TestWithParam<BillCase> {};

// The texts are compared with their exact blanks: the payables statement is the same with its own table.
TEST_P(BillStatementTest, ConditionsInOrderParenthesisedOnlyWhenJoined) {
    // The payables expectation replaces every 应收款 in the receivables text. This works because no
    // case has another occurrence of it, the table name being the only one.
    const BillCase& c = GetParam();
    const QString receivables = filled(c.receivables);
    // The comparison is exact, so the double blank before "order by" in the forms without a date
    // condition, or with only a branch, is part of what is tested.
    EXPECT_EQ(reports::billStatement(BillTable::Receivables, billFilter(c)).jetText(), receivables);
    EXPECT_EQ(reports::billStatement(BillTable::Payables, billFilter(c)).jetText(),
              QString(receivables).replace(QStringLiteral("应收款"), QStringLiteral("应付款")));
}

INSTANTIATE_TEST_SUITE_P(
    EightForms, BillStatementTest,
    testing::Values(
        BillCase{false, false, true, "select * from 应收款  order by 日期"},
        BillCase{false, false, false, "select * from 应收款 where 日期 between #{from}# and #{to}# order by 日期"},
        BillCase{false, true, true, "select * from 应收款 where 商家='{merchant}' order by 日期"},
        BillCase{false, true, false,
                 "select * from 应收款 where (商家='{merchant}') and (日期 between #{from}# and #{to}#) order by 日期"},
        BillCase{true, false, true, "select * from 应收款 where 分店='{branch}'  order by 日期"},
        BillCase{true, false, false,
                 "select * from 应收款 where (分店='{branch}') and (日期 between #{from}# and #{to}#) order by 日期"},
        BillCase{true, true, true,
                 "select * from 应收款 where (分店='{branch}') and (商家='{merchant}') order by 日期"},
        BillCase{true, true, false,
                 "select * from 应收款 where (分店='{branch}') and (商家='{merchant}') and (日期 between #{from}# and "
                 "#{to}#) order by 日期"}));

struct MovementCase {
    // Five flags give 32 forms. The order of conditions in the text is account, branch, merchant,
    // category, dates, and every form ends with "order by 银行账户,日期".
    bool account;
    bool branch;
    bool merchant;
    bool category;
    bool allDates;
    const char* expected;
};

void PrintTo(const MovementCase& c, std::ostream* out) {
    *out << c.expected;
}

class MovementStatementTest : public testing::TestWithParam<MovementCase> {};

// Runs of blanks are compared as one: the order of the conditions, their parentheses and the order clause are
// what decide the rows.
TEST_P(MovementStatementTest, ConditionsInOrderParenthesisedOnlyWhenJoined) {
    const MovementCase& c = GetParam();
    MovementFilter filter;
    if (c.account)
        filter.account = QStringLiteral("工行账户");
    if (c.branch)
        filter.branch = QStringLiteral("城东店");
    if (c.merchant)
        filter.merchant = QStringLiteral("金源商行");
    if (c.category)
        filter.category = QStringLiteral("应收款结帐");
    if (!c.allDates)
        filter.dates = march;
    // Both sides are collapsed, so the uneven blanks in the literals, such as "and  (" or "where
    // (", do not matter; only order, parentheses and words do.
    EXPECT_EQ(collapsed(reports::movementStatement(filter).jetText()), collapsed(filled(c.expected)));
}

INSTANTIATE_TEST_SUITE_P(
    ThirtyTwoForms, MovementStatementTest,
    testing::Values(
        MovementCase{
            true, true, true, true, false,
            "select * from 应收款还款记录 where (银行账户='{account}') and  (分店='{branch}') and (商家='{merchant}') "
            "and (类别='{category}') and (日期 between #{from}# and #{to}#) order by 银行账户,日期"},
        MovementCase{true, true, true, true, true,
                     "select * from 应收款还款记录 where (银行账户='{account}') and  (分店='{branch}') and "
                     "(商家='{merchant}') and (类别='{category}') order by 银行账户,日期"},
        MovementCase{true, true, true, false, false,
                     "select * from 应收款还款记录  where (银行账户='{account}') and (分店='{branch}') and "
                     "(商家='{merchant}') and (日期 between #{from}# and #{to}#) order by 银行账户,日期"},
        MovementCase{true, true, true, false, true,
                     "select * from 应收款还款记录 where (银行账户='{account}') and (分店='{branch}') and  "
                     "(商家='{merchant}') order by 银行账户,日期"},
        MovementCase{true, true, false, true, false,
                     "select * from 应收款还款记录 where (银行账户='{account}') and (分店='{branch}') and "
                     "(类别='{category}') and (日期 between #{from}# and #{to}#) order by 银行账户,日期"},
        MovementCase{true, true, false, true, true,
                     "select * from 应收款还款记录 where (银行账户='{account}') and (分店='{branch}') and "
                     "(类别='{category}') order by 银行账户,日期"},
        MovementCase{true, true, false, false, false,
                     "select * from 应收款还款记录  where (银行账户='{account}') and (分店='{branch}') and (日期 "
                     "between #{from}# and #{to}#) order by 银行账户,日期"},
        MovementCase{
            true, true, false, false, true,
            "select * from 应收款还款记录 where (银行账户='{account}') and (分店='{branch}') order by 银行账户,日期"},
        MovementCase{true, false, true, true, false,
                     "select * from 应收款还款记录 where (银行账户='{account}') and (商家='{merchant}') and "
                     "(类别='{category}') and (日期 between #{from}# and #{to}#) order by 银行账户,日期"},
        MovementCase{true, false, true, true, true,
                     "select * from 应收款还款记录 where (银行账户='{account}') and (商家='{merchant}') and "
                     "(类别='{category}') order by 银行账户,日期"},
        MovementCase{true, false, true, false, false,
                     "select * from 应收款还款记录  where (银行账户='{account}') and (商家='{merchant}') and (日期 "
                     "between #{from}# and #{to}#) order by 银行账户,日期"},
        MovementCase{
            true, false, true, false, true,
            "select * from 应收款还款记录 where (银行账户='{account}') and (商家='{merchant}') order by 银行账户,日期"},
        MovementCase{true, false, false, true, false,
                     "select * from 应收款还款记录 where (银行账户='{account}') and (类别='{category}') and (日期 "
                     "between #{from}# and #{to}#) order by 银行账户,日期"},
        MovementCase{
            true, false, false, true, true,
            "select * from 应收款还款记录 where (银行账户='{account}') and (类别='{category}') order by 银行账户,日期"},
        MovementCase{true, false, false, false, false,
                     "select * from 应收款还款记录  where (银行账户='{account}') and (日期 between #{from}# and "
                     "#{to}#) order by 银行账户,日期"},
        MovementCase{true, false, false, false, true,
                     "select * from 应收款还款记录 where 银行账户='{account}'  order by 银行账户,日期"},
        MovementCase{false, true, true, true, false,
                     "select * from 应收款还款记录 where  (分店='{branch}') and (商家='{merchant}') and "
                     "(类别='{category}') and (日期 between #{from}# and #{to}#) order by 银行账户,日期"},
        MovementCase{false, true, true, true, true,
                     "select * from 应收款还款记录 where  (分店='{branch}') and (商家='{merchant}') and "
                     "(类别='{category}') order by 银行账户,日期"},
        MovementCase{false, true, true, false, false,
                     "select * from 应收款还款记录  where  (分店='{branch}') and (商家='{merchant}') and (日期 between "
                     "#{from}# and #{to}#) order by 银行账户,日期"},
        MovementCase{
            false, true, true, false, true,
            "select * from 应收款还款记录 where (分店='{branch}') and  (商家='{merchant}') order by 银行账户,日期"},
        MovementCase{false, true, false, true, false,
                     "select * from 应收款还款记录 where (分店='{branch}') and (类别='{category}') and (日期 between "
                     "#{from}# and #{to}#) order by 银行账户,日期"},
        MovementCase{
            false, true, false, true, true,
            "select * from 应收款还款记录 where (分店='{branch}') and (类别='{category}') order by 银行账户,日期"},
        MovementCase{false, true, false, false, false,
                     "select * from 应收款还款记录  where (分店='{branch}') and (日期 between #{from}# and #{to}#) "
                     "order by 银行账户,日期"},
        MovementCase{false, true, false, false, true,
                     "select * from 应收款还款记录 where 分店='{branch}' order by 银行账户,日期"},
        MovementCase{false, false, true, true, false,
                     "select * from 应收款还款记录 where (商家='{merchant}') and (类别='{category}') and (日期 between "
                     "#{from}# and #{to}#) order by 银行账户,日期"},
        MovementCase{
            false, false, true, true, true,
            "select * from 应收款还款记录 where (商家='{merchant}') and (类别='{category}') order by 银行账户,日期"},
        MovementCase{false, false, true, false, false,
                     "select * from 应收款还款记录  where (商家='{merchant}') and (日期 between #{from}# and #{to}#) "
                     "order by 银行账户,日期"},
        MovementCase{false, false, true, false, true,
                     "select * from 应收款还款记录 where 商家='{merchant}' order by 银行账户,日期"},
        MovementCase{false, false, false, true, false,
                     "select * from 应收款还款记录 where (类别='{category}') and (日期 between #{from}# and #{to}#) "
                     "order by 银行账户,日期"},
        MovementCase{false, false, false, true, true,
                     "select * from 应收款还款记录 where 类别='{category}' order by 银行账户,日期"},
        MovementCase{false, false, false, false, false,
                     "select * from 应收款还款记录  where 日期 between #{from}# and #{to}# order by 银行账户,日期"},
        MovementCase{false, false, false, false, true, "select * from 应收款还款记录  order by 银行账户,日期"}));

// What SQLite runs: every value a parameter, dates as ISO text, so quotes and minus signs in names cannot change
// the statement.
TEST(FilterValuesTest, AreBoundNeverPastedIntoTheText) {
    // A name holding a quote and "--" is the kind of text that would change a statement if it were
    // written into it.
    const QString quoted = QStringLiteral("O'Brien -- x");
    BillFilter bill;
    bill.branch = QStringLiteral("总店");
    bill.merchant = quoted;
    bill.dates = march;
    const store::Statement billText = reports::billStatement(BillTable::Receivables, bill);
    // The SQLite text must not contain the name; it can reach the database only as a binding.
    EXPECT_FALSE(billText.textFor(store::Dialect::Sqlite).contains(QStringLiteral("O'Brien")));
    // Bindings follow the order of the conditions: branch, merchant, then the two ends of the date
    // range as ISO text.
    EXPECT_EQ(billText.bindings(), (QVariantList{QStringLiteral("总店"), quoted, QStringLiteral("2026-03-01"),
                                                 QStringLiteral("2026-03-04")}));

    MovementFilter movement;
    movement.account = quoted;
    movement.category = QStringLiteral("应付款结帐");
    // A range across the year end, checked as "2025-12-31" and "2026-01-01". The category is bound
    // too, so the account, category and both dates make four values.
    movement.dates = ui::DateRange{QDate(2025, 12, 31), QDate(2026, 1, 1)};
    const store::Statement movementText = reports::movementStatement(movement);
    EXPECT_FALSE(movementText.textFor(store::Dialect::Sqlite).contains(QStringLiteral("O'Brien")));
    EXPECT_EQ(movementText.bindings(), (QVariantList{quoted, QStringLiteral("应付款结帐"), QStringLiteral("2025-12-31"),
                                                     QStringLiteral("2026-01-01")}));
}

// The journal's lists hold an empty item for rows without a merchant or branch; choosing it finds those rows.
TEST(FilterValuesTest, AnEmptyJournalValueFindsTheRowsWithoutOne) {
    MovementFilter alone;
    // The merchant is set to an empty string rather than left unset. It then becomes "is null or
    // =''", with no parentheses when it is the only condition, and it binds nothing.
    alone.merchant = QString();
    EXPECT_EQ(collapsed(reports::movementStatement(alone).jetText()),
              QStringLiteral("select * from 应收款还款记录 where 商家 is null or 商家='' order by 银行账户,日期"));
    MovementFilter joined;
    joined.account = QStringLiteral("现金账户");
    // Alongside another condition, the empty-branch test is wrapped in parentheses, so its "or"
    // cannot capture the account condition.
    joined.branch = QString();
    EXPECT_EQ(collapsed(reports::movementStatement(joined).jetText()),
              QStringLiteral("select * from 应收款还款记录 where (银行账户='现金账户') and (分店 is null or 分店='') "
                             "order by 银行账户,日期"));
    // Only the account is bound; the empty-value condition takes no parameter.
    EXPECT_EQ(reports::movementStatement(joined).bindings(), QVariantList{QStringLiteral("现金账户")});
}

} // namespace
