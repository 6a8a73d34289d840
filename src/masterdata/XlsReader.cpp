/*
 * Reads one worksheet of a legacy .xls workbook through FreeXL. It opens the file, refuses
 * password-protected ones, collects the sheet names, finds the wanted one, checks its size against
 * the format limits and converts every cell in the rectangle to text. The handle is owned by a
 * unique_ptr, so the workbook is closed on every throw after opening.
 */
#include "masterdata/WorkbookFormats.h"

#include <QDir>
#include <QFile>
#include <freexl.h>
#include <memory>

namespace masterdata::detail {

namespace {

// unique_ptr does not call the deleter on a null handle, so a failed open needs no special case.
struct CloseWorkbook {
    void operator()(const void* handle) const { freexl_close(handle); }
};
using XlsHandle = std::unique_ptr<const void, CloseWorkbook>;

// Maps FreeXL codes to the reason that damaged shows; codes not listed keep their number in the
// message.
QString reasonOf(int code) {
    switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
        // The reader asks for memory by the sizes the file claims; a damaged size asks for too much.
        return QStringLiteral("所需内存超出上限");
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
        return QStringLiteral("文字表无效");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("文字编码无效");
    default:
        return QStringLiteral("文件结构无效，错误代码 %1").arg(code);
    }
}

// Integers are printed in decimal and doubles go through numberText. Text, date and time cells
// come from the library's UTF-8 text, and any other type gives an empty string.
QString cellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        const QString text = QString::fromUtf8(cell.value.text_value);
        // An empty text becomes a null QString, the same form as a cell without a value.
        return text.isEmpty() ? QString() : text;
    }
    default:
        return {};
    }
}

} // namespace

Worksheet readXls(const QString& path, const QString& typedName) {
    const void* raw = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &raw);
    // The handle is taken before the code is checked, so whatever open returned is closed by the
    // throws below.
    XlsHandle handle(raw);
    // A compound document without a workbook stream is some other Office file, a Word document say.
    if (opened == FREEXL_BIFF_WORKBOOK_NOT_FOUND || opened == FREEXL_INVALID_CFBF_HEADER)
        throw notAWorkbook(path);
    if (opened != FREEXL_OK)
        throw damaged(path, reasonOf(opened));
    // The library reports success without a workbook when the memory for the sizes the file claims was refused.
    if (!raw)
        throw damaged(path, reasonOf(FREEXL_INSUFFICIENT_MEMORY));

    unsigned int info = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw WorkbookError(QStringLiteral("EXCEL文件“%1”设置了打开密码，无法读取！请取消密码后再导入。")
                                .arg(QDir::toNativeSeparators(path)));
    unsigned int sheetCount = 0;
    if (const int code = freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &sheetCount); code != FREEXL_OK)
        throw damaged(path, reasonOf(code));

    QStringList names;
    for (unsigned int i = 0; i < sheetCount; ++i) {
        const char* name = nullptr;
        // The library takes sheet indexes as unsigned short.
        if (const int code = freexl_get_worksheet_name(raw, static_cast<unsigned short>(i), &name); code != FREEXL_OK)
            throw damaged(path, reasonOf(code));
        names << QString::fromUtf8(name);
    }
    // findSheet throws when the name is absent, so index is valid from here on.
    const qsizetype index = findSheet(names, typedName);

    Worksheet sheet{names[index], {}};
    unsigned int rows = 0;
    unsigned short columns = 0;
    // Selecting the sheet comes first, because the dimensions refer to the active worksheet.
    if (const int code = freexl_select_active_worksheet(raw, static_cast<unsigned short>(index)); code != FREEXL_OK)
        throw damaged(path, reasonOf(code));
    if (const int code = freexl_worksheet_dimensions(raw, &rows, &columns); code != FREEXL_OK)
        throw damaged(path, reasonOf(code));
    // A damaged size record claims millions of rows; nothing legitimate exceeds the format's own limits.
    if (rows > xlsMaxRows || columns > xlsMaxColumns)
        throw damaged(path, QStringLiteral("工作表“%1”的行数或列数（%2 行，%3 列）超出上限 %4 行，%5 列")
                                .arg(sheet.name)
                                .arg(rows)
                                .arg(columns)
                                .arg(xlsMaxRows)
                                .arg(xlsMaxColumns));
    // Safe to reserve: rows is at most 65536 by now.
    sheet.rows.reserve(rows);
    for (unsigned int row = 0; row < rows; ++row) {
        SheetRow cells;
        // Every position of the rectangle is read, including empty ones, and one failing cell
        // rejects the whole sheet.
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            if (const int code = freexl_get_cell_value(raw, row, column, &cell); code != FREEXL_OK)
                throw damaged(path, reasonOf(code));
            cells.set(column, cellText(cell));
        }
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

} // namespace masterdata::detail
