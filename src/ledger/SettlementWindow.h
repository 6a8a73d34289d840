#pragma once

#include "ledger/Settlement.h"

#include "ui/TaskWindow.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace store {
class QueryModel;
}
namespace ui {
class AmountEdit;
class PinyinSearchBox;
class RefillingComboBox;
} // namespace ui

namespace ledger {

class TickableEntries;

// What the receivables and payables settlement windows do differently.
struct SettlementWindowConfig {
    QString objectName;
    QString caption;     // of the window and of its left group
    QString listCaption; // of the list's group
    const SettlementSide& side;
    store::QueryModel& query; // the list's grid query
    QString showAllStatement;
    QString searchStatement;
    QString merchantListStatement;
    QString accountListStatement;
    QString doneMessage;
    bool remarkEnterGoesToSettle; // otherwise Enter in the remark moves to the account box
};

// 应收款结账 / 应付款结账: settles open entries singly or ticked in a batch into or out of an account.
class SettlementWindow : public ui::TaskWindow {
    Q_OBJECT
public:
    SettlementWindow(const SettlementWindowConfig& config, QWidget* parent);

    QLineEdit* Edit3; // 账单编号
    QLineEdit* Edit4; // 记账日期
    QLineEdit* Edit5; // 商家
    QLineEdit* Edit6; // 金额
    QPlainTextEdit* Memo2;
    QLineEdit* Edit8; // 分店
    QDateEdit* DateTimePicker1;
    ui::AmountEdit* Edit1;
    QPlainTextEdit* Memo1;
    ui::RefillingComboBox* ComboBox2; // account
    QToolButton* SpeedButton1;
    QLineEdit* Edit2; // the operator, hidden
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QCheckBox* CheckBox1;
    ui::PinyinSearchBox* ComboBox1; // merchant search, found also by pinyin
    QPushButton* BitBtn4;
    QPushButton* BitBtn5;
    QLineEdit* Edit7; // total of the ticked rows
    QPushButton* BitBtn6;
    QTableView* DBAdvListView1;
    QMenu* PopupMenu1;
    QAction* N1;

    TickableEntries& entries() const { return *entries_; }

    void FormShow() override;
    void BitBtn1Click(); // 结账
    void BitBtn2Click(); // 刷新
    void BitBtn4Click(); // 检索
    void BitBtn5Click(); // 显示全部
    void BitBtn6Click(); // 批量结账
    void CheckBox1Click();
    void SpeedButton1Click();
    void DBAdvListView1DblClick();
    void ComboBox1DropDown();
    void ComboBox2DropDown();

private:
    void buildLayout();
    void loadList(const QString& statement, const QString& merchant = {});
    void showTotal();
    void clearEntryPanel();
    ChosenEntry chosenEntry() const;

    SettlementWindowConfig config_;
    TickableEntries* entries_;
};

} // namespace ledger
