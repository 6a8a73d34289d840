/*
 * Builds the history-deletion dialog: a date picker, a table of how many rows and how much money
 * each table would lose, and each bank account's balance now, its change, and its balance
 * afterwards. Changing the date restarts a 300 ms single-shot timer, and its timeout rebuilds both
 * tables from previewHistoryDeletion. FormShow rebuilds them at once. Confirming first flushes any
 * pending preview, then asks the user, takes a safety backup and calls deleteHistoryBefore. A
 * UserError is reported and keeps the dialog open; success closes it through accept.
 */
#include "maintenance/Tzhengli.h"

#include "maintenance/HistoryDeletion.h"
#include "maintenance/MaintenanceWindows.h"
#include "store/DbError.h"
#include "ui/ButtonRow.h"
#include "ui/Dialogs.h"
#include "ui/Handler.h"
#include "ui/Named.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace maintenance {

using ui::named;

namespace {

// Starts with zero rows and is display-only: no editing, selection or focus. Columns stretch
// across the width, and rows come only from setRow.
QTableWidget* previewTable(const QStringList& headers) {
    auto* table = new QTableWidget(0, int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setHighlightSections(false);
    return table;
}

void setRow(QTableWidget* table, int row, const QStringList& cells) {
    for (int column = 0; column < cells.size(); ++column) {
        auto* item = new QTableWidgetItem(cells[column]);
        // The first column holds a name and is left-aligned; every later column is a number and is
        // right-aligned so the digits line up.
        item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, column, item);
    }
}

QString signedAmount(store::Money amount) {
    // Only a positive amount gets a leading '+', so an increase reads apart from a decrease. Zero
    // and negative amounts are shown exactly as toDisplayString gives them.
    return amount > store::Money() ? u'+' + amount.toDisplayString() : amount.toDisplayString();
}

} // namespace

