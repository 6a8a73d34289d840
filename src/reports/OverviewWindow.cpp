/*
 * Shows the overview window: a date, six total figures, five charts and notes, all drawn from one
 * OverviewFigures that refresh loads for the chosen date. A click on a chart reports its category.
 * The open methods turn that into a filter and show the matching report modally, behind its own
 * menu permission, refreshing afterwards. paintPage paints the same figures onto an A4 landscape
 * page, both for the print preview and for a saved PNG, laying each chart out again at its share
 * of the page.
 */
#include "reports/OverviewWindow.h"

#include "output/PageImage.h"
#include "output/ReportPreview.h"
#include "reports/AgingWindow.h"
#include "reports/MovementStatements.h"
#include "reports/OverviewChart.h"
#include "reports/StatementWindow.h"
#include "reports/Tzhichubaobiao.h"
#include "settings/SettingsFile.h"
#include "store/TDM1.h"
#include "ui/CaptionButtons.h"
#include "ui/DatePickers.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/Handler.h"
#include "ui/MenuRegistry.h"
#include "ui/Named.h"
#include "ui/RedText.h"
#include "ui/SaveFileFlow.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace reports {

using store::DM1;
using store::Money;
using ui::named;

namespace {

// More accounts than this would not read as bars: the largest are shown and the rest as one.
constexpr int accountBarCount = 10;
const char* const movementMenuItem = "N25";
const char* const agingMenuItem = "N32";

// The empty account, which gathers the rows without one, gets a caption of its own for its bar.
QString accountName(const QString& account) {
    return account.isEmpty() ? QStringLiteral("（未填账户）") : account;
}

QString yuan(Money amount) {
    return amount.toDisplayString() + QStringLiteral(" 元");
}

} // namespace

OverviewWindow::OverviewWindow(QWidget* parent)
    : TaskWindow(parent)
    , asOfDate(ui::datePicker("asOfDate"))
    , refreshButton(named(new QPushButton(QStringLiteral("刷新")), "refreshButton"))
    , pictureButton(named(new QPushButton(QStringLiteral("保存图片")), "pictureButton"))
    , printButton(named(new QPushButton(QStringLiteral("打印")), "printButton"))
    , closeButton(named(new QPushButton(QStringLiteral("退出")), "closeButton"))
    , balancesChart(new OverviewChart("balancesChart", QStringLiteral("账户余额")))
    , agingChart(new OverviewChart("agingChart", QStringLiteral("应收应付账龄")))
    , flowChart(new OverviewChart("flowChart", QStringLiteral("近十二个月收支（不含账户间转移）")))
    , owingUsChart(new OverviewChart("owingUsChart", QStringLiteral("欠我方最多的十个商家")))
    , owedByUsChart(new OverviewChart("owedByUsChart", QStringLiteral("我方欠款最多的十个商家")))
    , notesLabel(named(new QLabel, "notesLabel"))
    , movementWindow(new Tzhichubaobiao(this))
    , agingWindow(new AgingWindow(this))
    , statementWindow(new StatementWindow(this)) {
    setObjectName(QStringLiteral("OverviewWindow"));
    setWindowTitle(QStringLiteral("经营概况"));
    ui::setCaptionButtons(this, ui::CaptionButton::SystemMenu | ui::CaptionButton::Minimise |
                                    ui::CaptionButton::Maximise | ui::CaptionButton::Close);
    buildLayout();

    ui::onClick(refreshButton, this, &OverviewWindow::refresh);
    ui::onClick(pictureButton, this, &OverviewWindow::savePicture);
    ui::onClick(printButton, this, &OverviewWindow::print);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    ui::onEnter(asOfDate, [this] { refresh(); });
    // Another seat's commit shows here without a click, for the date chosen.
    connect(&DM1.ADOConnection1, &store::Connection::changedElsewhere, this, [this] {
        if (!isVisible())
            return;
        // A database error from this unrequested refresh is swallowed so no message appears
        // unasked. The exception leaves figures_ unreplaced, so the charts keep the last figures.
        try {
            refresh();
        } catch (const store::DbError&) {
            // The seat's next command meets the same cause and reports it.
        }
    });
    auto onBar = [this](OverviewChart* chart, auto open) {
        connect(chart, &OverviewChart::barClicked, this, [this, open](int bar) { ui::guarded([&] { open(bar); }); });
    };
    onBar(balancesChart, [this](int bar) { openAccount(bar); });
    onBar(agingChart, [this](int bar) { openAging(bar); });
    onBar(flowChart, [this](int month) { openMonth(month); });
    onBar(owingUsChart, [this](int bar) { openMerchant(Side::Receivable, bar); });
    onBar(owedByUsChart, [this](int bar) { openMerchant(Side::Payable, bar); });
}

