/*
 * Checks that crafted workbooks, bad cell references and a failing reader program each end in a
 * WorkbookError that names the cause, and that the merchant table is left unchanged. Damaged files
 * come from the damaged_workbooks generators. Reader failures come from small shell scripts
 * installed through ReaderProgram, which puts the built reader back when it goes out of scope. The
 * last tests drive importMerchants with a progress callback, and the import window with a timer.
 * They show that cancelling while reading or while writing throws ImportCancelled and leaves no
 * merchant behind.
 */
#include "DamagedWorkbooks.h"
#include "MasterdataTest.h"

#include "masterdata/MerchantImport.h"
#include "masterdata/Tdaoru.h"
#include "masterdata/WorkbookProcess.h"

#include <QFile>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

namespace masterdata_testing {
namespace {

using masterdata::ImportCancelled;
using masterdata::importMerchants;
using masterdata::WorkbookError;

// Returns `path` so the call can sit in a return expression. Permissions are applied after
// closing, and only when some are given, so the default leaves the file as QFile created it.
QString writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions = {}) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (permissions)
        file.setPermissions(permissions);
    return path;
}

// Puts another reader program in place for one test.
class ReaderProgram {
public:
    // Every import after this runs `path` as its reader.
    explicit ReaderProgram(const QString& path) { masterdata::setWorkbookReaderProgram(path); }
    // Restores the reader built with the tests, so a test that throws still leaves the next test
    // on the real reader.
    ~ReaderProgram() { masterdata::setWorkbookReaderProgram(QString::fromUtf8(WORKBOOK_READER)); }
};

// Writes an owner-executable shell script named fake_reader that runs `script`. A second call in
// the same folder overwrites the same file.
QString fakeReader(const QString& folder, const QByteArray& script) {
    return writeFile(folder + QStringLiteral("/fake_reader"), "#!/bin/sh\n" + script + "\n",
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// What a damaged workbook must lead to: refused with a message that names the file and the reason.
struct DamagedCase {
    const char* name;
    // Builds the damaged file inside the test's temporary folder and returns its path.
    std::function<QString(const QString& folder)> makeFile;
    // Every one of these must appear in the refusal message.
    QStringList messageParts;
};

const DamagedCase damagedCases[] = {
    // The claimed 117 million rows have the reader library ask for gigabytes, which the reader program's
    // memory limit refuses at once.
    {"XlsClaimingMillionsOfRows",
     [](const QString& folder) {
         return writeFile(folder + QStringLiteral("/商家档案.xls"),
                          damaged_workbooks::xlsWithForgedRowCount(damaged_workbooks::ForgedByte::Highest));
     },
     {"已损坏", "商家档案.xls", "所需内存超出上限"}},
    {"XlsClaimingMoreRowsThanTheFormatHas",
     [](const QString& folder) {
         // Here the forged count is smaller, so the refusal cites it against the 65536-row limit
         // instead of reporting memory.
         return writeFile(folder + QStringLiteral("/商家档案.xls"),
                          damaged_workbooks::xlsWithForgedRowCount(damaged_workbooks::ForgedByte::Third));
     },
     {"已损坏", "商家档案.xls", "458756 行", "超出上限 65536 行"}},
    {"ArchiveOfBlankSpace",
     [](const QString& folder) {
         const QString file = folder + QStringLiteral("/blank.xlsx");
         // 40 MiB of spaces is more than the 32 MB unpacked limit that the message reports for the
         // sheet part.
         damaged_workbooks::writeBlankSpaceXlsx(file, 40ll * 1024 * 1024);
         return file;
     },
     {"已损坏", "blank.xlsx", "xl/worksheets/sheet1.xml 解压后超过 32 MB"}},
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const DamagedCase& input, std::ostream* out) {
    *out << input.name;
}

class DamagedWorkbookTest : public MasterdataTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedWorkbookTest, IsRefusedAsDamagedAndImportsNothing) {
    expectImportRefused(GetParam().makeFile(folder.path()), QString(), GetParam().messageParts);
}

// Test names come from each case's name field, so every name must be unique and a valid
// identifier.
INSTANTIATE_TEST_SUITE_P(Workbooks, DamagedWorkbookTest, ::testing::ValuesIn(damagedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MasterdataTest, CellsFarToTheRightCostOneCellEachAndTheMerchantsStillImport) {
    const QString file = path(QStringLiteral("wide.xlsx"));
    // Each of the 1999 merchant rows carries a third cell at XFD, the last column, yet the file
    // stays under 40 KB.
    damaged_workbooks::writeWideXlsx(file, 2000);
    EXPECT_LT(QFile(file).size(), 40 * 1024);

    const masterdata::Worksheet sheet = masterdata::readWorksheet(file, QString());
    ASSERT_EQ(sheet.rows.size(), 2000u);
    // The row reports a width of 16384 columns but stores only its three real cells, so the 16381
    // empty columns between B and XFD cost nothing.
    EXPECT_EQ(sheet.rows[5].size(), 16384);
    EXPECT_EQ(sheet.rows[5].cells().size(), 3u);
    EXPECT_EQ(sheet.rows[5].value(16383), QStringLiteral("1"));

    // The title row is not a merchant, so 1999 of the 2000 rows import, and the stored merchant
    // has no trace of the XFD value.
    EXPECT_EQ(importMerchants(file, QString()), 1999);
    EXPECT_EQ(merchants().first(), QStringLiteral("商家1|客户|<null>|<null>|<null>|<null>"));
}

TEST_F(MasterdataTest, AnXlsxSheetBeyondTheFormatsLimitsIsRefused) {
    const std::pair<const char*, QByteArray> cases[] = {
        // One column past XFD, and a reference of endless letters that must not overflow.
        {"column", "<row><c r=\"XFE1\"><v>1</v></c></row>"},
        {"letters", "<row><c r=\"" + QByteArray(40, 'Z') + "1\"><v>1</v></c></row>"},
    };
    // The same file name is rewritten on each pass; writeZip removes the old file first.
    for (const auto& [name, row] : cases) {
        auto parts = xlsxParts({{QStringLiteral("sheet1"), merchantSheet({{"甲", "客户"}})}});
        // The bad row goes after the valid merchant row, so the only fault in the file is its cell
        // reference.
        parts["xl/worksheets/sheet1.xml"].replace("</sheetData>", row + "</sheetData>");
        const QString file = path(QStringLiteral("limits.xlsx"));
        writeZip(file, parts);
        try {
            masterdata::readWorksheet(file, QString());
            // Reached only if readWorksheet returned without throwing.
            ADD_FAILURE() << name << " was read";
        } catch (const WorkbookError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("单元格位置无效"))) << error.message().toStdString();
        }
    }
}

