#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace testing_support {

// An export file read back as rows of cells: texts as QString, numeric spreadsheet cells as double.
using Cells = QList<QVariantList>;

Cells readDelimited(const QString& fileName, QChar separator);
Cells readHtml(const QString& fileName);
Cells readRtf(const QString& fileName);
Cells readXls(const QString& fileName);
Cells readXlsx(const QString& fileName);

// Every cell as text; numbers in their shortest form, as the grid shows them.
QList<QStringList> asText(const Cells& cells);

} // namespace testing_support