void OverviewWindow::buildLayout() {
    auto* asOfLabel = new QLabel(QStringLiteral("截止日期(&D)"));
    asOfLabel->setBuddy(asOfDate);
    auto* hint = new QLabel(QStringLiteral("单击图中的柱可打开相应的报表"));
    auto* top = new QHBoxLayout;
    top->addWidget(asOfLabel);
    top->addWidget(asOfDate);
    top->addWidget(refreshButton);
    top->addSpacing(16);
    top->addWidget(hint);
    top->addStretch(1);
    for (QPushButton* button : {refreshButton, pictureButton, printButton, closeButton})
        button->setMinimumSize(button->sizeHint().width() + 16, 30);
    for (QPushButton* button : {pictureButton, printButton, closeButton})
        top->addWidget(button);

    auto* figures = new QHBoxLayout;
    // Six labels, one per entry of totals(). showFigures indexes the totals by label, so the two
    // counts must stay equal.
    for (int i = 0; i < 6; ++i) {
        auto* label = named(new QLabel, QStringLiteral("figure%1").arg(i).toLatin1().constData());
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::StyledPanel);
        label->setMinimumHeight(44);
        figureLabels << label;
        figures->addWidget(label, 1);
    }

    // Three charts above, the two lists of merchants, which need room for names, below.
    auto* charts = new QGridLayout;
    // Six equal columns: each top chart spans two, each merchant chart spans three.
    charts->addWidget(balancesChart, 0, 0, 1, 2);
    charts->addWidget(agingChart, 0, 2, 1, 2);
    charts->addWidget(flowChart, 0, 4, 1, 2);
    charts->addWidget(owingUsChart, 1, 0, 1, 3);
    charts->addWidget(owedByUsChart, 1, 3, 1, 3);
    for (int column = 0; column < 6; ++column)
        charts->setColumnStretch(column, 1);
    for (OverviewChart* chart : {balancesChart, agingChart, flowChart, owingUsChart, owedByUsChart}) {
        chart->setMinimumSize(300, 220);
        chart->setCursor(Qt::PointingHandCursor);
    }

    ui::redText(*notesLabel);
    notesLabel->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(figures);
    layout->addLayout(charts, 1);
    layout->addWidget(notesLabel);
    // Within a 1280 × 800 screen, caption and panel included.
    resize(1240, 730);
}

