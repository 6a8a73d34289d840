#pragma once

#include "output/ExportRule.h"
#include "store/UserError.h"

#include <QStringList>
#include <QVariantList>
#include <functional>
#include <stdexcept>

namespace output {

// A failed export; the message is meant for the user.
class ExportError : public store::UserError {
public:
    explicit ExportError(const QString& message)
        : UserError(message) {}
};

// An export the user stopped; nothing was written.
class ExportCancelled : public ExportError {
public:
    ExportCancelled()
        : ExportError(QStringLiteral("导出已取消")) {}
};

// Told the number of rows written so far, every few hundred rows; answering false stops the export.
using ExportProgress = std::function<bool(qint64 rowsWritten)>;

using RowVisitor = std::function<void(const QVariantList& cells)>;

// Rows read on the caller's thread and visited on the writer's, so what `visit` holds must be its own.
struct RowBatch {
    qint64 rows = 0;
    std::function<void(const RowVisitor&)> visit;
};
using BatchSink = std::function<void(RowBatch batch)>;
using BatchSource = std::function<void(const BatchSink&)>;

// A table to write: column titles, the rows (read on demand in batches, so a large result is never held
// whole) and an optional closing row such as a grid's footer. A cell is text, a number or an exact Money
// amount.
struct ExportTable {
    QString name; // sheet or document title
    QStringList titles;
    qint64 rowCount = 0;
    BatchSource forEachBatch;
    QVariantList closingRow;
};

// Batches of the rows that `forEachRow` visits one by one.
BatchSource inBatches(std::function<void(const RowVisitor&)> forEachRow);

// Writes the whole table to `fileName` in one go: the file appears complete or not at all, and an existing
// file is only replaced by a finished one. Throws ExportError, or ExportCancelled when `progress` says stop.
//
// Spreadsheets keep numbers as numbers (amounts with two to four decimals as they need, the value exact),
// ISO dates as dates, the closing row bold and columns as wide as their titles, closing row and first rows
// need. Text that spreadsheet programs would take for a formula is marked as text where the format can say
// so, and starts with an apostrophe in CSV and text files, which cannot.
void writeTable(const ExportTable& table, ExportFormat format, const QString& fileName,
                const ExportProgress& progress = {});

// How a cell reads in text formats: amounts with two decimals at least (as people read them), NULL as "".
QString cellText(const QVariant& cell);

} // namespace output
