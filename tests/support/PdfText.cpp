/*
 * Gets a PDF's text by running pdftotext with -layout to standard output and splitting it on form
 * feeds into pages. A trailing empty piece after the last form feed is dropped, and every
 * whitespace run is collapsed to one space. pdfText joins the pages with spaces.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace testing_support {

QStringList pdfPages(const QString& fileName) {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fileName, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    EXPECT_EQ(pdftotext.exitCode(), 0);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString& page : pages)
        page.replace(blanks, QStringLiteral(" "));
    return pages;
}

QString pdfText(const QString& fileName) {
    return pdfPages(fileName).join(u' ');
}

} // namespace testing_support