Tzhengli::Tzhengli(QWidget* parent)
    : TaskWindow(parent) {
    setObjectName(QStringLiteral("Tzhengli"));
    setWindowTitle(QStringLiteral("历史数据删除"));

    Label1 = named(new QLabel(QStringLiteral("历史数据删除（请谨慎操作！）\n删除之前最好进行数据库备份")), "Label1");
    Label1->setAlignment(Qt::AlignCenter);
    QFont heading = Label1->font();
    heading.setPixelSize(16);
    heading.setBold(true);
    Label1->setFont(heading);

    // Set to today only here, in the constructor; reopening the dialog keeps the date last picked.
    DateTimePicker1 = named(new QDateEdit(ui::today()), "DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setMinimumWidth(120);

    DeletedRows = named(previewTable({QStringLiteral("数据"), QStringLiteral("删除条数"), QStringLiteral("金额合计")}),
                        "DeletedRows");
    BalanceChanges = named(previewTable({QStringLiteral("银行账户"), QStringLiteral("当前余额"),
                                         QStringLiteral("余额变化"), QStringLiteral("删除后余额")}),
                           "BalanceChanges");
    PreviewNote = named(new QLabel, "PreviewNote");

    BitBtn1 = named(new QPushButton(QStringLiteral("确定")), "BitBtn1");
    BitBtn2 = named(new QPushButton(QStringLiteral("退出")), "BitBtn2");
    for (QPushButton* button : {BitBtn1, BitBtn2})
        button->setMinimumWidth(90);

    auto* dateRow = new QHBoxLayout;
    dateRow->addStretch();
    dateRow->addWidget(new QLabel(QStringLiteral("删除")));
    dateRow->addWidget(DateTimePicker1);
    dateRow->addWidget(new QLabel(QStringLiteral("之前的历史流水数据")));
    dateRow->addStretch();

    auto* preview = new QGroupBox(QStringLiteral("将要删除的数据"));
    auto* previewLayout = new QVBoxLayout(preview);
    previewLayout->addWidget(DeletedRows);
    previewLayout->addWidget(new QLabel(QStringLiteral("账户余额的变化（余额不结转，按剩下的流水重新计算）：")));
    // The stretch factor of 1 gives the balance table the leftover height; refreshPreview fixes
    // the height of DeletedRows to its rows.
    previewLayout->addWidget(BalanceChanges, 1);
    previewLayout->addWidget(PreviewNote);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(dateRow);
    layout->addWidget(preview, 1);
    layout->addLayout(ui::centredButtons({BitBtn1, BitBtn2}));
    resize(560, 560);

    previewTimer_.setSingleShot(true);
    previewTimer_.setInterval(300);
    connect(&previewTimer_, &QTimer::timeout, this, [this] { ui::guarded([this] { refreshPreview(); }); });
    // QTimer::start restarts a running timer, so only a pause of 300 ms triggers a refresh. For
    // example, four changes 100 ms apart give one refresh, 300 ms after the last change.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this] { previewTimer_.start(); });
    ui::onClick(BitBtn1, this, &Tzhengli::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tzhengli::FormShow() {
    // The date stays as last chosen; what it deletes may have changed since.
    previewTimer_.stop();
    // Runs directly rather than through the timer, so the window opens with current figures.
    // Stopping the timer first avoids a second, redundant refresh.
    refreshPreview();
    DateTimePicker1->setFocus();
}

void Tzhengli::refreshPreview() {
    // Emptied first: when the ledger cannot be read, an earlier date's figures must not stand for this one.
    DeletedRows->setRowCount(0);
    BalanceChanges->setRowCount(0);
    PreviewNote->setText(QStringLiteral("无法读取将要删除的数据。"));
    // If this throws, both tables stay empty and the note keeps the unreadable-ledger text set
    // just above.
    const HistoryDeletionPreview preview = previewHistoryDeletion(DateTimePicker1->date());

    DeletedRows->setRowCount(int(preview.tables.size()));
    for (int row = 0; row < preview.tables.size(); ++row) {
        const auto& table = preview.tables[row];
        setRow(DeletedRows, row, {table.name, QString::number(table.rows), table.amount.toDisplayString()});
    }
    // Sizes the table to exactly its rows, so it shows no scrollbar and no blank space. The height
    // is the header height, plus the vertical header's length (the sum of the row heights, counted
    // even while hidden), plus the frame on both sides. For example, a 25 px header, 3 rows of 30
    // px and a 1 px frame give 25 + 90 + 2 = 117.
    DeletedRows->setFixedHeight(DeletedRows->horizontalHeader()->height() + DeletedRows->verticalHeader()->length() +
                                2 * DeletedRows->frameWidth());

    BalanceChanges->setRowCount(int(preview.accounts.size()));
    for (int row = 0; row < preview.accounts.size(); ++row) {
        const auto& account = preview.accounts[row];
        // An account with an empty name gets a placeholder label. The last column is computed here
        // as balance + change and is not read from the preview.
        setRow(BalanceChanges, row,
               {account.name.isEmpty() ? QStringLiteral("（未填账户）") : account.name,
                account.balance.toDisplayString(), signedAmount(account.change),
                (account.balance + account.change).toDisplayString()});
    }

    // totalRows of zero selects the nothing-will-be-deleted note; otherwise the note warns about
    // the receivables and payables that will go.
    QString note = preview.totalRows() == 0 ? QStringLiteral("所选日期之前没有数据，不会删除任何记录。")
                                            : QStringLiteral("删除的应收款、应付款是尚未结清的欠款，删除后不再记录。");
    // The backup notice is appended in both cases.
    note += QStringLiteral("\n按“确定”后，程序先把当前账本备份到“backup”文件夹，然后删除。");
    PreviewNote->setText(note);
}

void Tzhengli::BitBtn1Click() {
    // If the date changed within the last 300 ms, the preview is brought up to date first, so the
    // user confirms against figures for the date that will actually be used.
    if (previewTimer_.isActive()) {
        previewTimer_.stop();
        refreshPreview();
    }
    if (!ui::ask(QStringLiteral("确实删除历史数据？该操作不可恢复！"), QStringLiteral("删除核对")))
        return;
    // Returns without deleting anything when the backup does not succeed.
    if (!safetyBackupBefore(QStringLiteral("历史数据删除")))
        return;
    try {
        // Reads the picker's date at the moment of the click.
        deleteHistoryBefore(DateTimePicker1->date());
    } catch (const store::UserError& error) {
        ui::tell(QStringLiteral("历史数据删除失败，已全部撤销，数据没有任何改动。\n%1").arg(error.message()),
                 QStringLiteral("错误"), ui::Icon::Error);
        return;
    }
    ui::tell(QStringLiteral("历史记录删除成功！"), QStringLiteral("提示"), ui::Icon::Information);
    // Only the success path closes the dialog; the error path returns and leaves it open.
    accept();
}

} // namespace maintenance
