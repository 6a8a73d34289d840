/*
 * Checks that writeTable produces files in every export format that read back cell for cell. It
 * also checks that spreadsheets carry number formats, bold rows, column widths, sheet names and
 * every character, that formula-like text is marked or quoted, that RTF shows control characters,
 * and that a cancelled export leaves nothing behind. Each test builds an ExportTable whose
 * forEachBatch streams its rows through inBatches, writes it into a QTemporaryDir, then parses the
 * file with a testing_support reader. The parameterised suites run the same checks over FormatCase
 * or SheetCase entries, whose flags and readers choose what each format should give back.
 */
#include "output/TableExport.h"
#include "ExportFileReaders.h"
#include "masterdata/Workbook.h"
#include "store/Money.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

using output::ExportFormat;
using store::Money;

namespace {

// Texts that trip up each format: separators, quotes, markup, RTF control characters, a line break.
output::ExportTable sampleTable() {
    output::ExportTable table;
    table.name = QStringLiteral("应收款");
    table.titles = QStringList{"日期", "商家", "金额", "说明"};
    const QList<QVariantList> rows{
        {"2026-03-04", "张三, \"老王\"", QVariant::fromValue(Money::fromUnits(255000)), "<b>&备注</b>"},
        {"2026-03-05", "O'Brien {x} \\y", QVariant::fromValue(Money::fromUnits(-1)), QVariant()},
        {"2026-03-06", "第二行\n换行", qlonglong(42), "完"},
    };
    // Counts only the three data rows; the titles and the closing row are not part of rowCount.
    table.rowCount = rows.size();
    // The lambda captures rows by value, so the visitor still has them after sampleTable returns
    // and each write call can replay them.
    table.forEachBatch = output::inBatches([rows](const output::RowVisitor& visit) {
        for (const QVariantList& row : rows)
            visit(row);
    });
    // The closing row mixes text, a count and an amount. Its 255041 units read back as 25.5041, at
    // ten thousand units per yuan.
    table.closingRow = {"合计条数", qlonglong(3), "合计金额", QVariant::fromValue(Money::fromUnits(255041))};
    return table;
}

// This is the text a spreadsheet reader gives back. 255000 units become 25.5 and -1 unit becomes
// -0.0001. The null QVariant in the second data row leaves that row with three texts rather than
// four.
const QList<QStringList> expectedText{
    {"日期", "商家", "金额", "说明"},
    {"2026-03-04", "张三, \"老王\"", "25.5", "<b>&备注</b>"},
    {"2026-03-05", "O'Brien {x} \\y", "-0.0001"},
    {"2026-03-06", "第二行\n换行", "42", "完"},
    {"合计条数", "3", "合计金额", "25.5041"},
};

// One export format with the reader that parses its file and the two ways its read-back text may
// differ from expectedText.
struct FormatCase {
    const char* name;
    ExportFormat format;
    std::function<testing_support::Cells(const QString&)> read;
    bool numbersAreNumbers; // spreadsheets keep amounts as number cells
    // When false, the reader sees the line break in the third data row as a single space.
    bool keepsLineBreaks;
};

class TableExportTest : public testing::TestWithParam<FormatCase> {};

TEST_P(TableExportTest, WrittenFileReadsBackCellForCell) {
    QTemporaryDir folder;
    // No extension is given: the last check expects the folder to hold exactly this name, so the
    // writer must not append one or leave a sibling file.
    const QString fileName = folder.filePath(QStringLiteral("导出"));
    output::writeTable(sampleTable(), GetParam().format, fileName);

    const testing_support::Cells cells = GetParam().read(fileName);
    // Copied so the per-format adjustments below never touch the shared expectedText used by the
    // other cases.
    QList<QStringList> expected = expectedText;
    // Text formats write amounts as people read them; spreadsheets hold the number.
    if (!GetParam().numbersAreNumbers)
        expected[1][2] = QStringLiteral("25.50");
    if (!GetParam().keepsLineBreaks)
        expected[3][1] = QStringLiteral("第二行 换行");
    EXPECT_EQ(testing_support::asText(cells), expected);
    // The size check keeps the indexes below in range when the row comparison above has already
    // failed.
    if (GetParam().numbersAreNumbers && cells.size() == expected.size()) {
        // The amount, the qlonglong 42 in the third data row and the closing count 3 must all come
        // back as number cells.
        EXPECT_EQ(cells[1][2].typeId(), QMetaType::Double);
        EXPECT_EQ(cells[3][2].typeId(), QMetaType::Double);
        EXPECT_EQ(cells[4][1].typeId(), QMetaType::Double);
        EXPECT_EQ(cells[1][0].typeId(), QMetaType::QDate) << "ISO dates are date cells";
        EXPECT_EQ(cells[1][1].typeId(), QMetaType::QString);
    }
    // Any temporary file used while writing must be gone, and the written file must keep the given
    // name.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"导出"}) << "temporary files left behind";
}

// Tab-separated text and CSV share one delimited reader. The last lambda names each instantiation
// after FormatCase::name.
INSTANTIATE_TEST_SUITE_P(
    Formats, TableExportTest,
    testing::Values(FormatCase{"text", ExportFormat::Text,
                               [](const QString& f) { return testing_support::readDelimited(f, u'\t'); }, false, false},
                    FormatCase{"csv", ExportFormat::Csv,
                               [](const QString& f) { return testing_support::readDelimited(f, u','); }, false, true},
                    FormatCase{"html", ExportFormat::Html, testing_support::readHtml, false, false},
                    FormatCase{"rtf", ExportFormat::Rtf, testing_support::readRtf, false, true},
                    FormatCase{"xls", ExportFormat::Xls, testing_support::readXls, true, true},
                    FormatCase{"xlsx", ExportFormat::Xlsx, testing_support::readXlsx, true, true}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// Writes 8000 rows of about 485 characters each, so the .xls file grows large enough to stress its
// container structures.
TEST(XlsExportTest, LargeSheetSpansManyRecordsAndSectors) {
    // Enough text to continue the shared string table over many records and to need more allocation-table
    // sectors than the file header can list.
    output::ExportTable table;
    table.name = QStringLiteral("大表");
    table.titles = QStringList{"编号", "说明"};
    // constexpr lets the capture-less lambda below use rows as its loop bound.
    constexpr int rows = 8000;
    table.rowCount = rows;
    table.forEachBatch = output::inBatches([](const output::RowVisitor& visit) {
        for (int i = 0; i < rows; ++i)
            visit({qlonglong(i), QStringLiteral("第%1笔").arg(i) + QString(480, QChar(u'字'))});
    });
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("大表.xls"));
    output::writeTable(table, ExportFormat::Xls, fileName);

    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first 512 bytes are the compound file header. The field read at that offset must be
    // nonzero, meaning at least one extra allocation-table list sector was written.
    const QByteArray header = file.read(512);
    EXPECT_GT(qFromLittleEndian<quint32>(header.constData() + 0x48), 0u) << "no extra allocation-table list sector";

    const testing_support::Cells cells = testing_support::readXls(fileName);
    // The titles add one row; this table has no closing row.
    ASSERT_EQ(cells.size(), rows + 1);
    // Samples the first rows, a row deep in the middle and the last row, rather than comparing all
    // 8000.
    for (int i : {0, 1, 4095, rows - 1}) {
        // Integer ids come back from .xls as doubles, so the comparison is against double(i).
        EXPECT_EQ(cells[i + 1][0].toDouble(), double(i));
        EXPECT_EQ(cells[i + 1][1].toString(), QStringLiteral("第%1笔").arg(i) + QString(480, QChar(u'字')));
    }
}

struct SheetCase {
    const char* name;
    ExportFormat format;
    std::function<testing_support::SheetLayout(const QString&)> read;
};

const SheetCase sheetCases[] = {{"xls", ExportFormat::Xls, testing_support::readXlsLayout},
                                {"xlsx", ExportFormat::Xlsx, testing_support::readXlsxLayout}};

auto sheetCaseName = [](const testing::TestParamInfo<SheetCase>& info) { return std::string(info.param.name); };

class SpreadsheetTest : public testing::TestWithParam<SheetCase> {
protected:
    // Writes the table with the format's own extension into the fixture's folder and parses it
    // back. A second call in one test overwrites the same file.
    testing_support::SheetLayout written(const output::ExportTable& table) {
        const QString fileName = folder.filePath(QStringLiteral("导出.") + output::extensionOf(GetParam().format));
        output::writeTable(table, GetParam().format, fileName);
        return GetParam().read(fileName);
    }
    QTemporaryDir folder;
};

// Builds a table named 应收款 from fixed rows; the rows are captured by value, and closing defaults
// to no closing row.
output::ExportTable tableOf(const QStringList& titles, const QList<QVariantList>& rows,
                            const QVariantList& closing = {}) {
    output::ExportTable table;
    table.name = QStringLiteral("应收款");
    table.titles = titles;
    table.rowCount = rows.size();
    table.forEachBatch = output::inBatches([rows](const output::RowVisitor& visit) {
        for (const QVariantList& row : rows)
            visit(row);
    });
    table.closingRow = closing;
    return table;
}

// Amounts show two to four decimals as they need while the cell holds the exact value; ISO dates are dates;
// the titles and the closing row are bold, the rows are not.
TEST_P(SpreadsheetTest, CellsCarryTheirFormatsAndTheClosingRowIsBold) {
    const testing_support::SheetLayout sheet = written(sampleTable());
    using testing_support::CellFormat;
    // A plain text cell: not bold and carrying no number format.
    const CellFormat text{false, {}};
    const QString date = QStringLiteral("yyyy\\-mm\\-dd");
    // Five rows: the titles, three data rows and the closing row.
    ASSERT_EQ(sheet.formats.size(), 5);
    EXPECT_EQ(sheet.formats[0], QList<CellFormat>(4, CellFormat{true, {}}));
    // 25.5 needs no more than two decimals, so it gets 0.00. The ISO date text becomes a date cell
    // with an escaped-hyphen format.
    EXPECT_EQ(sheet.formats[1], (QList<CellFormat>{{false, date}, text, {false, "0.00"}, text}));
    // -0.0001 needs four decimals, so it gets 0.0000. Only three cells are compared because this
    // row's fourth value is null.
    EXPECT_EQ(sheet.formats[2].mid(0, 3), (QList<CellFormat>{{false, date}, text, {false, "0.0000"}}));
    // The qlonglong 42 is a plain number and gets no number format.
    EXPECT_EQ(sheet.formats[3].mid(0, 3), (QList<CellFormat>{{false, date}, text, {false, {}}}));
    // Every closing cell is bold, and its amount 25.5041 keeps four decimals.
    EXPECT_EQ(sheet.formats[4], (QList<CellFormat>{{true, {}}, {true, {}}, {true, {}}, {true, "0.0000"}}));
    // The displayed decimals do not round the stored value: the cells hold 25.5 and 25.5041
    // exactly.
    EXPECT_EQ(sheet.cells[1][2].toDouble(), 25.5);
    EXPECT_EQ(sheet.cells[4][3].toDouble(), 25.5041);
    EXPECT_EQ(sheet.cells[2][0].toDate(), QDate(2026, 3, 5));
}

// Columns are as wide as their titles, the closing row and the first thousand rows need (Chinese characters
// count twice); a long text does not make a column wider than 60 characters.
TEST_P(SpreadsheetTest, ColumnWidthsFitTitlesClosingRowAndFirstRows) {
    QList<QVariantList> rows;
    for (int i = 0; i < 1000; ++i)
        rows << QVariantList{qlonglong(i), QStringLiteral("短"), QVariant::fromValue(Money::fromUnits(10000)),
                             QStringLiteral("x")};
    // Row index 500 becomes sheet row 501. Its nine wide characters count as 18.
    rows[500][1] = QStringLiteral("中等长度的商家名称"); // 9 wide characters
    // This 1001st data row has 200-character texts, but it lies beyond the first thousand rows, so
    // it must not widen any column.
    rows << QVariantList{qlonglong(1000), QString(200, u'晚'), QVariant(), QString(200, u'晚')};
    const QVariantList closing{QStringLiteral("合计"), QVariant(),
                               QVariant::fromValue(Money::fromUnits(12345678901200)), QString(300, u'长')};
    // The expected widths below equal the widest counted text plus two. 序号 counts 4, giving 6; the
    // 18 from row 501 gives 20; 1234567890.12 has 13 characters, giving 15.
    const testing_support::SheetLayout sheet = written(tableOf({"序号", "商家", "金额", "说明"}, rows, closing));

    ASSERT_EQ(sheet.columnWidths.size(), 4);
    EXPECT_NEAR(sheet.columnWidths[0], 6, 0.01) << "the title 序号 and the numbers";
    EXPECT_NEAR(sheet.columnWidths[1], 20, 0.01) << "row 501, not row 1001";
    EXPECT_NEAR(sheet.columnWidths[2], 15, 0.01) << "the total 1234567890.12";
    EXPECT_NEAR(sheet.columnWidths[3], 60, 0.01) << "capped";
    // 1003 rows: the titles, 1001 data rows and the closing row.
    EXPECT_EQ(sheet.cells.size(), 1003);
}

struct SheetNameCase {
    const char* given;
    const char* written;
};

TEST_P(SpreadsheetTest, SheetNamesAreOnesSpreadsheetProgramsAccept) {
    const SheetNameCase cases[] = {
        {"应收款[2026年1月]", "应收款2026年1月"},
        {"a:b*c?d/e\\f", "abcdef"},
        {"'引号'", "引号"},
        {"[]", "Sheet1"},
        {"", "Sheet1"},
        {"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三",
         "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一"},
    };
    for (const SheetNameCase& c : cases) {
        // A fresh one-cell table per case; only its name differs, and each write replaces the
        // previous file.
        output::ExportTable table = tableOf({"商家"}, {{QStringLiteral("甲")}});
        table.name = QString::fromUtf8(c.given);
        EXPECT_EQ(written(table).sheetName, QString::fromUtf8(c.written)) << c.given;
    }
}

// Characters XML forbids, a NUL, a text that looks like an escape, a character beyond the basic plane and line
// ends come back as written; text beyond a cell's 32,767 characters is cut visibly, never garbled.
TEST_P(SpreadsheetTest, EveryCharacterComesBackOrIsCutVisibly) {
    // Exactly 32767 characters fits a cell and must come back whole.
    const QString full(32767, u'满');
    // 32769 characters are cut to 32766 plus an ellipsis, so the cell holds 32767.
    const QString longer = QString(32768, u'长') + QStringLiteral("尾");
    // 32765 letters plus two surrogate pairs make 32769 units. A cut at 32766 would split the
    // first pair, so the whole pair is dropped: 32765 letters plus the ellipsis, 32766 in all.
    QString pairAtCut = QString(32765, u'a') + QStringLiteral("𠮷𠮷");
    // The cases are a NUL, noncharacter and control characters, a text shaped like an xlsx escape,
    // a character beyond the basic plane, line ends with a tab, and surrounding spaces.
    const QStringList texts{QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"),
                            QStringLiteral("x") + QChar(char16_t(0xFFFF)) + QChar(char16_t(0x01)) +
                                QChar(char16_t(0x1B)),
                            QStringLiteral("_x0041_ 与 _x"),
                            QStringLiteral("𠮷野家"),
                            QStringLiteral("一行\r\n二行\t制表"),
                            QStringLiteral(" 前后空格 "),
                            full,
                            longer,
                            pairAtCut};
    QList<QVariantList> rows;
    for (const QString& text : texts)
        rows << QVariantList{text};
    const testing_support::SheetLayout sheet = written(tableOf({"说明"}, rows));

    QStringList expected = texts;
    expected[7] = QString(32766, u'长') + QStringLiteral("…");
    expected[8] = QString(32765, u'a') + QStringLiteral("…");
    ASSERT_EQ(sheet.cells.size(), texts.size() + 1);
    for (int i = 0; i < texts.size(); ++i) {
        const QString back = sheet.cells[i + 1].value(0).toString();
        // Sizes are compared first so a length mismatch reports a short message. The content check
        // below prints only 40 characters instead of 32 thousand.
        EXPECT_EQ(back.size(), expected[i].size()) << i;
        EXPECT_TRUE(back == expected[i]) << i << ": " << back.left(40).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SpreadsheetTest, testing::ValuesIn(sheetCases), sheetCaseName);

// The program's own workbook import reads what the export wrote, escapes and all.
TEST(XlsxRoundTripTest, ImportReadsBackEscapedCharacters) {
    // The texts are a NUL, a literal escape-shaped text, and a lone CR, a lone LF and U+FFFF.
    const QStringList texts{QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), QStringLiteral("_x0041_"),
                            QStringLiteral("回车\r换行\n") + QChar(char16_t(0xFFFF))};
    QList<QVariantList> rows;
    for (const QString& text : texts)
        rows << QVariantList{text};
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("商家.xlsx"));
    output::writeTable(tableOf({"商家名称"}, rows), ExportFormat::Xlsx, fileName);
    // The sheet is read by the name tableOf gave the table.
    const masterdata::Worksheet sheet = masterdata::readWorksheet(fileName, QStringLiteral("应收款"));
    // Four rows: the title plus the three texts.
    ASSERT_EQ(sheet.rows.size(), std::size_t(4));
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(sheet.rows[std::size_t(i) + 1].value(0), texts[i]) << i;
}

// One cell's expectations: its exact text in CSV and text files, and whether HTML and the
// spreadsheets mark it as text.
struct InjectionCase {
    const char* name;
    QVariant cell;
    const char* delimited; // as CSV and text files hold it
    bool markedAsText;     // in HTML, .xls and .xlsx
};

// Spreadsheet programs take a text starting with = + - @, a tab or a carriage return for a formula when they
// open a file without cell types. Numbers stay numbers.
TEST(FormulaInjectionTest, TextThatReadsAsAFormulaIsMarkedOrQuoted) {
    const InjectionCase cases[] = {
        {"formula", QStringLiteral("=1+1"), "'=1+1", true},
        {"hyperlink", QStringLiteral("=HYPERLINK(\"http://x\")"), "'=HYPERLINK(\"http://x\")", true},
        {"plus", QStringLiteral("+86 138"), "'+86 138", true},
        {"minus", QStringLiteral("-abc"), "'-abc", true},
        {"at", QStringLiteral("@SUM(A1)"), "'@SUM(A1)", true},
        {"tab", QStringLiteral("\t=1"), "'\t=1", true},
        {"return", QStringLiteral("\r=1"), "'\r=1", true},
        {"plain", QStringLiteral("a=1"), "a=1", false},
        {"negative_amount", QVariant::fromValue(Money::fromUnits(-12345)), "-1.2345", false},
        {"negative_count", qlonglong(-3), "-3", false},
    };
    QList<QVariantList> rows;
    for (const InjectionCase& c : cases)
        rows << QVariantList{c.cell};
    const output::ExportTable table = tableOf({"商家"}, rows);
    QTemporaryDir folder;
    // Every format is written into the same folder under its own extension, so the files do not
    // collide.
    auto fileFor = [&](ExportFormat format) {
        const QString fileName = folder.filePath(QStringLiteral("导出.") + output::extensionOf(format));
        output::writeTable(table, format, fileName);
        return fileName;
    };
    const auto csv = testing_support::readDelimited(fileFor(ExportFormat::Csv), u',');
    const auto text = testing_support::readDelimited(fileFor(ExportFormat::Text), u'\t');
    QFile htmlFile(fileFor(ExportFormat::Html));
    ASSERT_TRUE(htmlFile.open(QIODevice::ReadOnly));
    // Splitting on </tr> puts the title row in part 0 and data row i in part i + 1.
    const QStringList htmlRows = QString::fromUtf8(htmlFile.readAll()).split(QStringLiteral("</tr>"));
    const auto xls = testing_support::readXlsLayout(fileFor(ExportFormat::Xls));
    const auto xlsx = testing_support::readXlsxLayout(fileFor(ExportFormat::Xlsx));

    for (int i = 0; i < int(std::size(cases)); ++i) {
        const InjectionCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const QString delimited = QString::fromUtf8(c.delimited);
        // value() gives an empty result for a missing row or cell, so a short file fails the
        // comparison instead of indexing out of range.
        EXPECT_EQ(csv.value(i + 1).value(0).toString(), delimited);
        QString tabbed = delimited;
        // The text format turns tab and CR into spaces, after the leading quote has been added.
        EXPECT_EQ(text.value(i + 1).value(0).toString(), tabbed.replace(u'\t', u' ').replace(u'\r', u' '));
        // HTML carries two separate text markers on a marked row, and both must be present exactly
        // when the cell is marked.
        EXPECT_EQ(htmlRows.value(i + 1).contains(QStringLiteral("mso-number-format:'\\@'")), c.markedAsText);
        EXPECT_EQ(htmlRows.value(i + 1).contains(QStringLiteral("sdnum=\"2052;0;@\"")), c.markedAsText);
        for (const auto* sheet : {&xls, &xlsx}) {
            const QVariant back = sheet->cells.value(i + 1).value(0);
            // The Money and qlonglong cases must come back as number cells. Text cases stay text
            // and keep their content without a leading quote.
            const bool number = c.cell.typeId() != QMetaType::QString;
            EXPECT_EQ(back.typeId(), number ? QMetaType::Double : QMetaType::QString);
            if (!number) {
                EXPECT_EQ(back.toString(), c.cell.toString()) << "the text itself is unchanged";
            }
            // A text-marked cell has the @ number format.
            EXPECT_EQ(sheet->formats.value(i + 1).value(0).numberFormat == u"@", c.markedAsText);
        }
    }
}

// RTF keeps tabs, and a control character that RTF has no word for shows as its control picture.
TEST(RtfExportTest, TabsStayAndOtherControlCharactersShow) {
    // CR LF comes back as one line break, the tab stays, and 0x01, NUL and 0x7F come back as
    // control pictures.
    const QString cell = QStringLiteral("甲\t乙\r\n丙") + QChar(char16_t(0x01)) + QChar(u'\0') + QChar(char16_t(0x7F));
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("导出.rtf"));
    output::writeTable(tableOf({"说明"}, {{cell}}), ExportFormat::Rtf, fileName);
    EXPECT_EQ(testing_support::readRtf(fileName).value(1).value(0).toString(), QStringLiteral("甲\t乙\n丙␁␀␡"));
}

