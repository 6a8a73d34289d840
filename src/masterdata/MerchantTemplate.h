#pragma once

#include <QByteArray>

namespace masterdata {

// The workbook 商家档案.xls delivered in the program folder: sheet "sheet1" with the six column titles and one
// example merchant per category.
QByteArray merchantTemplate();

} // namespace masterdata
