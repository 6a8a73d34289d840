#pragma once

#include "output/GridExporter.h"
#include "reports/AccountStatement.h"
#include "store/QueryModel.h"
#include "ui/TaskWindow.h"

#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace ui {
class DataGrid;
class PinyinSearchBox;
class RefillingComboBox;
} // namespace ui

namespace reports {

// 对账单: one merchant's open entries with their ages, the settlements of a period, the age buckets and the
// open total in words; printed on A4, saved as PDF or as pictures, its rows exported.
class StatementWindow : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit StatementWindow(QWidget* parent = nullptr);
    ~StatementWindow() override;

    // What the next opening shows; without it the window opens on the receivables with no merchant.
    void prepare(const AgingFilter& filter);

    QComboBox* sideBox;               // 应收款 / 应付款
    ui::PinyinSearchBox* merchantBox; // editable, finds by pinyin; any text is taken as the merchant
    QDateEdit* asOfDate;              // 截止日期
    ui::RefillingComboBox* branchBox; // 全部分店 first
    QDateEdit* fromDate;              // the settlements' period
    QDateEdit* toDate;
    QPushButton* showButton; // 生成对账单
    QLabel* detailsLabel;    // contact, phone, address
    ui::DataGrid* entriesGrid;
    ui::DataGrid* settlementsGrid;
    QLabel* totalLabel; // the open total in figures and words
    QLabel* bucketsLabel;
    QLabel* noteLabel; // entries left out, dated after the as-of date; an as-of date before paid-off entries are kept
    QPushButton* printButton;
    QPushButton* pdfButton;
    QPushButton* pictureButton;
    QPushButton* exportEntriesButton;
    QPushButton* exportSettlementsButton;
    QPushButton* closeButton;

    void FormShow() override;
    void showStatement();
    void print();
    void saveAsPdf();
    void saveAsPictures();
    void exportEntries();
    void exportSettlements();

    // The statement last shown; none before the first.
    const std::optional<AccountStatement>& statement() const { return statement_; }

private:
    void buildLayout();
    AgingFilter currentFilter() const;
    void clearStatement();
    // The statement shown, or a refusal when there is none yet.
    const AccountStatement& shownStatement() const;
    // "<merchant>应收款对账单<date>" without characters a file name cannot hold.
    QString proposedFileName() const;

    std::optional<AgingFilter> prepared_;
    std::optional<AccountStatement> statement_;
    store::QueryModel entries_;
    store::QueryModel settlements_;
    output::GridExporter entriesExporter_;
    output::GridExporter settlementsExporter_;
};

} // namespace reports
