#include "output/ExportRule.h"

namespace output {

std::optional<ExportFormat> formatForFilterIndex(int filterIndex) {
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
    return {};
}

QString exportFileName(const QString& chosenName, ExportFormat format) {
    // Only the extension's own letters are compared, so a name already ending in them ("月报xls") stays as
    // typed: stored export habits rely on it.
    const QString extension = extensionOf(format);
    return chosenName.endsWith(extension, Qt::CaseInsensitive) ? chosenName : chosenName + u'.' + extension;
}

} // namespace output
