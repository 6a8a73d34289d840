#pragma once

#include "store/Money.h"

#include <QChartView>
#include <QColor>
#include <QList>
#include <QStringList>

class QAbstractBarSeries;
class QAbstractSeries;
class QBarSet;
class QGraphicsSimpleTextItem;

namespace reports {

// One chart of the overview, in the program's fonts. Amounts are written as the program writes them, beside
// the bars or in their tool tips; a click on a bar or a point reports its category.
class OverviewChart : public QChartView {
    Q_OBJECT
public:
    OverviewChart(const char* name, const QString& title);

    // One bar per name, the first at the top, each with its amount written after it.
    void showBars(const QStringList& names, const QList<store::Money>& amounts, const QColor& colour);
    // One bar per name, the first at the top, made of parts (one list per part, one amount per name) stacked in
    // the order of `partNames`, with the total written after it.
    void showStacked(const QStringList& names, const QList<QList<store::Money>>& parts, const QStringList& partNames,
                     const QList<QColor>& colours);
    // Columns of money in (up) and out (down, negative amounts) per period, with the net as a line; `tips` tell
    // each period's figures, `span` names the periods together under their captions.
    void showFlow(const QStringList& periods, const QList<store::Money>& in, const QList<store::Money>& out,
                  const QStringList& tips, const QString& span);

    // Where in the view the bar of `category` is, to click it.
    QPoint barPosition(int category) const;
    // Paints the chart into `target` of a page or a picture, laid out for that size: `devicePerPixel` device
    // units stand for one screen pixel, so the text keeps its size beside the bars.
    void paintInto(QPainter& painter, const QRectF& target, double devicePerPixel);

    const QStringList& names() const { return names_; }
    // The amounts written beside the bars, in the order of the names.
    const QStringList& amountTexts() const { return amountTexts_; }
    const QStringList& tips() const { return tips_; }

signals:
    // The category clicked, in the order the chart was given its names.
    void barClicked(int category);

private:
    struct AmountLabel {
        QGraphicsSimpleTextItem* item;
        double end; // the value where its bar ends
        int row;    // the bar's row on the category axis
    };

    void clear();
    // Horizontal bars of `sets` in `series` (rows bottom up, so the first name comes last) reaching from
    // `starts` to `ends` as plotted, the value axis in `unit` and wide enough for the amounts written after them.
    void addHorizontal(QAbstractBarSeries* series, const QList<QBarSet*>& sets, const QList<double>& ends,
                       const QList<double>& starts, const QString& unit);
    void connectSet(QBarSet* set);
    void placeLabels();
    // The category of a bar set's index: horizontal rows run bottom up.
    int categoryOf(int index) const;

    QString title_;
    QStringList names_;
    QStringList tips_;
    QStringList amountTexts_;
    QList<AmountLabel> labels_;
    QList<double> middles_; // a value inside each category's bar, as plotted
    QAbstractSeries* series_ = nullptr;
    bool horizontal_ = true;
};

// The colours of the age buckets, the youngest first: from calm to alarming.
QList<QColor> ageColours();

} // namespace reports
