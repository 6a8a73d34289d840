#include "ui/TextLines.h"

#include <QFont>
#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace ui {

namespace {

// Where a path ends (or a run before it), so "保存为 /a/b.mdb，需要时" finds "/a/b.mdb" alone.
bool endsRun(QChar c) {
    return c.isSpace() || QStringView(u"，。；：！？、（）【】「」『』“”‘’").contains(c);
}

struct Range {
    qsizetype start;
    qsizetype end;
};

// The runs holding a slash or backslash: file names, folders and server locations.
QList<Range> pathRanges(const QString& paragraph) {
    QList<Range> paths;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= paragraph.size(); ++i) {
        if (i < paragraph.size() && !endsRun(paragraph[i]))
            continue;
        const QStringView run = QStringView(paragraph).mid(start, i - start);
        if (run.contains(u'/') || run.contains(u'\\'))
            paths << Range{start, i};
        start = i + 1;
    }
    return paths;
}

// The places a line may end, none inside a path; the paragraph's end last.
QList<qsizetype> breakPlaces(const QString& paragraph) {
    const QList<Range> paths = pathRanges(paragraph);
    QList<qsizetype> places;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        const bool insidePath = std::any_of(paths.cbegin(), paths.cend(),
                                            [at](const Range& path) { return at > path.start && at < path.end; });
        if (!insidePath && at < paragraph.size())
            places << at;
    }
    // The line breaking rules keep a slash to what stands before it, even across a blank; a path may begin a
    // line after a blank or a word all the same.
    for (const Range& path : paths) {
        if (path.start > 0 && (paragraph[path.start - 1].isSpace() || paragraph[path.start - 1].isLetterOrNumber()))
            places << path.start;
    }
    places << paragraph.size();
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return places;
}

QString withoutTrailingBlanks(QString text) {
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

QString withoutLeadingBlanks(const QString& text) {
    qsizetype first = 0;
    while (first < text.size() && text[first].isSpace())
        ++first;
    return text.mid(first);
}

} // namespace

int lineSpacing(const QFont& font) {
    const QFontMetrics metrics(font);
    return metrics.lineSpacing() + metrics.height() / 4;
}

QStringList brokenLines(const QString& text, const QFont& font, int width) {
    const QFontMetrics metrics(font);
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) {
        QString line;
        qsizetype from = 0;
        for (qsizetype at : breakPlaces(paragraph)) {
            const QString piece = paragraph.mid(from, at - from);
            from = at;
            if (!line.isEmpty() && metrics.horizontalAdvance(withoutTrailingBlanks(line + piece)) > width) {
                lines << withoutTrailingBlanks(line);
                line = withoutLeadingBlanks(piece);
            } else {
                line += piece;
            }
        }
        lines << withoutTrailingBlanks(line);
    }
    return lines;
}

QString spacedLines(const QStringList& lines, const QFont& font) {
    QStringList escaped;
    for (const QString& line : lines)
        escaped << line.toHtmlEscaped();
    return QStringLiteral(R"(<div style="white-space:pre; line-height:%1px">%2</div>)")
        .arg(lineSpacing(font))
        .arg(escaped.join(QStringLiteral("<br>")));
}

} // namespace ui
