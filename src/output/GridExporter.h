#pragma once

#include "output/ExportRule.h"
#include "output/TableExport.h"

#include <QString>

namespace ui {
class DataGrid;
}

namespace output {

// The grid's visible columns with their titles, all rows of its query in the grid's current order, and the
// footer as the closing row.
ExportTable gridTable(const ui::DataGrid& grid, const QString& name);

// A window's export command: its save dialog offers the export file types, starts on the Excel 97–2003
// entry and keeps the last chosen entry for the window's next export.
class GridExporter {
public:
    // Asks for the file (proposing `defaultFileName`), writes the grid, and says "导出数据成功！" once the file
    // is complete. A cancelled dialog does nothing; a failed write shows its error and leaves no file. A long
    // export shows its progress and can be stopped, which leaves no file and says nothing.
    void run(const ui::DataGrid& grid, const QString& defaultFileName);

private:
    int filterIndex_ = firstExportFilterIndex;
};

} // namespace output
