/*
 * Turns a data grid into an export table and runs the export command. gridTable maps each visible
 * column to its query field index. It hands the writer a source that pulls rows from the model
 * batch by batch, and builds the footer row. run asks for the file, remembers a known file type,
 * writes the table under a progress window and reports the outcome.
 */
#include "output/GridExporter.h"

#include "output/ExportProgress.h"
#include "store/DbError.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/SaveFileFlow.h"

#include <QFileInfo>

namespace output {

ExportTable gridTable(const ui::DataGrid& grid, const QString& name) {
    ExportTable table;
    table.name = name;
    QList<int> fieldIndexes;
    store::QueryModel* model = grid.model();
    for (const ui::GridColumn& column : grid.columns()) {
        table.titles << column.shownTitle();
        // A grid without a model gives every column the index -1.
        fieldIndexes << (model ? model->fieldIndex(column.field) : -1);
    }
    if (model && model->isOpen()) {
        table.rowCount = model->rowCount();
        // The closure captures the model pointer and the indexes by value. Rows are read only when
        // the writer calls it, so the model must still exist while the file is written.
        table.forEachBatch = [model, fieldIndexes](const BatchSink& sink) {
            model->forEachBatch(fieldIndexes, [&](store::PackedRows&& rows) {
                // The count is taken before the batch is moved into the row closure.
                const qint64 count = rows.rowCount();
                sink({count, [rows = std::move(rows)](const RowVisitor& visit) { rows.forEachRow(visit); }});
            });
        };
    }
    // The closing row has one cell per column. A count or sum cell stays null while the query is
    // not open.
    if (grid.hasFooter()) {
        for (int c = 0; c < grid.columns().size(); ++c) {
            const ui::Footer& footer = grid.columns()[c].footer;
            const bool open = model && model->isOpen();
            switch (footer.kind) {
            case ui::Footer::Kind::Text:
                table.closingRow << footer.text;
                break;
            case ui::Footer::Kind::RowCount:
                table.closingRow << (open ? QVariant(qlonglong(model->rowCount())) : QVariant());
                break;
            case ui::Footer::Kind::Sum:
                table.closingRow << (open ? QVariant::fromValue(model->sum(grid.columns()[c].field)) : QVariant());
                break;
            case ui::Footer::Kind::None:
                table.closingRow << QVariant();
                break;
            }
        }
    }
    return table;
}

void GridExporter::run(const ui::DataGrid& grid, const QString& defaultFileName) {
    ui::FileDialogRequest request;
    request.caption = QStringLiteral("导出");
    request.directory = defaultFileName;
    request.filter = exportFilter;
    request.filterIndex = filterIndex_;
    request.confirmOverwrite = true;
    // A type the list does not know is written as Excel 97–2003, the type chosen first.
    const auto formatOf = [](int filterIndex) { return formatForFilterIndex(filterIndex).value_or(ExportFormat::Xls); };
    const auto file = ui::chooseFileToSave(request, [&formatOf](const QString& typed, int filterIndex) {
        return exportFileName(typed, formatOf(filterIndex));
    });
    if (!file)
        return;
    // Only an index the list knows is remembered, so an unknown one never becomes the next
    // export's starting entry.
    if (formatForFilterIndex(file->filterIndex))
        filterIndex_ = file->filterIndex;
    const ExportFormat format = formatOf(file->filterIndex);
    const QString& fileName = file->fileName;
    try {
        // The table takes the file name without its last extension: "月报.xlsx" gives "月报" and
        // "a.b.xls" gives "a.b".
        const ExportTable table = gridTable(grid, QFileInfo(fileName).completeBaseName());
        // The window exists only inside the try, so its dialog is gone before any message appears.
        ProgressWindow progress(grid.window(), table.rowCount, QStringLiteral("行"));
        writeTable(table, format, fileName, progress.callback());
    } catch (const ExportCancelled&) {
        return; // the user stopped it: no file, nothing to say
    } catch (const store::UserError& error) {
        ui::showError(error.message());
        return;
    }
    // Reached only when writeTable returned without throwing.
    ui::tell(QStringLiteral("导出数据成功！"), QStringLiteral("提示"), ui::Icon::Information);
}

} // namespace output
