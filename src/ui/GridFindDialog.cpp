/*
 * Builds the grid's find dialog as a child of the grid and sends each search to the grid's
 * findNext. The column list starts with an all-columns entry followed by each column's shown
 * title, so the combo index minus one is the column index, with -1 meaning all columns. A failed
 * search is reported in an information box, and the dialog stays open for further searches.
 */
#include "ui/GridFindDialog.h"

#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/Handler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace ui {

GridFindDialog::GridFindDialog(DataGrid& grid)
    : QDialog(&grid)
    , grid_(grid)
    , findText_(new QLineEdit(this))
    , column_(new QComboBox(this))
    , wholeCell_(new QCheckBox(QStringLiteral("匹配整个单元格"), this)) {
    setObjectName(QStringLiteral("GridFindDialog"));
    setWindowTitle(QStringLiteral("查找"));
    findText_->setObjectName(QStringLiteral("findText"));
    column_->setObjectName(QStringLiteral("findColumn"));
    wholeCell_->setObjectName(QStringLiteral("wholeCell"));
    column_->addItem(QStringLiteral("全部列"));
    for (const GridColumn& c : grid.columns())
        column_->addItem(c.shownTitle());

    auto* next = new QPushButton(QStringLiteral("查找下一个"), this);
    next->setObjectName(QStringLiteral("findNextButton"));
    // As the default button, it lets Enter in the text field search again.
    next->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // onClick runs findNext through guarded, so an error from the search is shown in a message
    // box.
    onClick(next, this, &GridFindDialog::findNext);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("查找内容："), findText_);
    form->addRow(QStringLiteral("查找范围："), column_);
    form->addRow(QString(), wholeCell_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(next);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void GridFindDialog::findNext() {
    const QString text = findText_->text();
    // The text is passed as typed; an empty text is still sent to the grid.
    if (!grid_.findNext(text, column_->currentIndex() - 1, wholeCell_->isChecked()))
        tell(QStringLiteral("找不到“%1”。").arg(text), QStringLiteral("查找"), Icon::Information);
}

} // namespace ui
