#include "AgingTestSupport.h"
#include "PdfText.h"

#include "access/PermissionFlags.h"
#include "funds/Balances.h"
#include "funds/CashBook.h"
#include "funds/Transfers.h"
#include "ledger/OpeningBalances.h"
#include "reports/AgingWindow.h"
#include "reports/BillStatements.h"
#include "reports/MovementStatements.h"
#include "reports/OverviewChart.h"
#include "reports/OverviewWindow.h"
#include "reports/ReportWindows.h"
#include "reports/StatementWindow.h"
#include "reports/Tzhichubaobiao.h"
#include "settings/SettingsFile.h"
#include "ui/DataGrid.h"
#include "ui/MenuRegistry.h"
#include "ui/PinyinSearchBox.h"
#include "ui/RefillingComboBox.h"

#include <QAction>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QValueAxis>
#include <map>

namespace {

using reports::OverviewChart;
using reports::OverviewFigures;
using reports::OverviewWindow;
using reports::Side;
using store::DM1;
using store::Money;

const QDate today(2026, 3, 4); // the tests' clock

Money yuan(const char* amount) {
    return *Money::parse(QString::fromUtf8(amount));
}

// A shop's books of a year: opening balances, day-to-day income and spending, a transfer between its two
// accounts, settlements both ways, open entries of every age, and a booking dated after today.
class OverviewTest : public aging_testing::AgingLedgerTest {
protected:
    void SetUp() override {
        AgingLedgerTest::SetUp();
        settings::writeSetting(settings::key::storeName, QStringLiteral("金源商行"));
        addMerchant("甲", "客户", "张三", "0571-1");
        addMerchant("乙", "供应商+客户", "李四", "0571-2");
        addEntry("应收款", "甲", "1000", today.addDays(-200));
        addEntry("应收款", "甲", "234.56", today.addDays(-3), "城东店");
        addEntry("应收款", "乙", "2000", today.addDays(-40));
        addEntry("应收款", "丙", "5", today.addDays(-70));
        addEntry("应收款", "丙", "8", today.addDays(3));
        addEntry("应付款", "乙", "88", today.addDays(-95));
        addEntry("应付款", "丁", "1500.25", today.addDays(-10));
        ledger::saveOpeningBalances(yuan("10000"), yuan("2000"), QStringLiteral("现金账户"), QDate(2025, 1, 1),
                                    QStringLiteral("系统管理员"));
        book(funds::BookingType::Income, "500", "工商银行", QDate(2026, 2, 10));
        book(funds::BookingType::Expenditure, "120.5", "现金账户", QDate(2026, 3, 1));
        book(funds::BookingType::Income, "77", "现金账户", QDate(2026, 3, 10));
        funds::transferBetweenAccounts({QStringLiteral("现金账户"), QStringLiteral("工商银行"), yuan("1000"),
                                        QStringLiteral("存入"), QDate(2026, 1, 15), QStringLiteral("系统管理员")});
        addSettlement("应收款结帐", "甲", "300", QDate(2026, 2, 12), "工商银行");
        addSettlement("应收款结帐", "甲", "1", QDate(2025, 11, 30));
        addSettlement("应付款结帐", "乙", "-40", QDate(2025, 6, 20));
        window = std::make_unique<OverviewWindow>();
    }
    void TearDown() override {
        window.reset();
        AgingLedgerTest::TearDown();
    }

    static void book(funds::BookingType type, const char* amount, const char* account, QDate day) {
        funds::bookCashEntry({type, yuan(amount), QStringLiteral("王五"), QString::fromUtf8(account),
                              QStringLiteral("系统管理员"), QStringLiteral("总店"), QStringLiteral("日常"),
                              QDateTime(day, QTime(9, 0))});
    }