// Told to stop, an export leaves neither its file nor a temporary one, and a file already there keeps its
// content.
TEST(ExportProgressTest, CancelledExportLeavesNothingBehind) {
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Xls, ExportFormat::Xlsx}) {
        QList<QVariantList> rows;
        // 2000 rows give several progress reports at 512-row batches.
        for (int i = 0; i < 2000; ++i)
            rows << QVariantList{qlonglong(i), QStringLiteral("行%1").arg(i)};
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("导出.") + output::extensionOf(format));
        // A file with the target name already exists, so the test can check that a cancelled
        // export leaves it untouched.
        QFile existing(fileName);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("old");
        existing.close();

        QList<qint64> told;
        // The callback returns false once 1024 rows are reported, so writeTable throws
        // ExportCancelled after the second batch.
        EXPECT_THROW(output::writeTable(tableOf({"序号", "说明"}, rows), format, fileName,
                                        [&](qint64 written) {
                                            told << written;
                                            return written < 1024;
                                        }),
                     output::ExportCancelled);
        EXPECT_EQ(told, (QList<qint64>{512, 1024})) << "told after each batch of rows";
        // Only the pre-existing file remains: no partial output and no temporary file.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QFileInfo(fileName).fileName()});
        ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
        EXPECT_EQ(existing.readAll(), QByteArray("old"));
        existing.close();

        told.clear();
        // The same export runs to the end when the callback always returns true.
        output::writeTable(tableOf({"序号", "说明"}, rows), format, fileName, [&](qint64 written) {
            told << written;
            return true;
        });
        // 2000 is not a multiple of 512, so the final report of the full count comes after the
        // last partial batch.
        EXPECT_EQ(told.last(), 2000) << "the finished count comes last";
    }
}

} // namespace
