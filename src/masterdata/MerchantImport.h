#pragma once

#include "masterdata/Workbook.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace masterdata {

// The columns a merchant sheet names in its first row, in the order they are stored.
inline const QStringList merchantColumns{QStringLiteral("商家名称"), QStringLiteral("类别"), QStringLiteral("联系人"),
                                         QStringLiteral("联系电话"), QStringLiteral("地址"), QStringLiteral("备注")};

// One merchant as a sheet gives it; an empty cell is a null string and is stored as NULL.
using MerchantCells = std::array<QString, 6>;

// The merchants of a sheet: the first non-empty row names the columns (any order, other columns ignored),
// and every later row with a name is one merchant, its values exactly as the cells hold them. A sheet that
// lacks one of the six columns throws WorkbookError naming the missing ones.
std::vector<MerchantCells> merchantsOf(const Worksheet& sheet);

// Adds the merchants of a worksheet to 商家 in one transaction and returns how many. The workbook is read by the
// reader program (readWorksheetSafely). Nothing is written when the workbook, the sheet or its columns are wrong
// (WorkbookError), the database refuses a row (DbError) or `progress` cancels (ImportCancelled).
int importMerchants(const QString& path, const QString& sheetName, const Progress& progress = {});

} // namespace masterdata