    void open() {
        window->show();
        QApplication::processEvents();
    }
    void showAsOf(QDate asOf) {
        window->asOfDate->setFocus();
        window->asOfDate->setDate(asOf);
        QTest::keyClick(window->asOfDate, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Clicks a bar of a chart on the screen, as the user would.
    static void clickBar(OverviewChart* chart, int category) {
        QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, chart->barPosition(category));
    }

    std::unique_ptr<OverviewWindow> window;
};

// The movement report as the user would run it: its footer count and sum, and its rows' money in and out
// without the transfers, through its own statements.
struct Movements {
    Money footer;
    Money in;
    Money out;
};
Movements movements(const reports::MovementFilter& filter) {
    store::QueryModel list(DM1.ADOConnection1);
    reports::openMovements(list, filter);
    Movements found{list.sum(QStringLiteral("金额")), {}, {}};
    store::Query rows(DM1.ADOConnection1);
    rows.setSql(reports::movementStatement(filter));
    for (rows.open(); !rows.eof(); rows.next()) {
        if (rows.text(QStringLiteral("类别")) == reports::transferCategory)
            continue;
        const Money amount = rows.money(QStringLiteral("金额"));
        (amount.isNegative() ? found.out : found.in) += amount;
    }
    return found;
}

// The figures as of several days, each compared with the report it stands for, as that report shows them.
class OverviewFiguresTest : public OverviewTest, public ::testing::WithParamInterface<QDate> {};

TEST_P(OverviewFiguresTest, EveryChartAgreesWithTheReportItMirrors) {
    open();
    const QDate asOf = GetParam();
    showAsOf(asOf);
    const OverviewFigures& figures = window->figures();
    ASSERT_EQ(figures.asOf, asOf);

    // Balances: each account's movements up to the date add up to its bar; the total is theirs.
    Money total;
    for (const OverviewFigures::Balance& balance : figures.balances) {
        reports::MovementFilter filter;
        filter.account = balance.account;
        filter.dates = ui::DateRange{QDate(2000, 1, 1), asOf};
        EXPECT_EQ(movements(filter).footer, balance.amount) << balance.account.toStdString();
        total += balance.amount;
    }
    EXPECT_EQ(figures.balanceTotal, total);
    // After the last booking they are the balances the balances window lists.
    if (asOf >= QDate(2026, 3, 10)) {
        store::QueryModel list(DM1.ADOConnection1);
        funds::openBalanceList(list);
        std::map<QString, Money> listed;
        for (int row = 0; row < list.rowCount(); ++row)
            listed[list.text(row, QStringLiteral("银行账户"))] = *Money::parse(list.text(row, QStringLiteral("金额")));
        std::map<QString, Money> charted;
        for (const OverviewFigures::Balance& balance : figures.balances)
            charted[balance.account] = balance.amount;
        EXPECT_EQ(charted, listed);
    }
    QStringList barTexts;
    for (const OverviewFigures::Balance& balance : figures.balances)
        barTexts << balance.amount.toDisplayString();
    EXPECT_EQ(window->balancesChart->amountTexts(), barTexts);

    // Aging: the totals are the footers of the aging window as of the same day, its first rows the top lists.
    reports::AgingWindow aging;
    aging.prepare({Side::Receivable, asOf, {}, {}});
    aging.show();
    QApplication::processEvents();
    for (const auto& [side, grid] :
         {std::pair{Side::Receivable, aging.receivablesGrid}, std::pair{Side::Payable, aging.payablesGrid}}) {
        const OverviewFigures::Aging& figure = figures.aging(side);
        EXPECT_EQ(grid->footerText(3), figure.open.toDisplayString());
        for (int b = 0; b < 5; ++b)
            EXPECT_EQ(grid->footerText(4 + b), figure.buckets[std::size_t(b)].toDisplayString()) << b;
        QStringList names, amounts;
        for (int row = 0; row < grid->model()->rowCount() && names.size() < reports::topMerchantCount; ++row) {
            const Money open = *Money::parse(grid->model()->text(row, QStringLiteral("未结金额")));
            if (open > Money()) {
                names << grid->model()->text(row, QStringLiteral("商家"));
                amounts << open.toDisplayString();
            }
        }
        const OverviewChart* chart = side == Side::Receivable ? window->owingUsChart : window->owedByUsChart;
        EXPECT_EQ(chart->names(), names);
        EXPECT_EQ(chart->amountTexts(), amounts);
    }
    aging.hide();
    // A customer's open total is what the bill query lists for them when nothing was paid after the date.
    for (const OverviewFigures::Merchant& merchant : figures.owingUs) {
        if (merchant.name == "甲" && asOf < QDate(2026, 2, 12))
            continue; // 300 paid on 2026-02-12 was still open then
        reports::BillFilter bills;
        bills.merchant = merchant.name;
        bills.dates = ui::DateRange{QDate(2000, 1, 1), asOf};
        Money listed;
        store::Query rows(DM1.ADOConnection1);
        rows.setSql(reports::billStatement(reports::BillTable::Receivables, bills));
        for (rows.open(); !rows.eof(); rows.next())
            listed += rows.money(QStringLiteral("金额"));
        EXPECT_EQ(listed, merchant.open) << merchant.name.toStdString();
    }

    // Money in and out: each month as the movement report lists it, transfers left out; the net is its footer.
    ASSERT_EQ(figures.months.size(), 12);
    EXPECT_EQ(figures.months.first().first, QDate(asOf.year(), asOf.month(), 1).addMonths(-11));
    EXPECT_EQ(figures.months.last().days.to, asOf);
    for (const OverviewFigures::Month& month : figures.months) {
        reports::MovementFilter filter;
        filter.dates = month.days;
        const Movements listed = movements(filter);
        EXPECT_EQ(month.in, listed.in) << month.first.toString().toStdString();
        EXPECT_EQ(month.out, listed.out) << month.first.toString().toStdString();
        EXPECT_EQ(month.net(), listed.footer) << month.first.toString().toStdString();
    }
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(AsOfDates, OverviewFiguresTest,
                         ::testing::Values(today, QDate(2026, 1, 31), QDate(2026, 3, 10), QDate(2025, 7, 1)));

// Today's figures as the window shows them, worked out by hand from the books above.
TEST_F(OverviewTest, OpensOnTodayWithTheTotalsAboveTheChartsAndWhatIsLeftOut) {
    open();
    EXPECT_EQ(window->windowTitle(), "经营概况");
    EXPECT_EQ(window->asOfDate->date(), today);
    QStringList totals;
    for (const QLabel* label : window->figureLabels)
        totals << label->text().remove(QRegularExpression("<[^>]*>"));
    EXPECT_EQ(totals, (QStringList{"账户余额合计8640.50 元", "应收款未结3239.56 元", "应付款未结1588.25 元",
                                   "近十二个月收入801.00 元", "近十二个月支出160.50 元", "近十二个月净额640.50 元"}));
    EXPECT_EQ(window->balancesChart->names(), (QStringList{"现金账户", "工商银行"}));
    EXPECT_EQ(window->balancesChart->amountTexts(), (QStringList{"6840.50", "1800.00"}));
    EXPECT_EQ(window->agingChart->names(), (QStringList{"应收款", "应付款"}));
    EXPECT_EQ(window->agingChart->amountTexts(), (QStringList{"3239.56", "1588.25"}));
    EXPECT_EQ(window->owingUsChart->names(), (QStringList{"乙", "甲", "丙"}));
    EXPECT_EQ(window->owedByUsChart->names(), (QStringList{"丁", "乙"}));
    EXPECT_EQ(window->flowChart->names(), (QStringList{"4", "5", "6", "7", "8", "9", "10", "11", "12", "1", "2", "3"}));
    EXPECT_EQ(window->flowChart->tips()[10], "2026年2月\n收入：800.00 元\n支出：0.00 元\n净额：800.00 元");
    EXPECT_EQ(window->notesLabel->text(), "应收款：另有 1 笔日期晚于截止日期的款项（合计 8.00 元）未计入。");
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

// Each kind of bar opens the report behind it, on that bar's figures; closing it shows the overview afresh.
struct BarCase {
    const char* name;
    OverviewChart* OverviewWindow::*chart;
    int category;
    const char* window;
    std::function<QString(OverviewWindow&)> shown; // what the opened window shows
    const char* expected;
};

QString movementFilterShown(OverviewWindow& w) {
    const reports::Tzhichubaobiao& m = *w.movementWindow;
    return QStringList{m.ComboBox3->currentText(), m.CheckBox1->isChecked() ? "全部日期" : "",
                       m.DateTimePicker1->date().toString(Qt::ISODate), m.DateTimePicker2->date().toString(Qt::ISODate),
                       m.DBGridEh1->footerText(4)}
        .join(u'|');
}

QString statementShown(OverviewWindow& w) {
    const reports::StatementWindow& s = *w.statementWindow;
    return QStringList{s.sideBox->currentText(), s.merchantBox->currentText(), s.asOfDate->date().toString(Qt::ISODate),
                       s.totalLabel->text().section(u'　', 0, 0)}
        .join(u'|');
}

QString agingShown(OverviewWindow& w) {
    const reports::AgingWindow& a = *w.agingWindow;
    return QStringList{a.tabs->tabText(a.tabs->currentIndex()), a.asOfDate->date().toString(Qt::ISODate),
                       a.currentGrid()->footerText(3)}
        .join(u'|');
}

class OverviewBarTest : public OverviewTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(OverviewBarTest, OpensTheWindowBehindTheBarWithItsFilterSet) {
    const BarCase& bar = GetParam();
    open();
    QString seen;
    dialogs->onModal(QString::fromLatin1(bar.window), [&](QDialog&) {
        seen = bar.shown(*window);
        // A booking made meanwhile shows when the overview is back.
        book(funds::BookingType::Income, "1000", "现金账户", today);
    });
    clickBar(window.get()->*bar.chart, bar.category);
    EXPECT_EQ(dialogs->modalWindows, QStringList{bar.window});
    EXPECT_EQ(seen, QString::fromUtf8(bar.expected));
    EXPECT_EQ(window->figures().balanceTotal, yuan("9640.5"));
    EXPECT_EQ(window->balancesChart->amountTexts().first(), "7840.50");
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Bars, OverviewBarTest,
                         ::testing::Values(
                             // The account's journal up to the date: its footer is the bar's balance.
                             BarCase{"Account", &OverviewWindow::balancesChart, 0, "Tzhichubaobiao",
                                     movementFilterShown, "现金账户||2025-01-01|2026-03-04|6840.50"},
                             BarCase{"SecondAccount", &OverviewWindow::balancesChart, 1, "Tzhichubaobiao",
                                     movementFilterShown, "工商银行||2026-01-15|2026-03-04|1800.00"},
                             // The month's movements, the transfer's two rows among them.
                             BarCase{"Month", &OverviewWindow::flowChart, 10, "Tzhichubaobiao", movementFilterShown,
                                     "全部银行账户||2026-02-01|2026-02-28|800.00"},
                             BarCase{"MonthSoFar", &OverviewWindow::flowChart, 11, "Tzhichubaobiao",
                                     movementFilterShown, "全部银行账户||2026-03-01|2026-03-04|-120.50"},
                             BarCase{"Customer", &OverviewWindow::owingUsChart, 1, "StatementWindow", statementShown,
                                     "应收款|甲|2026-03-04|未结金额合计：1234.56 元"},
                             BarCase{"Supplier", &OverviewWindow::owedByUsChart, 0, "StatementWindow", statementShown,
                                     "应付款|丁|2026-03-04|未结金额合计：1500.25 元"},
                             BarCase{"Payables", &OverviewWindow::agingChart, 1, "AgingWindow", agingShown,
                                     "应付款|2026-03-04|1588.25"}),
                         [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

// With many accounts the largest nine stand alone and the rest make one bar, which opens every account.
TEST_F(OverviewTest, ManyAccountsShowTheLargestAndTheRestTogether) {
    for (int i = 1; i <= 11; ++i)
        book(funds::BookingType::Income, QByteArray::number(i).constData(),
             QStringLiteral("账户%1").arg(i, 2, 10, QChar(u'0')).toUtf8().constData(), today);
    open();
    EXPECT_EQ(window->balancesChart->names(), (QStringList{"现金账户", "工商银行", "账户11", "账户10", "账户09",
                                                           "账户08", "账户07", "账户06", "账户05", "其余4个账户"}));
    EXPECT_EQ(window->balancesChart->amountTexts().last(), "10.00");
    QString seen;
    dialogs->onModal("Tzhichubaobiao", [&](QDialog&) { seen = movementFilterShown(*window); });
    clickBar(window->balancesChart, 9);
    EXPECT_EQ(seen, "全部银行账户|全部日期|2026-03-04|2026-03-04|8783.50");
}

// A bar leads only where the operator's permissions lead: the movement report has its own flag.
TEST_F(OverviewTest, ABarOpensNothingTheOperatorMayNotUse) {
    QObject menu;
    auto* movements = new QAction(QStringLiteral("银行账户资金收支明细"), &menu);
    ui::registerMenuItem(QStringLiteral("N25"), movements);
    movements->setEnabled(false);
    open();
    clickBar(window->balancesChart, 0);
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
    const auto refusal = dialogs->only();
    EXPECT_EQ(refusal.text, "您没有使用“银行账户资金收支明细”的权限！");
    EXPECT_EQ(refusal.icon, ui::Icon::Error);
    ui::unregisterMenuItems();
}

// Reopening shows today's figures, whatever date was chosen before and whatever changed meanwhile.
TEST_F(OverviewTest, ReopeningShowsTodayAfresh) {
    open();
    showAsOf(QDate(2025, 12, 31));
    EXPECT_EQ(window->figures().balanceTotal, yuan("7961"));
    window->hide();
    book(funds::BookingType::Expenditure, "60", "工商银行", today);
    open();
    EXPECT_EQ(window->asOfDate->date(), today);
    EXPECT_EQ(window->figures().balanceTotal, yuan("8580.5"));
    EXPECT_EQ(window->balancesChart->amountTexts(), (QStringList{"6840.50", "1740.00"}));
}

// On a server ledger another seat's booking shows in the open overview without a click.
TEST_F(OverviewTest, AnotherSeatsBookingShowsWithoutAClick) {
    if (!testing_support::onServer())
        GTEST_SKIP() << "seats of a server ledger";
    open();
    EXPECT_EQ(window->figures().balanceTotal, yuan("8640.5"));
    store::Connection otherSeat;
    otherSeat.openServer(testing_support::testServer());
    otherSeat.transaction([&] {
        otherSeat.run(store::Statement(QStringLiteral("insert into 应收款还款记录 (编号,分店,类别,银行账户,日期,金额) "
                                                      "values ('9','总店','日常收支','工商银行','%1',-600000)")
                                           .arg(today.toString(Qt::ISODate))));
    });
    QTRY_COMPARE_WITH_TIMEOUT(window->figures().balanceTotal, yuan("8580.5"), 3000);
    EXPECT_EQ(window->balancesChart->amountTexts(), (QStringList{"6840.50", "1740.00"}));
}

// The picture is the printed page: A4 landscape at 150 dpi, written under the name the user chose.
TEST_F(OverviewTest, SavePictureWritesTheWholeOverviewAsA150DpiPng) {
    open();
    dialogs->nextFile(std::nullopt);
    window->pictureButton->click();
    EXPECT_TRUE(dialogs->shown.isEmpty()) << "a cancelled dialog writes nothing";
    EXPECT_EQ(dialogs->fileRequests.value(0).directory, "经营概况20260304.png");

    dialogs->nextFile(ui::FileDialogResult{path("概况"), 1});
    window->pictureButton->click();
    EXPECT_EQ(dialogs->only().text, "经营概况已保存为图片：" + path("概况.png"));
    const QImage picture(path("概况.png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(1754, 1240));
    EXPECT_EQ(qRound(picture.dotsPerMeterX() * 0.0254), 150);
    // Charts were drawn on it: far more than the white of an empty page.
    int coloured = 0;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4)
            coloured += QColor(picture.pixel(x, y)).saturation() > 80 ? 1 : 0;
    EXPECT_GT(coloured, 2000);
}

// The printout goes through the preview, landscape, with the title, the totals and every chart.
TEST_F(OverviewTest, PrintGoesThroughALandscapePreview) {
    open();
    const QString file = path("overview.pdf");
    dialogs->onModal("overviewPreview", [&](QDialog& shown) {
        auto& preview = static_cast<QPrintPreviewDialog&>(shown);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageLayout(OverviewWindow::pageLayout());
        emit preview.paintRequested(&printer);
    });
    window->printButton->click();
    EXPECT_EQ(dialogs->modalWindows, QStringList{"overviewPreview"});
    EXPECT_EQ(OverviewWindow::pageLayout().orientation(), QPageLayout::Landscape);
    const QStringList pages = testing_support::pdfPages(file);
    ASSERT_EQ(pages.size(), 1);
    for (const char* expected :
         {"金源商行经营概况", "截止日期：2026-03-04", "账户余额合计：8640.50 元", "应收款未结：3239.56 元", "账户余额",
          "应收应付账龄", "近十二个月收支", "欠我方最多的十个商家", "我方欠款最多的十个商家", "现金账户", "6840.50",
          "3239.56", "另有 1 笔日期晚于截止日期的款项"})
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(expected))) << expected << "\n" << pages[0].toStdString();
}

// Opened from the main window, the overview leaves its menu and toolbar in sight, every time it opens.
TEST_F(OverviewTest, OpensInTheMainWindowsWorkArea) {
    QMainWindow main;
    main.menuBar()->addMenu(QStringLiteral("系统设置"));
    QToolBar* tools = main.addToolBar(QStringLiteral("工具栏"));
    tools->setMinimumHeight(70);
    tools->addAction(QStringLiteral("应收款"));
    main.setCentralWidget(new QWidget);
    main.setGeometry(0, 0, 1280, 800);
    main.show();
    QApplication::processEvents();
    const QRect area(main.centralWidget()->mapToGlobal(QPoint(0, 0)), main.centralWidget()->size());
    OverviewWindow overview(&main);
    for (int opening = 0; opening < 2; ++opening) {
        overview.show();
        QApplication::processEvents();
        const QRect placed = overview.frameGeometry();
        EXPECT_TRUE(area.contains(placed)) << opening << ": " << placed.y() << " against " << area.y();
        EXPECT_LE(std::abs(placed.center().x() - area.center().x()), 1) << opening;
        overview.hide();
    }
}

// The menu item opens the window and follows the bill query's permission flag.
TEST_F(OverviewTest, MenuItemOpensTheWindowAndFollowsTheBillQueryFlag) {
    QObject menu;
    for (const char* name : {"N15", "N16", "N25", "N28", "N32", "N34", "N35"})
        ui::registerMenuItem(QString::fromLatin1(name), new QAction(QString::fromLatin1(name), &menu));
    QWidget owner;
    reports::createWindows(&owner);
    ui::clickMenuItem("N34");
    EXPECT_EQ(dialogs->modalWindows, QStringList{"OverviewWindow"});

    operators::Flags flags{};
    operators::applyPermissions(flags);
    EXPECT_FALSE(ui::menuItem("N34")->isEnabled());
    flags[9] = true; // 账单查询
    operators::applyPermissions(flags);
    EXPECT_TRUE(ui::menuItem("N34")->isEnabled());
    ui::unregisterMenuItems();
}

// The numbers along a chart's value axis, as drawn: below the plot when the values run across, else left of it.
QStringList axisNumbers(const OverviewChart& chart) {
    const QChart& c = *chart.chart();
    const QList<QAbstractAxis*> across = c.axes(Qt::Horizontal);
    const bool valuesAcross = !across.isEmpty() && qobject_cast<QValueAxis*>(across.first());
    const QRectF plot = c.mapRectToScene(c.plotArea());
    QStringList numbers;
    for (const QGraphicsItem* item : chart.scene()->items(Qt::AscendingOrder)) {
        const auto* label = dynamic_cast<const QGraphicsTextItem*>(item);
        if (!label || !label->isVisible())
            continue;
        const QPointF middle = label->mapToScene(label->boundingRect().center());
        bool number = false;
        QLocale::c().toDouble(label->toPlainText(), &number);
        if (number && (valuesAcross ? middle.y() > plot.bottom() : middle.x() < plot.left()))
            numbers << label->toPlainText();
    }
    return numbers;
}

class OverviewAxisTest : public aging_testing::AgingLedgerTest {};

// Every chart's value axis reads as distinct numbers, on a ledger of nothing but zeros and on one of a few fen.
TEST_F(OverviewAxisTest, EveryAxisShowsDistinctValuesForAnyRange) {
    struct Case {
        const char* name;
        std::function<void()> book;
    };
    const Case cases[] = {
        {"all zero", [] {}},
        {"a few fen",
         [] {
             addEntry("应收款", "甲", "0.3", today.addDays(-40));
             addEntry("应付款", "乙", "0.1", today.addDays(-10));
             funds::bookCashEntry({funds::BookingType::Expenditure, yuan("0.05"), QStringLiteral("王五"),
                                   QStringLiteral("现金账户"), QStringLiteral("系统管理员"), QStringLiteral("总店"),
                                   QStringLiteral("日常"), QDateTime(today.addDays(-1), QTime(9, 0))});
         }},
    };
    for (const Case& c : cases) {
        c.book();
        OverviewWindow window;
        window.show();
        QApplication::processEvents();
        for (const OverviewChart* chart :
             {window.balancesChart, window.agingChart, window.flowChart, window.owingUsChart, window.owedByUsChart}) {
            const QStringList numbers = axisNumbers(*chart);
            if (numbers.isEmpty())
                continue; // a chart with nothing to show has no axes
            EXPECT_GE(numbers.size(), 2) << c.name << " " << chart->objectName().toStdString();
            EXPECT_EQ(QSet<QString>(numbers.cbegin(), numbers.cend()).size(), numbers.size())
                << c.name << " " << chart->objectName().toStdString() << ": " << numbers.join(u' ').toStdString();
        }
    }
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

} // namespace
