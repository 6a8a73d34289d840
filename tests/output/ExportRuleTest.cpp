/*
 * Checks the export naming rule. A chosen name is kept when it already ends in the chosen type's
 * letters, in any letter case and with or without a point. Otherwise that type's extension is
 * appended. Only filter entries one to six map to a type.
 */
#include "output/ExportRule.h"

#include <QStringList>
#include <gtest/gtest.h>

using output::exportFileName;
using output::formatForFilterIndex;

namespace {

// One row of the table: the name typed in the dialog, the 1-based filter entry picked, and the
// name the export must write.
struct NameCase {
    const char* chosen;
    int filterIndex;
    const char* written;
};

class ExportRuleTest : public testing::TestWithParam<NameCase> {};

TEST_P(ExportRuleTest, ExtensionOfTheChosenTypeIsAppendedUnlessTheNameEndsInIt) {
    const auto format = formatForFilterIndex(GetParam().filterIndex);
    ASSERT_TRUE(format.has_value());
    EXPECT_EQ(exportFileName(QString::fromUtf8(GetParam().chosen), *format), QString::fromUtf8(GetParam().written));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ExportRuleTest,
    testing::Values(NameCase{"应收款", 5, "应收款.xls"},                     // the register's default name, XLS entry
                    NameCase{"/home/u/应收款.XLS", 5, "/home/u/应收款.XLS"}, // ends in it, other letter case
                    NameCase{"报表.Xls", 5, "报表.Xls"},
                    NameCase{"报表xls", 5, "报表xls"},       // the three letters without a point count too
                    NameCase{"报表.csv", 5, "报表.csv.xls"}, // another extension gets the chosen one appended
                    NameCase{"报表", 1, "报表.txt"}, NameCase{"报表.TXT", 1, "报表.TXT"},
                    NameCase{"报表", 2, "报表.csv"}, NameCase{"报表", 3, "报表.htm"},
                    NameCase{"报表.html", 3, "报表.html.htm"}, NameCase{"报表", 4, "报表.rtf"},
                    NameCase{"报表.xls", 6, "报表.xls.xlsx"}, NameCase{"报表.XLSX", 6, "报表.XLSX"}));

TEST(ExportFilterTest, OnlyTheSixEntriesNameAType) {
    for (int index : {0, 7, -1})
        EXPECT_FALSE(formatForFilterIndex(index).has_value()) << index;
    EXPECT_EQ(output::exportFilter.split(u'|').size(), 12);
    // The filter alternates label and pattern, so entry k has its pattern at item 2*(k-1)+1; entry
    // 5, for example, lands on item 9.
    EXPECT_EQ(output::exportFilter.split(u'|')[2 * (output::firstExportFilterIndex - 1) + 1], QStringLiteral("*.XLS"));
}

} // namespace