// The reader program failing in each way a damaged file can make it fail.
struct ReaderFailure {
    const char* name;
    QByteArray script; // empty: no reader program at all
    QString messagePart;
};

class ReaderFailureTest : public MasterdataTest, public ::testing::WithParamInterface<ReaderFailure> {};

TEST_P(ReaderFailureTest, IsReportedAsAClearMessageAndImportsNothing) {
    const QString workbook = path(QStringLiteral("商家.xlsx"));
    writeWorkbook(Format::Xlsx, workbook, {QStringLiteral("sheet1"), merchantSheet({{"甲", "客户"}})});
    // An empty script makes the reader a file name that does not exist in the test folder, instead
    // of writing a script.
    const ReaderProgram reader(GetParam().script.isEmpty() ? path(QStringLiteral("没有这个程序"))
                                                           : fakeReader(folder.path(), GetParam().script));
    try {
        importMerchants(workbook, QString());
        ADD_FAILURE() << "imported";
    } catch (const WorkbookError& error) {
        EXPECT_TRUE(error.message().contains(GetParam().messagePart)) << error.message().toStdString();
    }
    // Whatever the failure, the table stays empty, since this test inserts no merchant beforehand.
    EXPECT_TRUE(merchants().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ReaderFailureTest,
    ::testing::Values(ReaderFailure{"Crashes", "kill -SEGV $$", QStringLiteral("已损坏，无法读取（读取程序异常退出）")},
                      ReaderFailure{"RunsAway", "exec sleep 60", QStringLiteral("已损坏，无法读取（读取超过")},
                      ReaderFailure{"WritesGarbage", "echo garbage", QStringLiteral("读取程序的结果不完整")},
                      ReaderFailure{"IsMissing", "", QStringLiteral("找不到读取EXCEL文件的程序")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MasterdataTest, AnImportCanBeCancelledWhileReadingAndWhileWritingAndLeavesNothing) {
    const QString workbook = path(QStringLiteral("商家.xlsx"));
    std::vector<QStringList> many;
    // 1000 merchants give the writing stage enough rows to be cancelled partway through.
    for (int i = 0; i < 1000; ++i)
        many.push_back({QStringLiteral("商家%1").arg(i), QStringLiteral("客户")});
    writeWorkbook(Format::Xlsx, workbook, {QStringLiteral("sheet1"), merchantSheet(many)});

    // While reading: a reader that would run for a minute is stopped at once.
    {
        // The reader sleeps a minute, so the progress callback has to be called repeatedly while
        // the import waits on it.
        const ReaderProgram reader(fakeReader(folder.path(), "exec sleep 60"));
        int calls = 0;
        // The callback returns true, true, then false. The third call cancels, and the count of 3
        // proves that no later call follows.
        EXPECT_THROW(importMerchants(workbook, QString(), [&](const QString&, qint64, qint64) { return ++calls < 3; }),
                     ImportCancelled);
        EXPECT_EQ(calls, 3);
    }
    // While writing: rows already written are taken back.
    QStringList stages;
    qint64 lastTotal = 0;
    // Cancelling once `done` reaches 512 stops midway through the 1000 rows. The empty table
    // afterwards shows that rows already written were taken back.
    EXPECT_THROW(importMerchants(workbook, QString(),
                                 [&](const QString& stage, qint64 done, qint64 total) {
                                     if (!stages.contains(stage))
                                         stages << stage;
                                     lastTotal = total;
                                     return done < 512;
                                 }),
                 ImportCancelled);
    // The last stage reported is the merchant-writing stage, and its total is all 1000 rows read.
    EXPECT_EQ(stages.last(), QStringLiteral("正在导入商家……"));
    EXPECT_EQ(lastTotal, 1000);
    EXPECT_TRUE(merchants().isEmpty());

    // Let through, every merchant arrives.
    EXPECT_EQ(importMerchants(workbook, QString(), [](const QString&, qint64, qint64) { return true; }), 1000);
}

TEST_F(MasterdataTest, TheImportWindowAnswersWhileTheWorkbookIsReadAndItsProgressWindowCancels) {
    masterdata::Tdaoru window;
    showActive(window);
    window.FormShow();
    const QString workbook = path(QStringLiteral("商家.xlsx"));
    writeWorkbook(Format::Xlsx, workbook, {QStringLiteral("sheet1"), merchantSheet({{"甲", "客户"}})});
    window.Edit2->setText(workbook);
    // The sleeping reader holds the import in its reading stage long enough for the timer to find
    // the progress window.
    const ReaderProgram reader(fakeReader(folder.path(), "exec sleep 60"));

    // The timer only fires if the window's events run during the import.
    bool cancelled = false;
    QTimer canceller;
    // Polls every 50 ms for the ImportProgress dialog. While it is visible, BitBtn1 must be
    // disabled and reject() must leave the window open. The timer stops after it cancels once.
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        if (auto* progress = window.findChild<QProgressDialog*>(QStringLiteral("ImportProgress"));
            progress && progress->isVisible()) {
            EXPECT_FALSE(window.BitBtn1->isEnabled());
            window.reject(); // closing is refused mid-import
            progress->cancel();
            cancelled = true;
            canceller.stop();
        }
    });
    canceller.start(50);
    // click() returns only when the import ends, so the timer can have fired only if the window
    // kept handling events meanwhile.
    window.BitBtn1->click();

    EXPECT_TRUE(cancelled);
    // After a cancel, a single message box says nothing was imported, the window stays open and
    // BitBtn1 is enabled again.
    EXPECT_EQ(dialogs->only().text, QStringLiteral("已取消导入，没有导入任何商家。"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.BitBtn1->isEnabled());
    EXPECT_TRUE(merchants().isEmpty());
}

} // namespace
} // namespace masterdata_testing
