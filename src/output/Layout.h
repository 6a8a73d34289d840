#pragma once

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>

namespace output {

// A text box on a printed page. Its text is printed as written, except for expressions in square brackets:
// [field] (the field in the current row), [_RM_Line] (the row's running number), [_RM_Page],
// [_RM_TotalPages], [_RM_DateTime] (when the report was built) and [Sum(field)] (over all rows). Amounts
// print with two decimals at least. The boxes of a row (the master data band) wrap a text too wide for them
// onto more lines, and the whole row grows with them.
struct Box {
    QString name; // a window may replace the text of a named box before printing, e.g. the title "Memo1"
    double x = 0; // mm from the left margin
    double y = 0; // mm from the top of the band
    double width = 0;
    double height = 0;
    double pointSize = 10;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool framed = false;
    QString text;
    QString font = QStringLiteral("宋体");
    // How a date field and [_RM_DateTime] print (a QDate/QDateTime format); empty: a date as stored
    // (yyyy-MM-dd), the build time as yyyy-MM-dd HH:mm:ss.
    QString format{};
};

enum class BandKind {
    ReportTitle,   // once, at the top of the first page
    PageHeader,    // at the top of every page, below the title on the first
    MasterData,    // once per row
    ReportSummary, // once, after the last row
    PageFooter,    // at the bottom of every page
};

struct Band {
    BandKind kind;
    double height = 0; // mm
    QList<Box> boxes;
};

// A printed list: an A4 page with its margins and bands.
struct Layout {
    QString titleSuffix; // follows the store name in the title
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins; // mm
    QList<Band> bands;

    QPageLayout pageLayout() const;
    // The band of that kind; a layout without one prints nothing for it.
    const Band* band(BandKind kind) const;
};

namespace layouts {
// The printed lists of the windows.
Layout receivables();
Layout payables();
Layout receivableBill();
Layout payableBill();
Layout receivableSettlements();
Layout payableSettlements();
// The cash book; its page header shows the boxes "Memo17" and "Memo20", the start and end dates.
Layout cashBook();
// The operation log, across the page: its rows' before and after values wrap onto as many lines as they need.
Layout operationLog();
} // namespace layouts

} // namespace output
