/*
 * Draws the overview's charts with Qt Charts: horizontal bars with their amounts written after
 * them, stacked horizontal bars, and columns of money in and out with a net line. Each show method
 * first calls clear, then fills the names, tool tips, amount texts and bar middles in the caller's
 * category order. Horizontal rows are added bottom up, so categoryOf turns the indices a bar set
 * reports back into that order. Amount labels are free text items that placeLabels moves whenever
 * the plot area changes or paintInto lays the chart out at another size.
 */
#include "reports/OverviewChart.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace reports {

using store::Money;

namespace {

// Pixel sizes: a chart painted on paper or into a picture is scaled as a whole, and a point size would be
// scaled a second time by the device's resolution.
QFont chartFont(int pixels, bool bold = false) {
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The value axis counts in yuan, or in ten thousands of them where the amounts are large: the exact amounts
// stand beside the bars and in the tool tips.
struct Scale {
    double divisor;
    const char* unit;

    double of(Money amount) const { return amount.toDouble() / divisor; }
    QList<double> of(const QList<Money>& amounts) const {
        QList<double> plotted;
        for (Money amount : amounts)
            plotted << of(amount);
        return plotted;
    }
};

Scale scaleOf(const QList<Money>& amounts) {
    Money largest;
    for (Money amount : amounts)
        largest = std::max(largest, amount.isNegative() ? -amount : amount);
    // The larger scale applies once the largest magnitude reaches 1,000,000 yuan; negatives count
    // by their size, so a deep negative bar also switches it. With that scale, 2,500,000 yuan is
    // plotted as 250.
    return largest >= Money::fromUnits(1'000'000 * Money::unitsPerYuan) ? Scale{10'000, "万元"} : Scale{1, "元"};
}

QValueAxis* valueAxis(double low, double high, const QString& unit) {
    auto* axis = new QValueAxis;
    // A little above the tallest bar and below the deepest, so neither touches the frame.
    const double margin = (high - low) * 0.08;
    // When high does not exceed low (all zero, for instance), the range becomes low to low + 1, so
    // the axis never has zero length.
    axis->setRange(low < 0 ? low - margin : low, high > low ? high + margin : low + 1);
    axis->applyNiceNumbers();
    // As many decimals as the step between the ticks needs, so a range below one yuan (every chart of an
    // empty ledger, say) does not read 0 0 0 1 1 1.
    const double step = (axis->max() - axis->min()) / std::max(axis->tickCount() - 1, 1);
    // The number of decimals follows the step: a step of 0.2 gives ceil(0.699) = 1, a step of 5
    // gives 0. The small subtraction keeps an exact power of ten such as 0.1 at one decimal when
    // log10 returns a hair above 1.
    const int decimals = std::max(0, int(std::ceil(-std::log10(step) - 1e-9)));
    axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
    axis->setLabelsFont(chartFont(11));
    axis->setTitleText(unit);
    axis->setTitleFont(chartFont(11));
    return axis;
}

QBarSet* barSet(const QString& name, const QColor& colour) {
    auto* set = new QBarSet(name);
    set->setColor(colour);
    set->setBorderColor(colour.darker(115));
    return set;
}

} // namespace

QList<QColor> ageColours() {
    return {QColor(0x43a047), QColor(0xc0ca33), QColor(0xffb300), QColor(0xfb8c00), QColor(0xe53935)};
}

OverviewChart::OverviewChart(const char* name, const QString& title)
    : QChartView(new QChart)
    , title_(title) {
    setObjectName(QString::fromLatin1(name));
    setRenderHint(QPainter::Antialiasing);
    QChart* c = chart();
    // Drawn at once, so a printout or a picture taken right after a refresh shows the figures.
    c->setAnimationOptions(QChart::NoAnimation);
    c->setBackgroundRoundness(0);
    c->setMargins(QMargins(2, 2, 6, 2));
    c->setTitleFont(chartFont(14, true));
    c->setTitle(title);
    c->legend()->setFont(chartFont(11));
    c->legend()->setAlignment(Qt::AlignBottom);
    c->legend()->hide();
    // The amount labels are positioned from plot coordinates, so every change of the plot area has
    // to move them again.
    connect(c, &QChart::plotAreaChanged, this, [this] { placeLabels(); });
}

void OverviewChart::clear() {
    // Label items are deleted here. removeAllSeries deletes the series with their bar sets, and
    // removed axes return to the caller, which deletes them. Clearing series_ makes placeLabels do
    // nothing until a new chart is added.
    for (const AmountLabel& label : std::as_const(labels_))
        delete label.item;
    labels_.clear();
    QChart* c = chart();
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        delete axis;
    }
    c->legend()->hide();
    c->setTitle(title_);
    names_.clear();
    tips_.clear();
    amountTexts_.clear();
    middles_.clear();
    series_ = nullptr;
}

void OverviewChart::showBars(const QStringList& names, const QList<Money>& amounts, const QColor& colour) {
    clear();
    if (names.isEmpty()) {
        // With no names there is no series, axis or label; only the title changes.
        chart()->setTitle(title_ + QStringLiteral("（暂无）"));
        return;
    }
    names_ = names;
    const Scale scale = scaleOf(amounts);
    QBarSet* set = barSet(title_, colour);
    // Values go in last name first because the category axis fills from the bottom; the text lists
    // below keep the caller's order.
    for (qsizetype i = names.size() - 1; i >= 0; --i)
        *set << scale.of(amounts[i]);
    for (qsizetype i = 0; i < names.size(); ++i) {
        amountTexts_ << amounts[i].toDisplayString();
        tips_ << QStringLiteral("%1：%2 元").arg(names[i], amountTexts_.last());
        // Half the plotted amount lies inside the bar, so barPosition can aim at it; for a
        // negative amount it is negative as well.
        middles_ << scale.of(amounts[i]) / 2;
    }
    addHorizontal(new QHorizontalBarSeries, {set}, scale.of(amounts), scale.of(amounts), QString::fromUtf8(scale.unit));
}

void OverviewChart::showStacked(const QStringList& names, const QList<QList<Money>>& parts,
                                const QStringList& partNames, const QList<QColor>& colours) {
    clear();
    names_ = names;
    QList<Money> ends;   // the right end of each bar: its parts above zero
    QList<Money> starts; // the left end: its parts below zero
    QList<Money> all;
    for (qsizetype i = 0; i < names.size(); ++i) {
        Money total, above, below;
        QStringList lines{names[i]};
        for (qsizetype p = 0; p < parts.size(); ++p) {
            const Money part = parts[p][i];
            total += part;
            (part.isNegative() ? below : above) += part;
            lines << QStringLiteral("%1：%2 元").arg(partNames[p], part.toDisplayString());
            all << part;
        }
        amountTexts_ << total.toDisplayString();
        lines.insert(1, QStringLiteral("合计：%1 元").arg(amountTexts_.last()));
        tips_ << lines.join(u'\n');
        ends << above;
        starts << below;
    }
    const Scale scale = scaleOf(ends + starts);
    for (Money end : std::as_const(ends))
        middles_ << scale.of(end) / 2;
    QList<QBarSet*> sets;
    for (qsizetype p = 0; p < parts.size(); ++p) {
        // Each part is one bar set across all names. Past the end of colours, value() gives a
        // default-constructed, invalid colour.
        sets << barSet(partNames[p], colours.value(p));
        for (qsizetype i = names.size() - 1; i >= 0; --i)
            *sets.last() << scale.of(parts[p][i]);
    }
    addHorizontal(new QHorizontalStackedBarSeries, sets, scale.of(ends), scale.of(starts),
                  QString::fromUtf8(scale.unit));
    chart()->legend()->show();
}

void OverviewChart::addHorizontal(QAbstractBarSeries* series, const QList<QBarSet*>& sets, const QList<double>& ends,
                                  const QList<double>& starts, const QString& unit) {
    horizontal_ = true;
    // A bar or two stays a bar, not a block filling the chart.
    series->setBarWidth(std::min(0.62, 0.2 * double(names_.size())));
    for (QBarSet* set : sets) {
        series->append(set);
        connectSet(set);
    }
    QChart* c = chart();
    c->addSeries(series);
    auto* rows = new QBarCategoryAxis;
    for (qsizetype i = names_.size() - 1; i >= 0; --i)
        rows->append(names_[i]);
    rows->setLabelsFont(chartFont(12));
    c->addAxis(rows, Qt::AlignLeft);
    series->attachAxis(rows);

    const double high = std::max(0.0, *std::max_element(ends.begin(), ends.end()));
    const double low = std::min(0.0, *std::min_element(starts.begin(), starts.end()));
    // Room for the amounts written after the bars.
    const double room = (high - low) * 0.22;
    QValueAxis* values = valueAxis(low < 0 ? low - room : 0, high > 0 ? high + room : 0, unit);
    c->addAxis(values, Qt::AlignBottom);
    series->attachAxis(values);
    series_ = series;

    for (qsizetype i = 0; i < names_.size(); ++i) {
        auto* item = new QGraphicsSimpleTextItem(amountTexts_[i], c);
        item->setFont(chartFont(12));
        // A label sits at the bar's right end, or at its left end when nothing reaches right of
        // zero. Its row is counted bottom up to match the reversed categories.
        labels_ << AmountLabel{item, ends[i] == 0 ? starts[i] : ends[i], int(names_.size() - 1 - i)};
    }
    placeLabels();
}

void OverviewChart::showFlow(const QStringList& periods, const QList<Money>& in, const QList<Money>& out,
                             const QStringList& tips, const QString& span) {
    clear();
    horizontal_ = false;
    names_ = periods;
    tips_ = tips;
    const Scale scale = scaleOf(in + out);
    QBarSet* inSet = barSet(QStringLiteral("收入"), QColor(0x43a047));
    QBarSet* outSet = barSet(QStringLiteral("支出"), QColor(0xe53935));
    auto* net = new QLineSeries;
    net->setName(QStringLiteral("净额"));
    net->setPen(QPen(QColor(0x1e88e5), 2.5));
    net->setPointsVisible(true);
    double low = 0, high = 0;
    for (qsizetype i = 0; i < periods.size(); ++i) {
        *inSet << scale.of(in[i]);
        *outSet << scale.of(out[i]);
        // Out amounts are negative, so the stacked series puts them below zero, and in + out is
        // the net point at x = i.
        net->append(double(i), scale.of(in[i] + out[i]));
        high = std::max(high, scale.of(in[i]));
        low = std::min(low, scale.of(out[i]));
        // The middle for barPosition lies inside the in column, or inside the out column when
        // there was no income.
        middles_ << (in[i].isZero() ? scale.of(out[i]) : scale.of(in[i])) / 2;
    }
    auto* columns = new QStackedBarSeries;
    columns->setBarWidth(0.6);
    columns->append({inSet, outSet});
    connectSet(inSet);
    connectSet(outSet);
    connect(net, &QLineSeries::clicked, this, [this](const QPointF& point) {
        // The line's x is the period index; rounding and clamping turn a click between points into
        // the nearest existing category.
        emit barClicked(std::clamp(qRound(point.x()), 0, int(names_.size()) - 1));
    });
    connect(net, &QLineSeries::hovered, this, [this](const QPointF& point, bool on) {
        if (on)
            QToolTip::showText(QCursor::pos(), tips_.value(qRound(point.x())), this);
    });

    QChart* c = chart();
    c->addSeries(columns);
    c->addSeries(net);
    auto* months = new QBarCategoryAxis;
    months->append(periods);
    months->setLabelsFont(chartFont(11));
    months->setTitleText(span);
    months->setTitleFont(chartFont(11));
    c->addAxis(months, Qt::AlignBottom);
    QValueAxis* values = valueAxis(low, high, QString::fromUtf8(scale.unit));
    c->addAxis(values, Qt::AlignLeft);
    // Both series share both axes, so the net line's x = i falls on the i-th column.
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(columns), static_cast<QAbstractSeries*>(net)}) {
        series->attachAxis(months);
        series->attachAxis(values);
    }
    // The columns series is the one barPosition maps through; this chart makes no amount labels.
    series_ = columns;
    c->legend()->show();
}

