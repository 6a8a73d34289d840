/*
 * Checks the password helpers of the access module. A parameterised suite runs every case twice:
 * once against the stored value as plain text and once against its hash from storedPasswordFor, so
 * plain and hashed comparison must follow one rule. A second test checks that hashing is salted
 * and does not reveal the text, and that needsRehash flags only plain text.
 */
#include "access/Password.h"

#include <gtest/gtest.h>

namespace {

// One row of the case table: label names the instantiated test, and matches is what
// passwordMatches must return for typed against stored.
struct CaseRule {
    const char* label;
    const char* stored;
    const char* typed;
    bool matches;
};

// Lets gtest print a failing case by its label rather than by the raw pointers.
void PrintTo(const CaseRule& c, std::ostream* os) {
    *os << c.label;
}

class LetterCaseRule : public ::testing::TestWithParam<CaseRule> {};

// The same rule holds for a hash and for plain text left by an older program.
TEST_P(LetterCaseRule, HoldsForHashedAndPlainStoredPasswords) {
    const QString stored = QString::fromUtf8(GetParam().stored);
    const QString typed = QString::fromUtf8(GetParam().typed);
    EXPECT_EQ(operators::passwordMatches(stored, typed), GetParam().matches);
    // Hashes stored first, so the case passes only if the hashed comparison keeps the same case
    // rule as the plain one.
    EXPECT_EQ(operators::passwordMatches(operators::storedPasswordFor(stored), typed), GetParam().matches);
}

// Per these cases, case is ignored for the ASCII letters tried but counts for Ä/ä and for the ǅ/ǆ
// pair, a trailing blank is significant, and an empty stored password matches only an empty entry.
INSTANTIATE_TEST_SUITE_P(Cases, LetterCaseRule,
                         ::testing::Values(CaseRule{"LatinCaseIgnored", "Secret7", "sECRET7", true},
                                           CaseRule{"Same", "Secret7", "Secret7", true},
                                           CaseRule{"OtherDigit", "Secret7", "Secret8", false},
                                           CaseRule{"TrailingBlank", "Secret7", "Secret7 ", false},
                                           CaseRule{"ChineseWithLatin", "密码Ab", "密码aB", true},
                                           CaseRule{"UmlautCaseCounts", "Ärger", "ärger", false},
                                           CaseRule{"TitleCaseLetterCounts", "ǅ", "ǆ", false},
                                           CaseRule{"BothEmpty", "", "", true}, CaseRule{"EmptyStored", "", "a", false},
                                           CaseRule{"EmptyTyped", "a", "", false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(PasswordHash, IsSaltedOneWayAndEmptyMeansNone) {
    const QString first = operators::storedPasswordFor("Secret7");
    const QString second = operators::storedPasswordFor("Secret7");
    EXPECT_TRUE(operators::isPasswordHash(first));
    // Two hashes of the same text differ, so each call must add its own salt.
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.contains("secret7", Qt::CaseInsensitive));
    // An empty password gives a null string, meaning no password is stored.
    EXPECT_TRUE(operators::storedPasswordFor("").isNull());

    // A fresh hash and an empty value need no rehash; the plain text "Secret7", as an older
    // program left it, does.
    EXPECT_FALSE(operators::needsRehash(first));
    EXPECT_FALSE(operators::needsRehash(""));
    EXPECT_TRUE(operators::needsRehash("Secret7"));
}

} // namespace
