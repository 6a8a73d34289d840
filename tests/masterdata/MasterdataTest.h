#pragma once

#include "TestSupport.h"

#include <QMap>
#include <QVariantList>
#include <vector>

class QWidget;

namespace masterdata_testing {

enum class Format { Xls, Xlsx };
std::string formatName(const ::testing::TestParamInfo<Format>& info);

// Rows of a test worksheet: a QString is a text cell, a double a number cell, an invalid QVariant no cell.
using Rows = std::vector<QVariantList>;

struct Sheet {
    QString name;
    Rows rows;
};

enum class Strings { Shared, Inline };

// The parts of an .xlsx workbook (content types, workbook, relationships, shared strings, one part per sheet).
QMap<QString, QByteArray> xlsxParts(const QList<Sheet>& sheets, Strings strings = Strings::Shared);
void writeZip(const QString& path, const QMap<QString, QByteArray>& parts);
// A workbook of one sheet in either format; .xls through the program's own writer.
void writeWorkbook(Format format, const QString& path, const Sheet& sheet);

// The six titles followed by merchants, each a row of six texts.
Rows merchantSheet(const std::vector<QStringList>& merchants);

// A fresh ledger plus helpers for merchant rows.
class MasterdataTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void insertMerchant(const QStringList& cells) const;
    // With one merchant already there, importing `sheet` (empty: the first) of `file` fails with a message
    // holding every one of `messageParts`, and the merchants stay as they were.
    void expectImportRefused(const QString& file, const QString& sheet, const QStringList& messageParts);
    // Every merchant as "name|category|contact|phone|address|remark", NULL shown as "<null>", in table order.
    QStringList merchants() const;
    // Shows a window and makes it the active one, so focus moves as for a user.
    static void showActive(QWidget& window);
    // Lets queued work (the check on leaving a field) run.
    static void settle();
};

} // namespace masterdata_testing
