#pragma once

#include <QStringList>

namespace testing_support {

// A PDF's text as a user would copy it: each page, every run of blanks one space.
QStringList pdfPages(const QString& fileName);
// The whole document's text on one line, pages one space apart.
QString pdfText(const QString& fileName);

} // namespace testing_support
