/*
 * Tests importMerchants against well-formed and malformed workbooks. MerchantImportTest runs each
 * case on both .xls and .xlsx built by writeWorkbook. It checks that named rows land in the 商家
 * table with their cells unchanged whatever the column order, and that a row the database refuses
 * undoes the whole import. BadInputTest walks a table of files, each a single-merchant workbook
 * damaged one way or a raw byte file, and relies on expectImportRefused for the message and the
 * unchanged table. A last test imports the delivered template.
 */
#include "MasterdataTest.h"

#include "masterdata/MerchantImport.h"
#include "masterdata/MerchantTemplate.h"
#include "output/XlsWriter.h"
#include "store/DbError.h"
#include "store/TDM1.h"

#include <QFile>
#include <QSqlQuery>

namespace masterdata_testing {
namespace {

using masterdata::importMerchants;
using masterdata::WorkbookError;

class MerchantImportTest : public MasterdataTest, public ::testing::WithParamInterface<Format> {
protected:
    QString workbook(const Sheet& sheet) {
        // The extension follows the format and the name is fixed, so each call replaces the
        // previous workbook.
        const QString file = path(GetParam() == Format::Xls ? QStringLiteral("商家.xls") : QStringLiteral("商家.xlsx"));
        writeWorkbook(GetParam(), file, sheet);
        return file;
    }
};

TEST_P(MerchantImportTest, AddsEveryNamedRowWithItsCellsExactlyAsGivenInAnyColumnOrder) {
    // Columns shuffled, one extra column, ten rows of which two have no name.
    Rows rows{{QStringLiteral("备注"), QStringLiteral("编号"), QStringLiteral("商家名称"), QStringLiteral("地址"),
               QStringLiteral("类别"), QStringLiteral("联系电话"), QStringLiteral("联系人")}};
    QStringList expected;
    for (int i = 1; i <= 10; ++i) {
        const bool unnamed = i == 4 || i == 9;
        // Row 2's name carries quotes and SQL text, which must arrive character for character.
        const QString name =
            i == 2 ? QStringLiteral("O'Brien's \"五金\"') ; drop table 商家; --") : QStringLiteral("商家%1").arg(i);
        // Phones are number cells. 13800000000.0 + 3 must be stored as the text 13800000003, with
        // no decimal point or exponent.
        rows.push_back({QStringLiteral("备注%1").arg(i), double(i), unnamed ? QVariant() : QVariant(name),
                        i == 5 ? QVariant() : QVariant(QStringLiteral("地址%1").arg(i)), QStringLiteral("客户"),
                        13800000000.0 + i, QStringLiteral("联系人%1").arg(i)});
        // Rows 4 and 9 have no name and are skipped, leaving 8 expected merchants; row 5 has no
        // address cell, so its address is NULL.
        if (!unnamed)
            expected << QStringLiteral("%1|客户|联系人%2|%3|%4|备注%2")
                            .arg(name)
                            .arg(i)
                            .arg(13800000000 + i)
                            .arg(i == 5 ? QStringLiteral("<null>") : QStringLiteral("地址%1").arg(i));
    }
    const QString file = workbook({QStringLiteral("sheet1"), rows});

    EXPECT_EQ(importMerchants(file, QString()), 8);
    EXPECT_EQ(merchants(), expected);

    // The same workbook again adds every merchant a second time.
    EXPECT_EQ(importMerchants(file, QStringLiteral("Sheet1")), 8);
    EXPECT_EQ(merchants(), expected + expected);
}

TEST_P(MerchantImportTest, ARowTheDatabaseRefusesLeavesNothingImported) {
    SKIP_ON_SERVER();
    insertMerchant({QStringLiteral("老客户"), QStringLiteral("客户")});
    // The trigger aborts only the insert of 坏商家, the last row of the sheet.
    testing_support::execute("create trigger 拒绝 before insert on 商家 when new.商家名称='坏商家' "
                             "begin select raise(abort, '这个商家不能保存'); end");
    const QString file = workbook(
        {QStringLiteral("sheet1"), merchantSheet({{"好商家一", "客户"}, {"好商家二", "供应商"}, {"坏商家", "客户"}})});

    try {
        importMerchants(file, QString());
        ADD_FAILURE() << "the refused row was imported";
    } catch (const store::DbError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("这个商家不能保存"))) << error.message().toStdString();
    }
    // Only the merchant present beforehand remains, so the two good rows were taken back too.
    EXPECT_EQ(merchants(), QStringList{QStringLiteral("老客户|客户|<null>|<null>|<null>|<null>")});
}

INSTANTIATE_TEST_SUITE_P(BothFormats, MerchantImportTest, ::testing::Values(Format::Xls, Format::Xlsx), formatName);

// A workbook the import must refuse, with what the message has to say.
struct BadInput {
    const char* name;
    std::function<QString(const QString& folder)> makeFile; // returns the path to import
    const char* sheet;
    QStringList messageParts;
};

// Starts from a valid one-merchant workbook and lets `change` damage one part, so each case
// differs from a good file in one way.
QString xlsxWith(const QString& folder, const std::function<void(QMap<QString, QByteArray>&)>& change) {
    auto parts = xlsxParts({{QStringLiteral("sheet1"), merchantSheet({{"甲", "客户"}})}});
    change(parts);
    const QString file = folder + QStringLiteral("/bad.xlsx");
    writeZip(file, parts);
    return file;
}

