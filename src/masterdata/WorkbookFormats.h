#pragma once

#include "masterdata/Workbook.h"

// What the two workbook formats share; only the readers include this.
namespace masterdata::detail {

// The formats' own limits: a sheet that claims more is damaged.
constexpr unsigned int xlsMaxRows = 65536;
constexpr unsigned int xlsMaxColumns = 256;
constexpr int xlsxMaxRows = 1048576;
constexpr int xlsxMaxColumns = 16384;
// The largest part of an .xlsx archive read, unpacked. A sheet of 100,000 merchants stays well below it; an
// archive that unpacks to more is damaged or made to exhaust the reader.
constexpr qint64 xlsxLargestPart = 32ll * 1024 * 1024;

Worksheet readXls(const QString& path, const QString& typedName);
Worksheet readXlsx(const QString& path, const QString& typedName);

// The position of the wanted sheet among `names`; throws the "no such worksheet" message otherwise.
qsizetype findSheet(const QStringList& names, const QString& typedName);

WorkbookError damaged(const QString& path, const QString& reason);
WorkbookError notAWorkbook(const QString& path);

} // namespace masterdata::detail
