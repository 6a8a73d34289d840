/*
 * Tests that readWorksheet returns each row of a worksheet as strings. The parameterized fixture
 * runs the same cases against a .xls and a .xlsx file, both made by writeWorkbook. The cases cover
 * numbers turned into text, empty cells read as null strings, special characters kept as written,
 * sheet lookup by name and the error raised when no sheet has that name. Two separate tests build
 * .xlsx parts by hand to check relationship lookup and rich shared strings, and check numberText's
 * formatting.
 */
#include "MasterdataTest.h"

#include "masterdata/Workbook.h"

namespace masterdata_testing {
namespace {

using masterdata::readWorksheet;
using masterdata::WorkbookError;

// Each test gets its own QTemporaryDir, which is deleted along with the fixture, so every file
// name is used by one test only.
class WorkbookFormatTest : public ::testing::TestWithParam<Format> {
protected:
    QString path(const QString& stem) const {
        // The extension follows the parameter, so the same stem names an .xls or an .xlsx file.
        return folder.filePath(stem + (GetParam() == Format::Xls ? QStringLiteral(".xls") : QStringLiteral(".xlsx")));
    }
    QTemporaryDir folder;
};

// Quotes, SQL-like text, embedded newlines and surrounding spaces must come back unchanged, and
// numbers must come back as plain digits rather than in exponent form.
TEST_P(WorkbookFormatTest, ReadsTextsNumbersAndEmptyCellsAsTheSheetShowsThem) {
    const QString file = path(QStringLiteral("cells"));
    writeWorkbook(GetParam(), file,
                  {QStringLiteral("Sheet1"),
                   {{QStringLiteral("商家名称"), QStringLiteral("联系电话"), QStringLiteral("备注")},
                    {QStringLiteral("O'Brien \"五金\""), 13812345678.0, QVariant()},
                    {QStringLiteral("'); delete from 商家; --"), 12.5, QStringLiteral("第一行\n第二行")},
                    {QVariant(), -3.0, QStringLiteral("  两边有空格  ")}}});

    // An empty sheet name selects a sheet without naming it; with only one sheet in the file, that
    // is Sheet1.
    const masterdata::Worksheet sheet = readWorksheet(file, QString());

    EXPECT_EQ(sheet.name, QStringLiteral("Sheet1"));
    ASSERT_EQ(sheet.rows.size(), 4u);
    EXPECT_EQ(sheet.rows[0], (QStringList{"商家名称", "联系电话", "备注"}));
    EXPECT_EQ(sheet.rows[1].mid(0, 2), (QStringList{"O'Brien \"五金\"", "13812345678"}));
    // value() also returns a null string for an index past the end, so this passes whether a
    // trailing empty cell is kept or dropped.
    EXPECT_TRUE(sheet.rows[1].value(2).isNull());
    EXPECT_EQ(sheet.rows[2], (QStringList{"'); delete from 商家; --", "12.5", "第一行\n第二行"}));
    // Indexing with [0] requires a leading empty cell to stay in the row as a null entry, not be
    // skipped.
    EXPECT_TRUE(sheet.rows[3][0].isNull());
    EXPECT_EQ(sheet.rows[3].mid(1), (QStringList{"-3", "  两边有空格  "}));
}

TEST_P(WorkbookFormatTest, FindsTheSheetIgnoringLetterCaseAndListsTheSheetsOtherwise) {
    const QString file = path(QStringLiteral("named"));
    writeWorkbook(GetParam(), file, {QStringLiteral("Sheet1"), {{QStringLiteral("商家名称")}}});

    // "SHEET1" matches "Sheet1", and the sheet's own spelling is returned.
    EXPECT_EQ(readWorksheet(file, QStringLiteral("SHEET1")).name, QStringLiteral("Sheet1"));
    EXPECT_EQ(readWorksheet(file, QString()).name, QStringLiteral("Sheet1"));
    try {
        readWorksheet(file, QStringLiteral("客户"));
        // This line runs only if readWorksheet returned instead of throwing.
        ADD_FAILURE() << "a missing sheet was read";
    } catch (const WorkbookError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("EXCEL文件中没有名为“客户”的工作表！\n该文件中的工作表有：“Sheet1”"));
    }
}

// formatName gives each instance a readable name in the test output.
INSTANTIATE_TEST_SUITE_P(BothFormats, WorkbookFormatTest, ::testing::Values(Format::Xls, Format::Xlsx), formatName);

TEST(XlsxWorkbookTest, ReadsInlineStringsRichTextAndSheetsWhereverTheirRelationshipsPoint) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("written-elsewhere.xlsx"));
    QMap<QString, QByteArray> parts = xlsxParts(
        {{QStringLiteral("封面"), {{QStringLiteral("不是这张")}}}, {QStringLiteral("商家"), {}}}, Strings::Inline);
    // The second sheet lives in a part of another name, named by an absolute target; its cells carry no
    // references, one string has formatted runs with a phonetic guide, and one is a shared string.
    parts.remove(QStringLiteral("xl/worksheets/sheet2.xml"));
    parts[QStringLiteral("xl/_rels/workbook.xml.rels")].replace("Target=\"worksheets/sheet2.xml\"",
                                                                "Target=\"/xl/worksheets/merchants.xml\"");
    // The one shared string has two runs and a phonetic guide; only the runs' text should be read.
    parts[QStringLiteral("xl/sharedStrings.xml")] =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><r><t>李记</t></r><r><rPr><b/></rPr><t>便利店</t></r><rPh sb=\"0\" eb=\"2\"><t>lǐjì</t></rPh></si></sst>";
    parts.insert(
        QStringLiteral("xl/worksheets/merchants.xml"),
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row><c t=\"inlineStr\"><is><t>商家名称</t></is></c><c t=\"inlineStr\"><is><t>联系电话</t></is></c></row>"
        "<row><c t=\"s\"><v>0</v></c><c><v>5.7e1</v></c></row>"
        "<row><c r=\"B3\" t=\"str\"><v>公式结果</v></c></row>"
        "</sheetData></worksheet>");
    writeZip(file, parts);

    const masterdata::Worksheet sheet = readWorksheet(file, QStringLiteral("商家"));

    ASSERT_EQ(sheet.rows.size(), 3u);
    EXPECT_EQ(sheet.rows[0], (QStringList{"商家名称", "联系电话"}));
    // The two runs join into one string and the guide's text is left out; the untyped number 5.7e1
    // reads as "57".
    EXPECT_EQ(sheet.rows[1], (QStringList{"李记便利店", "57"}));
    // The B3 reference puts the formula result in the second column and leaves the first as a null
    // string.
    EXPECT_TRUE(sheet.rows[2][0].isNull());
    EXPECT_EQ(sheet.rows[2][1], QStringLiteral("公式结果"));
}

TEST(NumberTextTest, ShowsNumbersAsASpreadsheetDoesInATextColumn) {
    // 1e20 keeps its exponent form, while 13812345678 is written out in full.
    const std::pair<double, const char*> cases[] = {
        {13812345678.0, "13812345678"}, {12.5, "12.5"}, {-3.0, "-3"}, {0.1, "0.1"}, {1e20, "1e+20"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(masterdata::numberText(value), QString::fromLatin1(expected)) << value;
}

} // namespace
} // namespace masterdata_testing
