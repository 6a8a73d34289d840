#include "output/TableExport.h"
#include "ExportFileReaders.h"
#include "store/Money.h"

#include <QDir>
#include <QFile>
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
    table.rowCount = rows.size();
    table.forEachRow = [rows](const output::RowVisitor& visit) {
        for (const QVariantList& row : rows)
            visit(row);
    };
    table.closingRow = {"合计条数", qlonglong(3), "合计金额", QVariant::fromValue(Money::fromUnits(255041))};
    return table;
}

const QList<QStringList> expectedText{
    {"日期", "商家", "金额", "说明"},
    {"2026-03-04", "张三, \"老王\"", "25.5", "<b>&备注</b>"},
    {"2026-03-05", "O'Brien {x} \\y", "-0.0001"},
    {"2026-03-06", "第二行\n换行", "42", "完"},
    {"合计条数", "3", "合计金额", "25.5041"},
};

struct FormatCase {
    const char* name;
    ExportFormat format;
    std::function<testing_support::Cells(const QString&)> read;
    bool numbersAreNumbers; // spreadsheets keep amounts as number cells
    bool keepsLineBreaks;
};

class TableExportTest : public testing::TestWithParam<FormatCase> {};

TEST_P(TableExportTest, WrittenFileReadsBackCellForCell) {
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("导出"));
    output::writeTable(sampleTable(), GetParam().format, fileName);

    const testing_support::Cells cells = GetParam().read(fileName);
    QList<QStringList> expected = expectedText;
    if (!GetParam().keepsLineBreaks)
        expected[3][1] = QStringLiteral("第二行 换行");
    EXPECT_EQ(testing_support::asText(cells), expected);
    if (GetParam().numbersAreNumbers && cells.size() == expected.size()) {
        EXPECT_EQ(cells[1][2].typeId(), QMetaType::Double);
        EXPECT_EQ(cells[3][2].typeId(), QMetaType::Double);
        EXPECT_EQ(cells[4][1].typeId(), QMetaType::Double);
        EXPECT_EQ(cells[1][0].typeId(), QMetaType::QString);
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"导出"}) << "temporary files left behind";
}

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

TEST(XlsExportTest, LargeSheetSpansManyRecordsAndSectors) {
    // Enough text to continue the shared string table over many records and to need more allocation-table
    // sectors than the file header can list.
    output::ExportTable table;
    table.name = QStringLiteral("大表");
    table.titles = QStringList{"编号", "说明"};
    constexpr int rows = 8000;
    table.rowCount = rows;
    table.forEachRow = [](const output::RowVisitor& visit) {
        for (int i = 0; i < rows; ++i)
            visit({qlonglong(i), QStringLiteral("第%1笔").arg(i) + QString(480, QChar(u'字'))});
    };
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("大表.xls"));
    output::writeTable(table, ExportFormat::Xls, fileName);

    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(512);
    EXPECT_GT(qFromLittleEndian<quint32>(header.constData() + 0x48), 0u) << "no extra allocation-table list sector";

    const testing_support::Cells cells = testing_support::readXls(fileName);
    ASSERT_EQ(cells.size(), rows + 1);
    for (int i : {0, 1, 4095, rows - 1}) {
        EXPECT_EQ(cells[i + 1][0].toDouble(), double(i));
        EXPECT_EQ(cells[i + 1][1].toString(), QStringLiteral("第%1笔").arg(i) + QString(480, QChar(u'字')));
    }
}

} // namespace
