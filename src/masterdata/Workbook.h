#pragma once

#include "store/UserError.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

namespace masterdata {

// A workbook that cannot be read as asked. The message is for the user and names what is wrong.
class WorkbookError : public store::UserError {
public:
    explicit WorkbookError(const QString& message)
        : UserError(message) {}
};

// The user stopped a long reading or import; nothing was imported.
class ImportCancelled : public std::runtime_error {
public:
    ImportCancelled()
        : std::runtime_error("import cancelled") {}
};

// Told how far a long task has come (`total` 0 while unknown); returns false when the user cancels. Called
// often enough to keep the window answering.
using Progress = std::function<bool(const QString& stage, qint64 done, qint64 total)>;

// One row's cells. Only cells that hold something are kept, so a stray cell far to the right costs one cell,
// not a row padded out to it.
class SheetRow {
public:
    struct Cell {
        int column;
        QString text;
    };

    // A null or empty text leaves the cell empty.
    void set(int column, const QString& text);
    // The cell's text; a null string when it holds nothing.
    QString value(qsizetype column) const;
    QString operator[](qsizetype column) const { return value(column); }
    // One past the right-most cell that holds something.
    qsizetype size() const { return cells_.empty() ? 0 : cells_.back().column + 1; }
    bool isEmpty() const { return cells_.empty(); }
    const std::vector<Cell>& cells() const { return cells_; }
    // The cells from `position` on as a list, empty cells as null strings; `length` -1 means to the end.
    QStringList mid(qsizetype position, qsizetype length = -1) const;

    friend bool operator==(const SheetRow& row, const QStringList& list) { return row.mid(0) == list; }

private:
    std::vector<Cell> cells_; // by column
};

// One worksheet's cells as text, row by row from the top; a cell that holds nothing is a null string.
struct Worksheet {
    QString name; // as the workbook spells it
    std::vector<SheetRow> rows;
};

// The worksheet a user means by `typedName`: letter case ignored, an empty name meaning "sheet1".
inline const QString defaultSheetName = QStringLiteral("sheet1");

// Reads a worksheet of an Excel 97–2003 (.xls) or Excel 2007 and later (.xlsx) workbook in this process. The
// format is told by the file's content, so a workbook saved under the other extension still reads. Sizes are
// held to the formats' own limits; still, a damaged file can take a third-party reader down with it: the
// program reads through readWorksheetSafely() instead.
Worksheet readWorksheet(const QString& path, const QString& typedName);

// A number cell as a spreadsheet shows it in a text column: whole numbers (telephone numbers) in full, without
// a point or an exponent.
QString numberText(double value);

} // namespace masterdata
