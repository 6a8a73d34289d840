#pragma once

#include "reports/Overview.h"
#include "ui/TaskWindow.h"

#include <QPageLayout>
#include <optional>

class QDateEdit;
class QLabel;
class QPainter;
class QPushButton;

namespace reports {

class AgingWindow;
class OverviewChart;
class StatementWindow;
class Tzhichubaobiao;

// 经营概况: the shop at a glance as of a date. The balances, what is owed both ways and for how long, the money
// in and out of the last twelve months and who owes the most, each as a chart; a bar opens the report behind it
// on that bar's figures.
class OverviewWindow : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit OverviewWindow(QWidget* parent = nullptr);

    QDateEdit* asOfDate;
    QPushButton* refreshButton;  // 刷新
    QPushButton* pictureButton;  // 保存图片
    QPushButton* printButton;    // 打印
    QPushButton* closeButton;    // 退出
    QList<QLabel*> figureLabels; // the totals above the charts, as the printout writes them
    OverviewChart* balancesChart;
    OverviewChart* agingChart;
    OverviewChart* flowChart;
    OverviewChart* owingUsChart;
    OverviewChart* owedByUsChart;
    QLabel* notesLabel; // what the figures leave out
    // The windows behind the bars.
    Tzhichubaobiao* movementWindow;
    AgingWindow* agingWindow;
    StatementWindow* statementWindow;

    void FormShow() override;
    void savePicture();
    void print();

    const OverviewFigures& figures() const { return figures_; }
    // The printed page: A4 landscape.
    static QPageLayout pageLayout();
    // Paints the page with its origin at the top-left of the printable area, `unitsPerMm` device units per mm.
    void paintPage(QPainter& painter, double unitsPerMm);

public slots:
    // Reads every figure again as of the chosen date and redraws the charts.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void showFigures();
    // The totals above the charts: caption and amount.
    QList<std::pair<QString, QString>> totals() const;
    struct AccountBar {
        QString caption;
        std::optional<QString> account; // none for the rest of the accounts together
        store::Money amount;
    };
    // The accounts shown as bars, the largest first: all of them, or the largest and the rest together when there
    // are too many to read.
    QList<AccountBar> accountBars() const;

    void openAccount(int bar);
    void openAging(int bar);
    void openMonth(int month);
    void openMerchant(Side side, int bar);
    // Shows a window behind a bar, when the operator may use its menu item, then shows the figures afresh:
    // whatever was changed meanwhile, here or at another seat.
    void showBehind(const char* menuItem, QDialog& window);

    OverviewFigures figures_;
};

} // namespace reports
