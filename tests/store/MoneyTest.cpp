/*
 * Checks store::Money, an exact amount held as a 64-bit count of units at 10000 units per whole,
 * so "300" is 3000000. Parsing accepts only plain ASCII decimals with an optional sign,
 * surrounding spaces and at most four decimals. Formatting gives the shortest plain text, or at
 * least two decimals for display, which parses back to the same value. Rounding to cents goes half
 * away from zero, sums are exact, and parseOrThrow's UserError names the refused text.
 */
#include "store/Money.h"
#include "store/DbError.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using store::Money;

namespace {

struct ParseCase {
    const char* typed;
    // An empty optional means the text must be refused.
    std::optional<std::int64_t> units;
};

class MoneyParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(MoneyParse, AcceptsOnlyPlainDecimals) {
    const auto parsed = Money::parse(QString::fromUtf8(GetParam().typed));
    ASSERT_EQ(parsed.has_value(), GetParam().units.has_value()) << GetParam().typed;
    if (parsed) {
        EXPECT_EQ(parsed->units(), *GetParam().units);
    }
}

// Worked cases: "-0.0001" is -1 unit, ".5" is 5000, and " 12.34 " is trimmed to 123400. Refused:
// "1.23456" for its fifth decimal, "１２" for full-width digits, and the twenty nines because they
// overflow the units.
INSTANTIATE_TEST_SUITE_P(Typed, MoneyParse,
                         ::testing::Values(ParseCase{"300", 3000000}, ParseCase{"25.5", 255000},
                                           ParseCase{"-0.0001", -1}, ParseCase{" 12.34 ", 123400},
                                           ParseCase{".5", 5000}, ParseCase{"7.", 70000}, ParseCase{"+3", 30000},
                                           ParseCase{"1-2", std::nullopt}, ParseCase{"-", std::nullopt},
                                           ParseCase{"", std::nullopt}, ParseCase{"1.2.3", std::nullopt},
                                           ParseCase{"12a", std::nullopt}, ParseCase{"1.23456", std::nullopt},
                                           ParseCase{"--5", std::nullopt}, ParseCase{"１２", std::nullopt},
                                           ParseCase{"99999999999999999999", std::nullopt}));

TEST(Money, FormatsAsShortestPlainDecimal) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {3000000, "300"}, {255000, "25.5"}, {-1, "-0.0001"}, {0, "0"}, {-5000, "-0.5"}, {123456789, "12345.6789"}};
    for (const auto& [units, text] : cases)
        EXPECT_EQ(Money::fromUnits(units).toString(), QString::fromLatin1(text));
    // The smallest 64-bit count formats without overflow: -9223372036854775808 units is
    // -922337203685477.5808.
    EXPECT_EQ(Money::fromUnits(std::numeric_limits<std::int64_t>::min()).toString(),
              QStringLiteral("-922337203685477.5808"));
}

// What a person reads: two decimals at least, every digit the amount has; and the same text read back.
TEST(Money, ShowsAtLeastTwoDecimalsAndReadsBackExactly) {
    const std::pair<const char*, const char*> cases[] = {
        {"960", "960.00"},  {"4988.6", "4988.60"}, {"12.3456", "12.3456"},
        {"0", "0.00"},      {"-30.5", "-30.50"},   {"-0.0001", "-0.0001"},
        {"0.001", "0.001"}, {"-7", "-7.00"},       {"1234567.89", "1234567.89"}};
    for (const auto& [value, shown] : cases) {
        const Money money = *Money::parse(QString::fromLatin1(value));
        EXPECT_EQ(money.toDisplayString(), QString::fromLatin1(shown)) << value;
        // Parsing the display text gives back an equal Money, so the padding zeros lose nothing.
        EXPECT_EQ(Money::parse(money.toDisplayString()), money) << value;
    }
}

TEST(Money, RoundsToCentsHalfAwayFromZero) {
    // 12.345 goes up to 12.35 and -0.005 down to -0.01, while 99.995 carries into 100.
    const std::pair<const char*, const char*> cases[] = {{"0.005", "0.01"}, {"0.0049", "0"},     {"-0.005", "-0.01"},
                                                         {"-0.0049", "0"},  {"12.345", "12.35"}, {"12.3449", "12.34"},
                                                         {"99.995", "100"}, {"-99.995", "-100"}, {"5", "5"}};
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(Money::parse(QString::fromLatin1(value))->roundedToCents(),
                  Money::parse(QString::fromLatin1(rounded)))
            << value;
}

TEST(Money, SumsExactly) {
    // Totals a double gets wrong: a million cents, and ten dimes.
    Money cents;
    // A million additions of 100 units give exactly 100000000 units, which is 10000.
    for (int i = 0; i < 1000000; ++i)
        cents += *Money::parse("0.01");
    EXPECT_EQ(cents.toString(), QStringLiteral("10000"));
    Money dimes;
    for (int i = 0; i < 10; ++i)
        dimes = dimes + *Money::parse("0.1");
    EXPECT_EQ(dimes, *Money::parse("1"));
    EXPECT_EQ((*Money::parse("0.1") + *Money::parse("0.2")).toString(), QStringLiteral("0.3"));
    EXPECT_EQ((*Money::parse("1234567.89") + *Money::parse("-1234567.88")).toString(), QStringLiteral("0.01"));
}

TEST(Money, RefusalNamesTheText) {
    try {
        // A minus inside the number is refused, and the message must name both the text and 金额.
        Money::parseOrThrow(QStringLiteral("1-2"));
        FAIL() << "no error";
    } catch (const store::UserError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("1-2")));
        EXPECT_TRUE(error.message().contains(QStringLiteral("金额")));
    }
}

} // namespace