void OverviewWindow::showEvent(QShowEvent* event) {
    // Too large to be centred on the main window as the smaller task windows are without covering its menu and
    // toolbar: it opens in the main window's work area instead, as large as that allows.
    const auto* main = qobject_cast<const QMainWindow*>(parentWidget());
    // Only a show the program asked for is adjusted; a spontaneous one, such as a restore by the
    // window system, keeps the current geometry. The window is shrunk to fit the work area less
    // its frame, then centred on it.
    if (!event->spontaneous() && main && main->centralWidget()) {
        const QWidget& work = *main->centralWidget();
        const QRect area(work.mapToGlobal(QPoint(0, 0)), work.size());
        const QSize frame = frameGeometry().size() - geometry().size();
        resize(size().boundedTo(area.size() - frame));
        move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    TaskWindow::showEvent(event);
}

void OverviewWindow::FormShow() {
    // The date is set first because refresh reads it.
    asOfDate->setDate(ui::today());
    refresh();
    asOfDate->setFocus();
}

void OverviewWindow::refresh() {
    // loadOverview may throw; figures_ is replaced only when it returns.
    figures_ = loadOverview(DM1.ADOConnection1, asOfDate->date());
    showFigures();
}

QList<OverviewWindow::AccountBar> OverviewWindow::accountBars() const {
    QList<OverviewFigures::Balance> balances = figures_.balances;
    // With at most ten accounts, every account gets its own bar.
    const bool tooMany = balances.size() > accountBarCount;
    if (tooMany) {
        // Ordered by size regardless of sign. The stable sort keeps the loaded order (amount
        // descending, then name) among equal sizes.
        std::stable_sort(balances.begin(), balances.end(), [](const auto& a, const auto& b) {
            auto size = [](Money m) { return m.isNegative() ? -m : m; };
            return size(a.amount) > size(b.amount);
        });
    }
    QList<AccountBar> bars;
    // Takes the nine largest when there are too many, leaving room for a tenth bar that gathers
    // the rest: with 14 accounts, nine bars plus one for the other five.
    for (const OverviewFigures::Balance& balance :
         std::as_const(balances).first(tooMany ? accountBarCount - 1 : balances.size()))
        bars << AccountBar{accountName(balance.account), balance.account, balance.amount};
    // The bars shown go back into signed-amount order, largest first. The rest bar is appended
    // after this sort, so it always comes last.
    std::stable_sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) { return a.amount > b.amount; });
    if (tooMany) {
        // Its account is nullopt, which openAccount reads as no account filter.
        AccountBar rest{QStringLiteral("其余%1个账户").arg(balances.size() - accountBarCount + 1), std::nullopt, {}};
        for (qsizetype i = accountBarCount - 1; i < balances.size(); ++i)
            rest.amount += balances[i].amount;
        bars << rest;
    }
    return bars;
}

QList<std::pair<QString, QString>> OverviewWindow::totals() const {
    return {{QStringLiteral("账户余额合计"), yuan(figures_.balanceTotal)},
            {QStringLiteral("应收款未结"), yuan(figures_.receivables.open)},
            {QStringLiteral("应付款未结"), yuan(figures_.payables.open)},
            {QStringLiteral("近十二个月收入"), yuan(figures_.totalIn())},
            {QStringLiteral("近十二个月支出"), yuan(-figures_.totalOut())},
            {QStringLiteral("近十二个月净额"), yuan(figures_.totalIn() + figures_.totalOut())}};
}

void OverviewWindow::showFigures() {
    const auto shownTotals = totals();
    for (qsizetype i = 0; i < figureLabels.size(); ++i)
        figureLabels[i]->setText(QStringLiteral("%1<br><b style=\"font-size:15px\">%2</b>")
                                     .arg(shownTotals[i].first, shownTotals[i].second));

    QStringList accounts;
    QList<Money> balances;
    for (const AccountBar& bar : accountBars()) {
        accounts << bar.caption;
        balances << bar.amount;
    }
    balancesChart->showBars(accounts, balances, QColor(0x1e88e5));

    QStringList buckets;
    QList<QList<Money>> parts;
    for (std::size_t b = 0; b < ageBuckets.size(); ++b) {
        buckets << QString::fromUtf8(ageBuckets[b].caption);
        // parts[b] holds bucket b for the two bars in order, receivables then payables, matching
        // showStacked's one list per part and one amount per name. So bar 1 of the aging chart is
        // the payables, as openAging expects.
        parts << QList<Money>{figures_.receivables.buckets[b], figures_.payables.buckets[b]};
    }
    agingChart->showStacked({QStringLiteral("应收款"), QStringLiteral("应付款")}, parts, buckets, ageColours());

    QStringList months;
    QList<Money> in, out;
    const ui::DateRange period = flowPeriod(figures_.asOf);
    QStringList tips;
    for (const OverviewFigures::Month& month : figures_.months) {
        // The month's number alone, so twelve captions fit under the columns; the axis names the period.
        months << QString::number(month.first.month());
        in << month.in;
        out << month.out;
        // The tip gives the year and month, with money out shown as a positive amount, while the
        // caption holds the month number only.
        tips << QStringLiteral("%1\n收入：%2\n支出：%3\n净额：%4")
                    .arg(month.first.toString(QStringLiteral("yyyy年M月")), yuan(month.in), yuan(-month.out),
                         yuan(month.net()));
    }
    flowChart->showFlow(
        months, in, out, tips,
        QStringLiteral("%1 至 %2（月）")
            .arg(period.from.toString(QStringLiteral("yyyy年M月")), period.to.toString(QStringLiteral("yyyy年M月"))));

    for (const auto& [side, chart] :
         {std::pair{Side::Receivable, owingUsChart}, std::pair{Side::Payable, owedByUsChart}}) {
        QStringList names;
        QList<Money> amounts;
        for (const OverviewFigures::Merchant& merchant : figures_.topMerchants(side)) {
            names << merchant.name;
            amounts << merchant.open;
        }
        // An empty top list makes showBars mark the chart's title as empty.
        chart->showBars(names, amounts, side == Side::Receivable ? QColor(0x00897b) : QColor(0x8e24aa));
    }

    const QStringList notes = figures_.notes();
    notesLabel->setText(notes.join(u'\n'));
    notesLabel->setVisible(!notes.isEmpty());
}

