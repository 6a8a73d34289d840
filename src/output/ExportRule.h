#pragma once

#include <QString>
#include <optional>

namespace output {

enum class ExportFormat { Text, Csv, Html, Rtf, Xls, Xlsx };

// The save dialog's file types, in the order of their filter index (1 = text … 6 = xlsx).
inline const QString exportFilter =
    QStringLiteral("文本|*.TXT|CSV|*.CSV|HTML|*.HTM|RTF|*.RTF|EXCEL表格|*.XLS|EXCEL 2007表格|*.XLSX");
// The Excel 97–2003 entry, chosen the first time a window exports.
constexpr int firstExportFilterIndex = 5;

std::optional<ExportFormat> formatForFilterIndex(int filterIndex);
QString extensionOf(ExportFormat format);
// The name the file is written under: the chosen name, with a point and the type's extension appended
// unless the name already ends in the extension's letters (in any letter case).
QString exportFileName(const QString& chosenName, ExportFormat format);

} // namespace output
