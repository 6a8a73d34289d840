#pragma once

#include "output/GridExporter.h"
#include "reports/Aging.h"
#include "store/QueryModel.h"
#include "ui/TaskWindow.h"

#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace ui {
class DataGrid;
class RefillingComboBox;
} // namespace ui

namespace reports {

class StatementWindow;

// 对账单与账龄分析: who owes what since when. Two tabs, receivables and payables, list every merchant with
// open entries, the open total and its split by age as of a chosen date; a row opens the merchant's
// statement of account.
class AgingWindow : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit AgingWindow(QWidget* parent = nullptr);
    ~AgingWindow() override;

    QDateEdit* asOfDate;
    ui::RefillingComboBox* branchBox; // 全部分店 first
    QPushButton* queryButton;         // 查询
    QLabel* hintLabel; // what the amounts are; says when the as-of date is before paid-off entries are kept
    QTabWidget* tabs;  // 应收款 / 应付款
    ui::DataGrid* receivablesGrid;
    ui::DataGrid* payablesGrid;
    QLabel* receivablesNote; // entries left out, dated after the as-of date
    QLabel* payablesNote;
    QPushButton* statementButton; // 对账单
    QPushButton* printButton;
    QPushButton* exportButton;
    QPushButton* closeButton;
    QLineEdit* titleBox; // the printed title, hidden
    StatementWindow* statementWindow;

    // What the next opening shows instead of today's figures: the filter's as-of date, branch and side.
    void prepare(const AgingFilter& filter);

    void FormShow() override;
    void runQuery();
    // The statement of the current row's merchant on the current tab (or of none, to choose one).
    void openStatement();
    void print();
    void exportGrid();

    Side currentSide() const;
    ui::DataGrid* currentGrid() const;

private:
    void buildLayout();
    AgingFilter currentFilter(Side side) const;

    std::optional<AgingFilter> prepared_;
    store::QueryModel receivables_;
    store::QueryModel payables_;
    output::GridExporter exporter_;
};

} // namespace reports