void OverviewWindow::showBehind(const char* menuItem, QDialog& window) {
    // The bars lead on to reports gated by their own menu items: no way around a permission the operator lacks.
    if (const QAction* item = ui::menuItem(QString::fromLatin1(menuItem)); item && !item->isEnabled()) {
        ui::tell(QStringLiteral("您没有使用“%1”的权限！").arg(item->text()), QStringLiteral("提示"), ui::Icon::Error);
        return;
    }
    ui::showModal(window);
    // Every figure is read again once the modal report closes.
    refresh();
}

void OverviewWindow::openAccount(int bar) {
    MovementFilter filter;
    // The rest of the accounts together: every account's movements.
    if (const std::optional<QString> account = accountBars().value(bar).account) {
        // The movements that make up the balance: the account's journal up to the as-of date.
        filter.account = *account;
        // The range runs from the account's first dated movement to the as-of date. min keeps it
        // valid when that first movement falls after the as-of date, narrowing it to that one day.
        // With no dated row, no date filter is set.
        if (const QDate first = firstMovementDate(DM1.ADOConnection1, *account); first.isValid())
            filter.dates = ui::DateRange{std::min(first, figures_.asOf), figures_.asOf};
    }
    movementWindow->prepare(filter);
    showBehind(movementMenuItem, *movementWindow);
}

void OverviewWindow::openAging(int bar) {
    // Bar 1 is the payables, as showFigures lists them; any other bar opens the receivables.
    agingWindow->prepare(AgingFilter{bar == 1 ? Side::Payable : Side::Receivable, figures_.asOf, {}, {}});
    showBehind(agingMenuItem, *agingWindow);
}

void OverviewWindow::openMonth(int month) {
    MovementFilter filter;
    // The month's days, already cut off at the as-of date.
    filter.dates = figures_.months.value(month).days;
    movementWindow->prepare(filter);
    showBehind(movementMenuItem, *movementWindow);
}

void OverviewWindow::openMerchant(Side side, int bar) {
    // Takes the merchant's name from the same top list the chart was drawn from; an index past the
    // list gives an empty name through value().
    statementWindow->prepare(AgingFilter{side, figures_.asOf, {}, figures_.topMerchants(side).value(bar).name});
    showBehind(agingMenuItem, *statementWindow);
}

QPageLayout OverviewWindow::pageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 10, 12, 10),
                       QPageLayout::Millimeter);
}

