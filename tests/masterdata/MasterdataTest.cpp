/*
 * Implements the shared fixture and workbook builders for the masterdata tests. xlsxParts turns
 * Sheet rows into the XML parts of an .xlsx, and writeZip packs such parts with libzip.
 * writeWorkbook chooses that route or the program's XlsWriter for .xls, and merchantSheet supplies
 * rows headed by the merchant columns. The fixture reads and seeds the 商家 table through SQL, and
 * expectImportRefused uses both to check that a failing import leaves the table exactly as it was.
 * A static initialiser points imports at the built reader before any test runs.
 */
#include "MasterdataTest.h"

#include "masterdata/MerchantImport.h"
#include "masterdata/WorkbookProcess.h"
#include "output/XlsWriter.h"
#include "store/TDM1.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>
#include <zip.h>

namespace masterdata_testing {

// Gives parameterised tests the suffix xls or xlsx.
std::string formatName(const ::testing::TestParamInfo<Format>& info) {
    return info.param == Format::Xls ? "xls" : "xlsx";
}

namespace {

// Every import in these tests reads through the reader program just built.
const bool readerProgramSet = [] {
    // Runs during static initialisation, so every test starts with the built reader. The
    // damaged-workbook tests swap in other readers only through ReaderProgram, which restores this
    // one.
    masterdata::setWorkbookReaderProgram(QString::fromUtf8(WORKBOOK_READER));
    return true;
}();

QString escaped(const QString& text) {
    // Escapes &, <, > and quotes, so cell text and sheet names cannot break the XML they are
    // placed in.
    return text.toHtmlEscaped();
}

QString columnName(int column) {
    QString name;
    // Converts a zero-based index to base-26 letters without a zero digit. 0 gives A, 25 gives Z,
    // and 26 gives AA: 27 yields 'A' and leaves 1, which yields 'A'. 16383 gives XFD.
    for (++column; column > 0; column = (column - 1) / 26)
        name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

} // namespace

QMap<QString, QByteArray> xlsxParts(const QList<Sheet>& sheets, Strings strings) {
    QMap<QString, QByteArray> parts;
    QString workbook =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
                       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>");
    QString relations =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    QStringList shared;
    for (int s = 0; s < sheets.size(); ++s) {
        // Sheet s gets sheetId and r:id rId s+1; the second arg fills both %2 placeholders. The
        // relationship below targets worksheets/sheet(s+1).xml, so the three stay in step.
        workbook += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                        .arg(escaped(sheets[s].name))
                        .arg(s + 1);
        relations += QStringLiteral("<Relationship Id=\"rId%1\" "
                                    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                    "worksheet\" Target=\"worksheets/sheet%1.xml\"/>")
                         .arg(s + 1);
        QString data = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                                      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                      "<sheetData>");
        for (std::size_t r = 0; r < sheets[s].rows.size(); ++r) {
            data += QStringLiteral("<row r=\"%1\">").arg(r + 1);
            const QVariantList& row = sheets[s].rows[r];
            for (int c = 0; c < row.size(); ++c) {
                // The reference is built before the skip, so an invalid QVariant leaves a gap in
                // the columns instead of shifting later cells left.
                const QString ref = columnName(c) + QString::number(r + 1);
                if (!row[c].isValid())
                    continue;
                if (row[c].typeId() == QMetaType::Double) {
                    // Seventeen significant digits let a double read back equal. 13800000001.0 is
                    // written as 13800000001, with no exponent or decimal point.
                    data += QStringLiteral("<c r=\"%1\"><v>%2</v></c>")
                                .arg(ref, QString::number(row[c].toDouble(), 'g', 17));
                } else if (strings == Strings::Inline) {
                    data += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">%2</t></is></c>")
                                .arg(ref, escaped(row[c].toString()));
                } else {
                    // Shared strings are numbered in the order they are met across all sheets,
                    // which is the order they are written into sharedStrings.xml below.
                    data += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(shared.size());
                    shared << row[c].toString();
                }
            }
            data += QStringLiteral("</row>");
        }
        data += QStringLiteral("</sheetData></worksheet>");
        parts.insert(QStringLiteral("xl/worksheets/sheet%1.xml").arg(s + 1), data.toUtf8());
    }
    // The shared-strings relationship and part are written even when no cell uses them, as with
    // Strings::Inline.
    relations += QStringLiteral("<Relationship Id=\"rIdStrings\" "
                                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                                "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
    QString sst = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                                 "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    for (const QString& text : shared)
        sst += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(escaped(text));
    sst += QStringLiteral("</sst>");
    // The content-types part is left without entries.
    parts.insert(QStringLiteral("[Content_Types].xml"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                 "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    parts.insert(QStringLiteral("xl/workbook.xml"), (workbook + QStringLiteral("</sheets></workbook>")).toUtf8());
    parts.insert(QStringLiteral("xl/_rels/workbook.xml.rels"), relations.toUtf8());
    parts.insert(QStringLiteral("xl/sharedStrings.xml"), sst.toUtf8());
    return parts;
}

void writeZip(const QString& path, const QMap<QString, QByteArray>& parts) {
    QFile::remove(path);
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr) << error;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        zip_source_t* source = zip_source_buffer(archive, it.value().constData(), zip_uint64_t(it.value().size()), 0);
        // Part names are stored as UTF-8, with the flag that marks them as such.
        ASSERT_GE(zip_file_add(archive, it.key().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    // The buffers stay alive until the archive is written here.
    ASSERT_EQ(zip_close(archive), 0);
}

void writeWorkbook(Format format, const QString& path, const Sheet& sheet) {
    if (format == Format::Xlsx) {
        writeZip(path, xlsxParts({sheet}));
        return;
    }
    // For .xls the text flag of XlsWriter is set only in row 0, the title row.
    output::XlsWriter workbook(sheet.name);
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        for (int c = 0; c < sheet.rows[r].size(); ++c) {
            const QVariant& cell = sheet.rows[r][c];
            // Doubles become number cells, other valid values become text cells, and invalid
            // values become no cell at all.
            if (cell.typeId() == QMetaType::Double)
                workbook.number(int(r), c, cell.toDouble(), output::CellStyle::Number, false);
            else if (cell.isValid())
                workbook.text(int(r), c, cell.toString(), r == 0);
        }
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(workbook.compoundFile());
}

Rows merchantSheet(const std::vector<QStringList>& merchants) {
    Rows rows;
    QVariantList titles;
    // Titles come from masterdata::merchantColumns, so the sheet follows the import's own column
    // list.
    for (const QString& title : masterdata::merchantColumns)
        titles << title;
    rows.push_back(titles);
    for (const QStringList& merchant : merchants) {
        QVariantList row;
        for (const QString& cell : merchant)
            row << (cell.isEmpty() ? QVariant() : QVariant(cell));
        rows.push_back(row);
    }
    return rows;
}

void MasterdataTest::SetUp() {
    ProgramFolderTest::SetUp();
}

void MasterdataTest::TearDown() {
    // The shared DM1 queries are closed before the base TearDown runs, so none is left open for
    // the next test.
    for (store::QueryModel* query : {&store::DM1.ADOQuery3, &store::DM1.ADOQuery11, &store::DM1.ADOQuery12})
        query->close();
    ProgramFolderTest::TearDown();
}

void MasterdataTest::insertMerchant(const QStringList& cells) const {
    QVariantList values;
    for (int i = 0; i < 6; ++i)
        values << (i < cells.size() ? QVariant(cells[i]) : QVariant(QMetaType::fromType<QString>()));
    testing_support::execute(QStringLiteral("insert into 商家 values (?,?,?,?,?,?)"), values);
}

void MasterdataTest::expectImportRefused(const QString& file, const QString& sheet, const QStringList& messageParts) {
    // One merchant exists first, so a failure that deleted rows, as well as one that added them,
    // shows in the comparison.
    insertMerchant({QStringLiteral("老客户"), QStringLiteral("客户")});
    const QStringList before = merchants();
    try {
        masterdata::importMerchants(file, sheet);
        // Reached only if the import returned. An exception of any other type escapes to gtest and
        // fails the test there.
        ADD_FAILURE() << "imported";
    } catch (const masterdata::WorkbookError& error) {
        for (const QString& part : messageParts)
            EXPECT_TRUE(error.message().contains(part))
                << error.message().toStdString() << " lacks " << part.toStdString();
    }
    EXPECT_EQ(merchants(), before);
}

QStringList MasterdataTest::merchants() const {
    QStringList rows;
    // Ordering by rowid gives insertion order, which the tests' expected lists follow.
    for (const QVariantList& row : testing_support::sqlRows(QStringLiteral("select * from 商家 order by rowid"))) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells << (cell.isNull() ? QStringLiteral("<null>") : cell.toString());
        rows << cells.join(u'|');
    }
    return rows;
}

void MasterdataTest::showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    // Fails the test if the window does not become active within QTest's default wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

void MasterdataTest::settle() {
    // Runs the events pending now, once.
    QCoreApplication::processEvents();
}

} // namespace masterdata_testing
