/*
 * Operator management window: a read-only grid of names with masked password markers, a column of
 * check boxes that show the selected operator's flags, and buttons to add, change, delete, refresh
 * or close. loadList is the hub. It rebuilds the grid from operatorsInTableOrder, selects the
 * first row and calls StringGrid1DblClick so the boxes follow the selection, and every button
 * handler ends by calling it. Until setEditWindows has run, adding_ and changing_ are null, and 新增
 * and 修改 only reload the list.
 */
#include "access/Tcaozuorenyuan.h"

#include "access/CurrentOperator.h"
#include "access/Operators.h"
#include "access/Txinzengcaozuo.h"
#include "access/Txiugaicaozuo.h"
#include "ui/Dialogs.h"
#include "ui/Handler.h"
#include "ui/Named.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace operators {

Tcaozuorenyuan::Tcaozuorenyuan(QWidget* parent)
    : TaskWindow(parent) {
    setObjectName(QStringLiteral("Tcaozuorenyuan"));
    setWindowTitle(QStringLiteral("操作人员管理"));

    StringGrid1 = ui::named(new QTableWidget(0, 2), "StringGrid1");
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("操作人员"), QStringLiteral("密码")});
    StringGrid1->horizontalHeader()->setFixedHeight(20);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->setColumnWidth(0, 90);
    StringGrid1->setColumnWidth(1, 85);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setToolTip(QStringLiteral("双击操作人员即在右边显示该操作人员的权限！"));
    // The width is both column widths plus both frames plus 4 pixels of slack, that is 90 + 85 + 2
    // * frame + 4, so the two columns fit without a horizontal scroll bar.
    StringGrid1->setFixedWidth(90 + 85 + 2 * StringGrid1->frameWidth() + 4);
    auto* listGroup = new QGroupBox(QStringLiteral("操作人员列表"));
    (new QVBoxLayout(listGroup))->addWidget(StringGrid1);

    // With one column, the 13 boxes stand in 13 rows.
    QGroupBox* flagGroup = makePermissionGroup(CheckBox, 1);
    // The boxes only show the chosen operator's flags; nothing is saved from them here.
    for (QCheckBox* box : CheckBox) {
        // The boxes ignore clicks and focus, but setChecked from showFlags still changes them.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
    }

    auto* groups = new QHBoxLayout;
    groups->addWidget(listGroup);
    groups->addWidget(flagGroup);

    BitBtn1 = ui::named(new QPushButton(QStringLiteral("新增")), "BitBtn1");
    BitBtn2 = ui::named(new QPushButton(QStringLiteral("修改")), "BitBtn2");
    BitBtn3 = ui::named(new QPushButton(QStringLiteral("删除")), "BitBtn3");
    BitBtn4 = ui::named(new QPushButton(QStringLiteral("刷新")), "BitBtn4");
    BitBtn5 = ui::named(new QPushButton(QStringLiteral("退出")), "BitBtn5");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5})
        buttons->addWidget(button);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The lambda ignores the row and column it is given; StringGrid1DblClick reads the current row
    // through selectedName.
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this,
            [this] { ui::guarded([this] { StringGrid1DblClick(); }); });
    ui::onClick(BitBtn1, this, &Tcaozuorenyuan::BitBtn1Click);
    ui::onClick(BitBtn2, this, &Tcaozuorenyuan::BitBtn2Click);
    ui::onClick(BitBtn3, this, &Tcaozuorenyuan::BitBtn3Click);
    ui::onClick(BitBtn4, this, &Tcaozuorenyuan::BitBtn4Click);
    // 退出 rejects directly, with no handler of its own.
    connect(BitBtn5, &QPushButton::clicked, this, &QDialog::reject);
}

void Tcaozuorenyuan::setEditWindows(Txinzengcaozuo* adding, Txiugaicaozuo* changing) {
    adding_ = adding;
    changing_ = changing;
    // Both saved signals click 刷新, so a save in either edit window reloads this list through
    // BitBtn4Click.
    connect(adding, &Txinzengcaozuo::saved, BitBtn4, &QPushButton::click);
    connect(changing, &Txiugaicaozuo::saved, BitBtn4, &QPushButton::click);
}

void Tcaozuorenyuan::FormShow() {
    loadList();
}

void Tcaozuorenyuan::loadList() {
    // Rows with an empty name are skipped, so grid rows do not line up with positions in the
    // table.
    StringGrid1->setRowCount(0);
    for (const OperatorRow& row : operatorsInTableOrder()) {
        if (row.name.isEmpty())
            continue;
        const int line = StringGrid1->rowCount();
        StringGrid1->insertRow(line);
        // Only hashes are stored; the list tells whether an operator has a password, never what it is.
        const QString shownPassword = row.storedPassword.isEmpty() ? QString() : QStringLiteral("******");
        for (const auto& [column, text] : {std::pair{0, row.name}, std::pair{1, shownPassword}}) {
            auto* cell = new QTableWidgetItem(text);
            cell->setTextAlignment(Qt::AlignCenter);
            StringGrid1->setItem(line, column, cell);
        }
    }
    // With an empty list no row is selected, yet the boxes are still refreshed, which clears them
    // all.
    if (StringGrid1->rowCount() > 0)
        StringGrid1->selectRow(0);
    StringGrid1DblClick();
}

QString Tcaozuorenyuan::selectedName() const {
    // A current row of -1 gives no item, and so an empty name.
    const QTableWidgetItem* cell = StringGrid1->item(StringGrid1->currentRow(), 0);
    return cell ? cell->text() : QString();
}

void Tcaozuorenyuan::StringGrid1DblClick() {
    // When flagsOf finds nothing, Flags{} is all false and every box is cleared.
    showFlags(CheckBox, flagsOf(selectedName()).value_or(Flags{}));
}

void Tcaozuorenyuan::BitBtn1Click() {
    // Without an add window, the click only reloads the list.
    if (adding_)
        ui::showModal(*adding_);
    loadList();
}

void Tcaozuorenyuan::BitBtn2Click() {
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    // The exact administratorName is refused with a message; the list is still reloaded
    // afterwards.
    if (name == administratorName) {
        ui::tell(QStringLiteral("对不起！系统管理员的信息不能修改！如要修改密码，请点击“密码修改”！"),
                 QStringLiteral("提示"), ui::Icon::Error);
    } else if (changing_) {
        // The old name has to be set before showing, because Txiugaicaozuo::FormShow fills its
        // fields and boxes from it.
        changing_->setOldName(name);
        ui::showModal(*changing_);
    }
    loadList();
}

void Tcaozuorenyuan::BitBtn3Click() {
    const QString name = selectedName();
    if (name.isEmpty())
        return;
    if (name == administratorName) {
        ui::tell(QStringLiteral("对不起！系统管理员不能删除！"), QStringLiteral("提示"), ui::Icon::Error);
    } else if (ui::ask(QStringLiteral("确实删除该操作人员？该删除不可恢复！请谨慎操作！"),
                       QStringLiteral("删除记录"))) {
        // Deletion happens only after the user confirms.
        deleteOperator(name);
        ui::tell(QStringLiteral("删除操作人员成功！"), QStringLiteral("提示"), ui::Icon::Information);
    }
    // Every path except an empty selection ends here, so the grid reflects any change made above.
    loadList();
}

void Tcaozuorenyuan::BitBtn4Click() {
    loadList();
}

} // namespace operators
