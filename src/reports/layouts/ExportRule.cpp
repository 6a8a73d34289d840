/*
 * Maps the export dialog's file-type choice to a format and makes sure the saved name ends in that
 * format's extension. formatForFilterIndex gives the format, extensionOf its extension, and
 * exportFileName adds it to the chosen name.
 */
#include "reports/layouts/ExportRule.h"

namespace reports {

std::optional<ExportFormat> formatForFilterIndex(int filterIndex) {
    // Only the indexes 1 to 6 name a format; 0 or any other value gives none.
    switch (filterIndex) {
    case 1:
        return ExportFormat::Text;
    case 2:
        return ExportFormat::Csv;
    case 3:
        return ExportFormat::Html;
    case 4:
        return ExportFormat::Rtf;
    case 5:
        return ExportFormat::Xls;
    case 6:
        return ExportFormat::Xlsx;
    default:
        return std::nullopt;
    }
}

QString extensionOf(ExportFormat format) {
    switch (format) {
    case ExportFormat::Text:
        return QStringLiteral("txt");
    case ExportFormat::Csv:
        return QStringLiteral("csv");
    case ExportFormat::Html:
        return QStringLiteral("htm");
    case ExportFormat::Rtf:
        return QStringLiteral("rtf");
    case ExportFormat::Xls:
        return QStringLiteral("xls");
    case ExportFormat::Xlsx:
        return QStringLiteral("xlsx");
    }
    // Reached only by a value outside the enum, which gets an empty extension.
    return {};
}

QString exportFileName(const QString& chosenName, ExportFormat format) {
    // The point belongs to the comparison: "月报xls" is no Excel file name and gets ".xls" like any other.
    const QString suffix = u'.' + extensionOf(format);
    // "Report.XLS" is kept as it is because the check ignores case, while "月报" becomes "月报.xls".
    return chosenName.endsWith(suffix, Qt::CaseInsensitive) ? chosenName : chosenName + suffix;
}

} // namespace reports
