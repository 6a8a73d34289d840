#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace masterdata {

// A workbook that cannot be read as asked. The message is for the user and names what is wrong.
class WorkbookError : public std::runtime_error {
public:
    explicit WorkbookError(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// One worksheet's cells as text, row by row from the top; a cell that holds nothing is a null string.
struct Worksheet {
    QString name; // as the workbook spells it
    std::vector<QStringList> rows;
};

// The worksheet a user means by `typedName`: letter case ignored, an empty name meaning "sheet1".
inline const QString defaultSheetName = QStringLiteral("sheet1");

// Reads a worksheet of an Excel 97–2003 (.xls) or Excel 2007 and later (.xlsx) workbook. The format is told
// by the file's content, so a workbook saved under the other extension still reads.
Worksheet readWorksheet(const QString& path, const QString& typedName);

// A number cell as a spreadsheet shows it in a text column: whole numbers (telephone numbers) in full, without
// a point or an exponent.
QString numberText(double value);

} // namespace masterdata
