/*
 * Shows one name list in a grid bound to the data-module query the kind selects, with buttons to
 * add through the entry dialog and to delete the current row. FormShow reopens the query with
 * listStatement on every show. The entry dialog requeries that same query after each save, so the
 * grid shows new names. openFromMainMenu puts the window behind an administrator check and a
 * confirmation.
 */
#include "masterdata/NameListWindow.h"

#include "access/CurrentOperator.h"
#include "masterdata/NameEntryWindow.h"
#include "store/OperationLog.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/Handler.h"
#include "ui/Named.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace masterdata {

using ui::named;

NameListWindow::NameListWindow(const NameListKind& kind, const QString& className, QWidget* parent)
    : TaskWindow(parent)
    , BitBtn4(named(new QPushButton(QStringLiteral("新增")), "BitBtn4"))
    , BitBtn3(named(new QPushButton(QStringLiteral("删除")), "BitBtn3"))
    , BitBtn5(named(new QPushButton(QStringLiteral("退出")), "BitBtn5"))
    , DBGridEh1(named(new ui::DataGrid, "DBGridEh1"))
    , kind_(kind) {
    setObjectName(className);
    setWindowTitle(QString::fromUtf8(kind.listCaption));

    // One column, titled with the table's column name and 200 wide.
    DBGridEh1->setColumns({{QString::fromUtf8(kind.column), {}, 200, {}}});
    // The grid's model is the query object held by DM1, which the entry dialog also requeries.
    DBGridEh1->setModel(&query());
    auto* list = new QGroupBox(QString::fromUtf8(kind.listGroup));
    (new QVBoxLayout(list))->addWidget(DBGridEh1);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {BitBtn4, BitBtn3, BitBtn5}) {
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list, 1);
    layout->addLayout(buttons);
    resize(360, 320);

    ui::onClick(BitBtn4, this, &NameListWindow::BitBtn4Click);
    ui::onClick(BitBtn3, this, &NameListWindow::BitBtn3Click);
    connect(BitBtn5, &QPushButton::clicked, this, &QDialog::reject);
}

store::QueryModel& NameListWindow::query() const {
    // The pointer to member picks ADOQuery11 for the branch list or ADOQuery12 for the account
    // list.
    return store::DM1.*kind_.query;
}

void NameListWindow::FormShow() {
    query().open(store::Statement(QString::fromUtf8(kind_.listStatement)));
}

void NameListWindow::BitBtn4Click() {
    // Does nothing until setEntryWindow has been called.
    if (entry_)
        ui::showModal(*entry_);
}

void NameListWindow::BitBtn3Click() {
    // An empty list is refused before the question, so there is never a row-less delete.
    if (query().rowCount() == 0) {
        ui::tell(QString::fromUtf8(kind_.emptyListMessage), QStringLiteral("提示"), ui::Icon::Error);
        return;
    }
    if (!ui::ask(QString::fromUtf8(kind_.deleteQuestion), QStringLiteral("删除提示")))
        return;
    {
        // The inner block ends the logged operation right after the row is deleted and before the
        // message box; it is named with the column plus 删除.
        const store::LoggedOperation operation(QString::fromUtf8(kind_.column) + QStringLiteral("删除"));
        DBGridEh1->deleteCurrentRow();
    }
    ui::tell(QString::fromUtf8(kind_.deletedMessage), QStringLiteral("提示"), ui::Icon::Information);
}

void openFromMainMenu(NameListWindow& window) {
    const NameListKind& kind = window.kind();
    // Anyone who is not an administrator gets the refusal and is never asked for confirmation.
    if (!operators::isAdministrator()) {
        ui::tell(QString::fromUtf8(kind.refusal), QStringLiteral("提示"), ui::Icon::Error);
        return;
    }
    if (ui::ask(QString::fromUtf8(kind.confirmation), QStringLiteral("提示")))
        ui::showModal(window);
}

} // namespace masterdata