void OverviewChart::connectSet(QBarSet* set) {
    connect(set, &QBarSet::clicked, this, [this](int index) { emit barClicked(categoryOf(index)); });
    connect(set, &QBarSet::hovered, this, [this](bool on, int index) {
        if (on)
            QToolTip::showText(QCursor::pos(), tips_.value(categoryOf(index)), this);
        else
            QToolTip::hideText();
    });
}

int OverviewChart::categoryOf(int index) const {
    // With three names, index 0 (the bottom row) is category 2.
    return horizontal_ ? int(names_.size()) - 1 - index : index;
}

void OverviewChart::placeLabels() {
    if (!series_)
        return;
    for (const AmountLabel& label : std::as_const(labels_)) {
        const QPointF end = chart()->mapToPosition(QPointF(label.end, label.row), series_);
        const QRectF box = label.item->boundingRect();
        // The label goes four pixels right of a positive end, or its width plus four pixels left
        // of a negative one, centred on the row.
        const double x = label.end < 0 ? end.x() - 4 - box.width() : end.x() + 4;
        label.item->setPos(x, end.y() - box.height() / 2);
    }
}

QPoint OverviewChart::barPosition(int category) const {
    const int row = horizontal_ ? int(names_.size()) - 1 - category : category;
    const double middle = middles_.value(category);
    const QPointF point = horizontal_ ? QPointF(middle, row) : QPointF(row, middle);
    // The point given in series values goes to chart coordinates, then to the scene, then into the
    // view's coordinates.
    return mapFromScene(chart()->mapToScene(chart()->mapToPosition(point, series_)));
}

void OverviewChart::paintInto(QPainter& painter, const QRectF& target, double devicePerPixel) {
    QChart* c = chart();
    const QSizeF onScreen = c->size();
    // The chart is laid out at the target size in screen pixels: a target 1,092 units wide at 2.73
    // units per pixel is laid out 400 pixels wide, then rendered scaled up to fill the target.
    const QSizeF laidOut = target.size() / devicePerPixel;
    auto layOut = [c](QSizeF size) {
        c->resize(size);
        c->layout()->activate();
    };
    layOut(laidOut);
    placeLabels();
    scene()->render(&painter, target, QRectF(c->scenePos(), laidOut), Qt::IgnoreAspectRatio);
    // Restoring the on-screen size and the labels leaves the view as it was before painting.
    layOut(onScreen);
    placeLabels();
}

} // namespace reports