// Writes raw bytes. The file name is read before the QFile closes on return.
QString fileWith(const QString& folder, const QString& name, const QByteArray& bytes) {
    QFile file(folder + u'/' + name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

const BadInput badInputs[] = {
    {"NoSuchFile",
     [](const QString& folder) { return folder + QStringLiteral("/没有.xls"); },
     "",
     {"找不到EXCEL文件", "没有.xls"}},
    {"TextFile",
     [](const QString& folder) { return fileWith(folder, "商家.xls", "商家名称,类别\n甲,客户\n"); },
     "",
     {"不是EXCEL工作簿", "商家.xls"}},
    {"ZipWithoutWorkbook",
     [](const QString& folder) { return xlsxWith(folder, [](auto& parts) { parts.remove("xl/workbook.xml"); }); },
     "",
     {"不是EXCEL工作簿"}},
    {"DamagedCompoundFile",
     [](const QString& folder) {
         // Eight fixed leading bytes followed by 4096 zeros give a file that the import reports as
         // damaged rather than as not a workbook.
         QByteArray bytes = QByteArray::fromHex("d0cf11e0a1b11ae1");
         bytes.append(QByteArray(4096, '\0'));
         return fileWith(folder, "broken.xls", bytes);
     },
     "",
     {"已损坏", "broken.xls"}},
    {"OtherOfficeDocument",
     [](const QString& folder) {
         // A compound document whose stream is not a workbook, as in a Word document.
         output::XlsWriter workbook(QStringLiteral("sheet1"));
         workbook.text(0, 0, QStringLiteral("商家名称"), true);
         QByteArray bytes = workbook.compoundFile();
         // Compound-file stream names are stored as 16-bit characters, so the search and the
         // replacement use the host's UTF-16 bytes.
         const auto utf16 = [](const char* name) {
             const QString text = QString::fromLatin1(name);
             return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
         };
         EXPECT_TRUE(bytes.contains(utf16("Workbook")));
         // WordDocx has the same length as Workbook, so only the name changes and no offsets in
         // the file move.
         bytes.replace(utf16("Workbook"), utf16("WordDocx"));
         return fileWith(folder, "letter.xls", bytes);
     },
     "",
     {"不是EXCEL工作簿", "letter.xls"}},
    {"TruncatedXlsx",
     [](const QString& folder) {
         QFile whole(xlsxWith(folder, [](auto&) {}));
         EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
         // Keeps only the first half of a valid archive's bytes.
         return fileWith(folder, "cut.xlsx", whole.read(whole.size() / 2));
     },
     "",
     {"已损坏", "cut.xlsx"}},
    {"BrokenSheetXml",
     [](const QString& folder) {
         // Dropping the last 20 bytes leaves the sheet XML unterminated.
         return xlsxWith(folder, [](auto& parts) { parts["xl/worksheets/sheet1.xml"].chop(20); });
     },
     "",
     {"已损坏", "xl/worksheets/sheet1.xml"}},
    {"MissingSharedString",
     [](const QString& folder) {
         return xlsxWith(folder, [](auto& parts) {
             // An empty string table makes every shared-string index in the sheet point at
             // nothing.
             parts["xl/sharedStrings.xml"] =
                 "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"/>";
         });
     },
     "",
     {"已损坏", "共享文字"}},
    {"NoSuchSheet",
     [](const QString& folder) { return xlsxWith(folder, [](auto&) {}); },
     "商家",
     {"没有名为“商家”的工作表", "“sheet1”"}},
    {"MissingColumns",
     [](const QString& folder) {
         return xlsxWith(folder, [](auto& parts) {
             // 联系电话 becomes 电话, and the title 备注 becomes 说明, so two titles are missing and the
             // message must list both.
             parts["xl/sharedStrings.xml"]
                 .replace("联系电话", "电话")
                 .replace("<t xml:space=\"preserve\">备注", "<t>说明");
         });
     },
     "",
     {"工作表“sheet1”的第一行缺少列标题“联系电话”、“备注”"}},
    {"EmptySheet",
     [](const QString& folder) {
         return xlsxWith(folder, [](auto& parts) {
             // A sheet with no rows has no title row, so all six titles are reported missing.
             parts["xl/worksheets/sheet1.xml"] =
                 "<worksheet "
                 "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData/></worksheet>";
         });
     },
     "",
     {"缺少列标题“商家名称”、“类别”、“联系人”、“联系电话”、“地址”、“备注”"}},
};

void PrintTo(const BadInput& input, std::ostream* out) {
    *out << input.name;
}

class BadInputTest : public MasterdataTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, IsRefusedWithAMessageNamingWhatIsWrongAndImportsNothing) {
    expectImportRefused(GetParam().makeFile(folder.path()), QString::fromUtf8(GetParam().sheet),
                        GetParam().messageParts);
}

INSTANTIATE_TEST_SUITE_P(Workbooks, BadInputTest, ::testing::ValuesIn(badInputs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MasterdataTest, TheDeliveredTemplateImportsOneExampleMerchantPerCategory) {
    const QString file = path(QStringLiteral("商家档案.xls"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Closed before the import, so the whole template is on disk.
    out.write(masterdata::merchantTemplate());
    out.close();

    // The title row is not counted; the three example rows each import as one merchant.
    EXPECT_EQ(importMerchants(file, QString()), 3);
    EXPECT_EQ(merchants(), (QStringList{"宏达五金批发部|供应商|王建国|0571-86123456|建材市场 A 区 12 号|月结",
                                        "李记便利店|客户|李芳|13812345678|解放路 88 号|<null>",
                                        "顺丰建材有限公司|供应商+客户|陈明|13987654321|工业园区 3 栋|互有往来"}));
}

} // namespace
} // namespace masterdata_testing
