#include "reports/AmountInWords.h"
#include "reports/AccountStatement.h"

#include <gtest/gtest.h>

namespace {

struct WordsCase {
    const char* amount;
    const char* words;
};

void PrintTo(const WordsCase& c, std::ostream* out) {
    *out << c.amount;
}

class AmountInWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(AmountInWords, ReadsAsOnChequesAndInvoices) {
    const auto amount = store::Money::parse(QString::fromUtf8(GetParam().amount));
    ASSERT_TRUE(amount);
    EXPECT_EQ(reports::amountInWords(*amount), QString::fromUtf8(GetParam().words));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AmountInWords,
    ::testing::Values(
        // zero, whole amounts, 角 without 分, only 分
        WordsCase{"0", "零元整"}, WordsCase{"1234.56", "壹仟贰佰叁拾肆元伍角陆分"}, WordsCase{"10", "壹拾元整"},
        WordsCase{"300", "叁佰元整"}, WordsCase{"0.5", "伍角整"}, WordsCase{"12.3", "壹拾贰元叁角整"},
        WordsCase{"0.05", "伍分"}, WordsCase{"0.56", "伍角陆分"},
        // zeros inside: one 零 for a run, 零 before 分 when 角 is zero, none for trailing zeros
        WordsCase{"1001.05", "壹仟零壹元零伍分"}, WordsCase{"1680.32", "壹仟陆佰捌拾元叁角贰分"},
        WordsCase{"100000", "壹拾万元整"}, WordsCase{"10010", "壹万零壹拾元整"}, WordsCase{"1000001", "壹佰万零壹元整"},
        WordsCase{"101000", "壹拾万壹仟元整"}, WordsCase{"1000100", "壹佰万零壹佰元整"},
        // the 亿 range
        WordsCase{"100000000", "壹亿元整"}, WordsCase{"100010000", "壹亿零壹万元整"},
        WordsCase{"110000000", "壹亿壹仟万元整"}, WordsCase{"101000000", "壹亿零壹佰万元整"},
        WordsCase{"123456789.12", "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分"},
        WordsCase{"1000000000000", "壹万亿元整"}, WordsCase{"1234500000000", "壹万贰仟叁佰肆拾伍亿元整"},
        // negative amounts
        WordsCase{"-12.5", "负壹拾贰元伍角整"}, WordsCase{"-0.01", "负壹分"},
        // rounded to 分, half up; what rounds to nothing is zero, without a sign
        WordsCase{"0.005", "壹分"}, WordsCase{"0.0049", "零元整"}, WordsCase{"-0.0049", "零元整"},
        WordsCase{"9.995", "壹拾元整"}, WordsCase{"-2.3451", "负贰元叁角伍分"}, WordsCase{"99999.9999", "壹拾万元整"}));

// The printed statement writes its amounts as accountants read them, and the figure beside the capital
// numerals is rounded as they are.
TEST(StatementAmounts, ShowTwoDecimalsAndTheFigureBesideTheWordsIsRoundedAlike) {
    reports::AccountStatement statement;
    statement.filter.asOf = QDate(2026, 3, 4);
    statement.from = QDate(2026, 3, 1);
    statement.to = QDate(2026, 3, 4);
    statement.entries << reports::AccountStatement::OpenEntry{"2026-03-01", "总店", 3, *store::Money::parse("960"), {}}
                      << reports::AccountStatement::OpenEntry{
                             "2026-03-02", "总店", 2, *store::Money::parse("-959.995"), {}};
    statement.openTotal = *store::Money::parse("0.005");
    const output::TableDocument document = reports::statementDocument(statement);
    ASSERT_FALSE(document.tables.isEmpty());
    const output::DocumentTable& entries = document.tables.first();
    ASSERT_EQ(entries.rows.size(), 2);
    EXPECT_EQ(entries.rows[0].value(4), QStringLiteral("960.00"));
    EXPECT_EQ(entries.rows[1].value(4), QStringLiteral("-959.995"));
    EXPECT_EQ(entries.closingRow.value(4), QStringLiteral("0.005")) << "the total itself keeps its digits";
    ASSERT_FALSE(document.closingLines.isEmpty());
    EXPECT_EQ(document.closingLines.first(), QStringLiteral("未结金额合计：人民币（大写）壹分　　（小写）¥0.01"));
}

} // namespace