void OverviewWindow::paintPage(QPainter& painter, double unitsPerMm) {
    // Page sizes are in device units: the paint rectangle of an A4 landscape page less its 12 mm
    // and 10 mm margins, 273 mm wide, times units per mm.
    const QSizeF page = pageLayout().paintRect(QPageLayout::Millimeter).size() * unitsPerMm;
    auto font = [unitsPerMm](double mm, bool bold) {
        QFont f = QApplication::font();
        // Font sizes are given in millimetres and turned into device units.
        f.setPixelSize(int(mm * unitsPerMm));
        f.setBold(bold);
        return f;
    };
    const double line = 5 * unitsPerMm;
    painter.setPen(Qt::black);
    painter.setFont(font(6, true));
    painter.drawText(QRectF(0, 0, page.width(), 9 * unitsPerMm), Qt::AlignHCenter | Qt::AlignTop,
                     settings::readSetting(settings::key::storeName, {}) + QStringLiteral("经营概况"));
    painter.setFont(font(3.2, false));
    painter.drawText(QRectF(0, 9 * unitsPerMm, page.width(), line), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("截止日期：%1").arg(figures_.asOf.toString(Qt::ISODate)));
    QStringList figures;
    for (const auto& [caption, amount] : totals())
        figures << caption + u'：' + amount;
    painter.drawText(QRectF(0, 9 * unitsPerMm + line, page.width(), line), Qt::AlignHCenter | Qt::AlignVCenter,
                     figures.join(QStringLiteral("　")));

    const QStringList notes = figures_.notes();
    const double notesHeight = notes.size() * line;
    // Below the 9 mm title come the as-of line and the totals line, 5 mm each, plus 0.4 of a line
    // as a gap. The two chart rows share what is left above the notes.
    const double top = 9 * unitsPerMm + 2.4 * line;
    const double rowHeight = (page.height() - top - notesHeight) / 2;
    // A screen pixel is a little under a quarter of a mm on paper: a third of the page holds a chart as wide as
    // a third of the window, its captions at full length.
    const double devicePerPixel = unitsPerMm * 25.4 / 110;
    const double third = page.width() / 3;
    const double half = page.width() / 2;
    balancesChart->paintInto(painter, QRectF(0, top, third, rowHeight), devicePerPixel);
    agingChart->paintInto(painter, QRectF(third, top, third, rowHeight), devicePerPixel);
    flowChart->paintInto(painter, QRectF(2 * third, top, third, rowHeight), devicePerPixel);
    owingUsChart->paintInto(painter, QRectF(0, top + rowHeight, half, rowHeight), devicePerPixel);
    owedByUsChart->paintInto(painter, QRectF(half, top + rowHeight, half, rowHeight), devicePerPixel);

    painter.setPen(Qt::red);
    painter.setFont(font(3.2, false));
    // The notes go in red at the foot of the page, one 5 mm line each, in the height kept free for
    // them.
    for (qsizetype i = 0; i < notes.size(); ++i)
        painter.drawText(QRectF(0, page.height() - notesHeight + i * line, page.width(), line),
                         Qt::AlignLeft | Qt::AlignVCenter, notes[i]);
}

void OverviewWindow::print() {
    output::showPagePreview(pageLayout(), QStringLiteral("overviewPreview"), this, [this](QPrinter& printer) {
        QPainter painter(&printer);
        // Units per mm come from the printer's horizontal resolution in dots per inch.
        paintPage(painter, printer.logicalDpiX() / 25.4);
    });
}

void OverviewWindow::savePicture() {
    ui::FileDialogRequest request;
    request.caption = QStringLiteral("保存图片");
    // The proposed file name carries the as-of date as yyyyMMdd.
    request.directory = QStringLiteral("经营概况%1.png").arg(figures_.asOf.toString(QStringLiteral("yyyyMMdd")));
    request.filter = QStringLiteral("PNG图片|*.PNG");
    const auto file = ui::chooseFileToSave(request, QStringLiteral(".png"));
    if (!file)
        return;
    try {
        // Writes one page, painted by the same paintPage as the printout.
        output::writePagePngs(file->fileName, 1, pageLayout(),
                              [this](QPainter& painter, int, double unitsPerMm) { paintPage(painter, unitsPerMm); });
    } catch (const store::UserError& error) {
        // A UserError from writing is shown and ends the save without the confirmation.
        ui::showError(error.message());
        return;
    }
    ui::tell(QStringLiteral("经营概况已保存为图片：%1").arg(QDir::toNativeSeparators(file->fileName)),
             QStringLiteral("提示"), ui::Icon::Information);
}

} // namespace reports
