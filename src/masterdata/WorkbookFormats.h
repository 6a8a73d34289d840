#pragma once

#include "masterdata/Workbook.h"

// What the two workbook formats share; only the readers include this.
namespace masterdata::detail {

Worksheet readXls(const QString& path, const QString& typedName);
Worksheet readXlsx(const QString& path, const QString& typedName);

// The position of the wanted sheet among `names`; throws the "no such worksheet" message otherwise.
qsizetype findSheet(const QStringList& names, const QString& typedName);

WorkbookError damaged(const QString& path, const QString& reason);
WorkbookError notAWorkbook(const QString& path);

} // namespace masterdata::detail
