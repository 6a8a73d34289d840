/*
 * Defines the page designs of the printed lists. Most come from one builder that turns a column
 * table into a title, a caption header, a numbered master row, an amount total and a page footer.
 * The cash book is laid out by hand, with a header showing the date range and short dates. The
 * operation log reuses the builder, then turns the page to landscape, widens the title and drops
 * the total.
 */
#include "output/Layout.h"

#include <QPageSize>

namespace output {

QPageLayout Layout::pageLayout() const {
    // Every layout is A4; only the orientation and the margins in mm differ.
    return QPageLayout(QPageSize(QPageSize::A4), orientation, margins, QPageLayout::Millimeter);
}

const Band* Layout::band(BandKind kind) const {
    // If two bands share a kind, the first one wins.
    for (const Band& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

namespace layouts {

namespace {

constexpr Qt::Alignment centred = Qt::AlignCenter;
constexpr Qt::Alignment leftTop = Qt::AlignLeft | Qt::AlignTop;

// One list column: its caption, its left edge in mm from the margin and its width in mm.
struct Column {
    const char* caption; // also the field shown below it
    double x;
    double width;
};

// The shared design of the lists: a 16 pt title, a ruled row of captions on every page, one framed row per
// entry numbered in its first column, the amount total after the last row, and the build time and
// "page of pages" at the foot of every page.
Layout list(const QString& titleSuffix, const QList<Column>& columns, double pageNumberX) {
    Layout layout;
    layout.titleSuffix = titleSuffix;
    layout.margins = QMarginsF(15, 15, 15, 15);

    // The title box Memo1 holds the suffix; print() replaces its text with the store name followed
    // by the suffix.
    Band title{BandKind::ReportTitle, 5.8, {}};
    title.boxes << Box{QStringLiteral("Memo1"),         1.1,   0,          176.7, 5.8, 16, true,
                       Qt::AlignHCenter | Qt::AlignTop, false, titleSuffix};
    Band header{BandKind::PageHeader, 6.9, {}};
    Band master{BandKind::MasterData, 5.8, {}};
    // The serial-number column is put first, 10.6 mm wide, so every caller's first column starts
    // at x 10.6.
    QList<Column> all{{"序号", 0, 10.6}};
    all += columns;
    for (const Column& c : all) {
        const QString caption = QString::fromUtf8(c.caption);
        header.boxes << Box{{}, c.x, 1.1, c.width, 5.8, 10, false, centred, true, caption};
        // The first master box prints the running number. Every other box prints the field named
        // like its caption, "金额" → "[金额]", so each caption must be a field name of the query.
        const QString field = master.boxes.isEmpty() ? QStringLiteral("[_RM_Line]") : u'[' + caption + u']';
        master.boxes << Box{{}, c.x, 0, c.width, 5.8, 10, false, centred, true, field};
    }
    Band summary{BandKind::ReportSummary, 7.4, {}};
    // The total boxes sit at fixed positions whatever the columns, and they sum the field 金额.
    summary.boxes << Box{{}, 133.3, 1.6, 18.0, 4.8, 10, false, leftTop, false, QStringLiteral("合计金额：")}
                  << Box{{}, 153.5, 1.6, 25.4, 4.8, 10, false, leftTop, false, QStringLiteral("[Sum(金额)]")};
    Band footer{BandKind::PageFooter, 4.8, {}};
    // The page boxes follow pageNumberX: with 153.5, "of" starts at 160.9 and the total page count
    // at 166.2.
    footer.boxes
        << Box{{}, 1.1, 0, 44.5, 4.8, 10, false, leftTop, false, QStringLiteral("[_RM_DateTime]")}
        << Box{{}, pageNumberX, 0, 6.3, 4.8, 10, false, leftTop, false, QStringLiteral("[_RM_Page]")}
        << Box{{}, pageNumberX + 7.4, 0, 4.2, 4.8, 10, false, leftTop, false, QStringLiteral("of")}
        << Box{{}, pageNumberX + 12.7, 0, 8.5, 4.8, 10, false, leftTop, false, QStringLiteral("[_RM_TotalPages]")};
    // Bands are listed title first, so bands[0].boxes[0] is always Memo1.
    layout.bands = {title, header, master, summary, footer};
    return layout;
}

} // namespace

// The columns end at 124.4 + 54.8 = 179.2 mm, within the 180 mm the 15 mm margins leave on a
// portrait A4 page.
Layout receivables() {
    return list(QStringLiteral("应收款"),
                {{"分店", 10.6, 24.1},
                 {"商家", 34.7, 35.7},
                 {"日期", 70.4, 29.6},
                 {"金额", 100.0, 24.3},
                 {"说明", 124.4, 54.8}},
                153.5);
}

Layout payables() {
    return list(
        QStringLiteral("应付款"),
        {{"分店", 10.6, 22.0}, {"商家", 32.5, 36.8}, {"日期", 69.3, 29.6}, {"金额", 99.0, 24.3}, {"说明", 123.3, 55.8}},
        153.5);
}

// This list puts its page number at 157.7 mm instead of 153.5.
Layout receivableBill() {
    return list(QStringLiteral("应收款账单"),
                {{"分店", 10.6, 17.5},
                 {"商家", 28.0, 48.2},
                 {"日期", 76.2, 26.5},
                 {"金额", 102.7, 25.4},
                 {"说明", 128.1, 50.8}},
                157.7);
}

Layout payableBill() {
    return list(QStringLiteral("应付款账单"),
                {{"分店", 10.6, 19.1},
                 {"商家", 29.6, 46.3},
                 {"日期", 75.9, 26.5},
                 {"金额", 102.4, 25.4},
                 {"说明", 127.8, 51.3}},
                153.5);
}

// These seven columns end at 159.5 + 19.1 = 178.6 mm.
Layout receivableSettlements() {
    return list(QStringLiteral("应收款结账记录"),
                {{"分店", 10.6, 17.2},
                 {"商家", 27.8, 29.4},
                 {"日期", 57.1, 26.5},
                 {"金额", 83.6, 22.2},
                 {"经手人", 105.8, 22.2},
                 {"说明", 128.1, 31.5},
                 {"银行账户", 159.5, 19.1}},
                153.5);
}

Layout payableSettlements() {
    return list(QStringLiteral("应付款结账记录"),
                {{"分店", 10.6, 17.7},
                 {"商家", 28.3, 28.8},
                 {"日期", 57.1, 26.5},
                 {"金额", 83.6, 22.2},
                 {"经手人", 105.8, 22.2},
                 {"说明", 128.1, 31.0},
                 {"银行账户", 159.0, 19.8}},
                153.5);
}

Layout cashBook() {
    Layout layout;
    layout.titleSuffix = QStringLiteral("日常收入/支出报表");
    // The 10 mm side margins leave 190 mm; the last column ends at 162.2 + 25.9 = 188.1.
    layout.margins = QMarginsF(10, 15, 10, 15);
    constexpr Qt::Alignment leftMiddle = Qt::AlignLeft | Qt::AlignVCenter;

    Band title{BandKind::ReportTitle, 9.0, {}};
    title.boxes << Box{QStringLiteral("Memo1"), 1.1, 2.1, 187.6, 5.8, 16, true, Qt::AlignHCenter | Qt::AlignTop, false,
                       layout.titleSuffix};
    // The 13 mm header holds two rows: the date range at y 1.1 and the column captions at y 7.2.
    Band header{BandKind::PageHeader, 13.0, {}};
    // Memo17 and Memo20 print "全部日期" unless the window passes other texts for those names.
    header.boxes << Box{{}, 1.1, 1.1, 15.9, 4.8, 10, false, leftTop, false, QStringLiteral("开始日期：")}
                 << Box{QStringLiteral("Memo17"),  18.0, 1.1, 68.5, 4.8, 10, true, leftTop, false,
                        QStringLiteral("全部日期")}
                 << Box{{}, 89.2, 1.1, 15.9, 4.8, 10, false, leftTop, false, QStringLiteral("结束日期：")}
                 << Box{QStringLiteral("Memo20"),  106.1, 1.1, 82.3, 4.8, 10, true, leftTop, false,
                        QStringLiteral("全部日期")};
    Band master{BandKind::MasterData, 5.8, {}};
    // Captions and fields differ here: "收入/支出金额" prints the field 支出金额, and the serial column
    // prints [_RM_Line].
    const QList<std::pair<Column, const char*>> columns{{{"序号", 0.5, 8.5}, "_RM_Line"},
                                                        {{"日期", 9.0, 21.7}, "日期"},
                                                        {{"时间", 30.7, 20.4}, "时间"},
                                                        {{"收入/支出金额", 51.1, 24.6}, "支出金额"},
                                                        {{"提款人/交款人", 75.7, 23.0}, "提款人"},
                                                        {{"经手人", 98.7, 18.8}, "经手人"},
                                                        {{"支出/收入说明", 117.5, 25.9}, "支出说明"},
                                                        {{"分店", 143.4, 18.8}, "分店"},
                                                        {{"银行账户", 162.2, 25.9}, "银行账户"}};
    // The cash book prints its dates short, as the shop writes them: 2026-3-4.
    const QString shortDate = QStringLiteral("yyyy-M-d");
    for (const auto& [c, field] : columns) {
        // The serial column is centred; the others are left-aligned and centred vertically, both
        // in the caption and in the row.
        const Qt::Alignment alignment = master.boxes.isEmpty() ? centred : leftMiddle;
        header.boxes << Box{{}, c.x, 7.2, c.width, 5.8, 10, false, alignment, true, QString::fromUtf8(c.caption)};
        master.boxes << Box{{}, c.x,   0,         c.width, 5.8,
                            10, false, alignment, true,    u'[' + QString::fromUtf8(field) + u']'};
        // Only the 日期 column gets the short date format; the 时间 column prints as stored.
        if (qstrcmp(field, "日期") == 0)
            master.boxes.last().format = shortDate;
    }
    Band summary{BandKind::ReportSummary, 6.9, {}};
    // The total sums 支出金额, the field of the amount column.
    summary.boxes << Box{{}, 138.4, 0, 10.6, 5.8, 10, false, leftMiddle, false, QStringLiteral("合计：")}
                  << Box{{}, 150.0, 0, 38.6, 5.8, 10, false, leftMiddle, false, QStringLiteral("[Sum(支出金额)]")};
    Band footer{BandKind::PageFooter, 9.0, {}};
    // The print time uses the short date followed by the time. The page number is right-aligned in
    // a box ending at 161.7 mm, just left of "of".
    footer.boxes
        << Box{{}, 1.6, 2.1, 16.9, 4.8, 10, false, leftTop, false, QStringLiteral("打印日期：")}
        << Box{{},
               19.6,
               2.1,
               54.0,
               4.8,
               10,
               false,
               leftTop,
               false,
               QStringLiteral("[_RM_DateTime]"),
               QStringLiteral("宋体"),
               shortDate + QStringLiteral(" HH:mm:ss")}
        << Box{{}, 136.3, 2.1, 25.4, 4.8, 10, false, Qt::AlignRight | Qt::AlignTop, false, QStringLiteral("[_RM_Page]")}
        << Box{{}, 162.7, 2.1, 5.3, 4.8, 10, false, leftTop, false, QStringLiteral("of")}
        << Box{{}, 169.1, 2.1, 19.1, 4.8, 10, false, leftTop, false, QStringLiteral("[_RM_TotalPages]")};
    layout.bands = {title, header, master, summary, footer};
    return layout;
}

Layout operationLog() {
    // The eight columns end at 203.6 + 63.4 = 267.0 mm, the width a landscape A4 page leaves
    // between 15 mm margins.
    Layout layout = list(QStringLiteral("操作日志"),
                         {{"时间", 10.6, 32.0},
                          {"操作员", 42.6, 18.0},
                          {"操作", 60.6, 22.0},
                          {"数据表", 82.6, 20.0},
                          {"行键", 102.6, 14.0},
                          {"商家", 116.6, 24.0},
                          {"改前", 140.6, 63.0},
                          {"改后", 203.6, 63.4}},
                         240.0);
    layout.orientation = QPageLayout::Landscape;
    // The title spans the wider page; the log has no amount to total.
    layout.bands[0].boxes[0].width = 265.9;
    // Dropping the summary band also drops its [Sum(金额)] box; the log has no 金额 field.
    layout.bands.removeIf([](const Band& band) { return band.kind == BandKind::ReportSummary; });
    return layout;
}

} // namespace layouts

} // namespace output
