/*
 * Puts a QTableView over a store::QueryModel through GridColumnsModel, which maps each grid column
 * to a query field by name. GridHeader draws the sort marks of several sort keys, and GridFooter
 * paints each footer figure under its column by following the header's section positions.
 * fitWidths recomputes the column widths whenever the columns, model, rows or viewport size
 * change. When the query announces a refresh, keepPlace notes the user's place; the model reset
 * that follows then calls returnToPlace instead of moving to the first row. Event filters on the
 * view and on both viewports handle Ctrl+F, tool tips and viewport resizes.
 */
#include "ui/DataGrid.h"

#include "store/DbError.h"
#include "ui/Dialogs.h"
#include "ui/GridFindDialog.h"
#include "ui/Handler.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

namespace ui {

namespace {
// Padding on each side of a cell's text, used both when measuring widths and when painting the
// footer.
constexpr int textMargin = 4;
constexpr int sortMarkWidth = 16; // beside a title
// How many leading rows the column widths make room for; a figure further down shows "…" and its tool tip.
constexpr int figureRowsMeasured = 50;
} // namespace

// The grid's columns over the query: always the grid's own columns, also while the query is closed or lacks
// a field, so titles and footer keep their place.
class GridColumnsModel : public QAbstractTableModel {
public:
    GridColumnsModel(DataGrid& grid, QObject* parent)
        : QAbstractTableModel(parent)
        , grid_(grid) {}

    // The swap sits inside one reset, so the view never sees the old source's rows against the new
    // one. Only resets and row removals of the source are relayed, as matching begin/end pairs of
    // this model.
    void setSource(store::QueryModel* source) {
        beginResetModel();
        if (source_)
            source_->disconnect(this);
        source_ = source;
        if (source_) {
            connect(source_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
            connect(source_, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
            connect(source_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first, last); });
            connect(source_, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
        }
        endResetModel();
    }
    // A new column list changes the column count and every column's field mapping, so the whole
    // model is reset.
    void columnsChanged() {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !source_ ? 0 : source_->rowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(grid_.columns().size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        // Apart from alignment, only DisplayRole and ValueRole are answered; any other role reads
        // as empty.
        if (!source_ || !index.isValid() || (role != Qt::DisplayRole && role != store::QueryModel::ValueRole))
            return {};
        // The field is looked up by name on every call, so a column whose field the query lacks
        // (fieldIndex below zero) shows empty cells.
        const int column = source_->fieldIndex(grid_.columns()[index.column()].field);
        if (column < 0)
            return {};
        const QModelIndex source = source_->index(index.row(), column);
        // Amounts read as an accountant writes them; the value itself stays exact for whoever asks for it.
        if (role == Qt::DisplayRole) {
            // ValueRole is read to learn the value's type; any value other than Money falls
            // through to the source's own display text.
            const QVariant value = source_->data(source, store::QueryModel::ValueRole);
            if (value.metaType() == QMetaType::fromType<store::Money>())
                return value.value<store::Money>().toDisplayString();
        }
        return source_->data(source, role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= grid_.columns().size())
            return {};
        if (role == Qt::DisplayRole)
            return grid_.columns()[section].shownTitle();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }

private:
    DataGrid& grid_;
    store::QueryModel* source_ = nullptr;
};

// Titles with sort marks on several columns; a number beside the mark gives each column's place in the sort.
class GridHeader : public QHeaderView {
public:
    GridHeader(DataGrid& grid, QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
        , grid_(grid) {}

protected:
    // The option is built by hand so the title can carry the key's place. For example, a mark of
    // -2 means the second key, descending: a down arrow, plus " 2" when more than one key sorts.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        if (!rect.isValid())
            return;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        option.text = model()->headerData(logicalIndex, Qt::Horizontal).toString();
        option.textAlignment = Qt::AlignCenter;
        const int mark = grid_.sortMark(logicalIndex);
        if (mark != 0) {
            option.sortIndicator = mark > 0 ? QStyleOptionHeader::SortUp : QStyleOptionHeader::SortDown;
            // A mark is non-zero only when the grid has a model, so model() is not null here.
            if (grid_.model()->sortKeys().size() > 1)
                option.text += QStringLiteral(" %1").arg(std::abs(mark));
        }
        painter->save();
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
        painter->restore();
    }

public:
    // The keys held with the last click, which decide whether it adds a column to the sort.
    Qt::KeyboardModifiers clickModifiers() const { return clickModifiers_; }

protected:
    // The modifiers are stored before the base class runs, because the base class emits
    // sectionClicked during the release and the connected slot reads clickModifiers.
    void mouseReleaseEvent(QMouseEvent* event) override {
        clickModifiers_ = event->modifiers();
        QHeaderView::mouseReleaseEvent(event);
    }

private:
    DataGrid& grid_;
    Qt::KeyboardModifiers clickModifiers_;
};

// The one-line yellow footer, each figure under its column.
class GridFooter : public QWidget {
public:
    GridFooter(DataGrid& grid, QWidget* parent)
        : QWidget(parent)
        , grid_(grid) {}

protected:
    // The footer is a sibling of the view, so section positions are shifted by where the view's
    // viewport starts relative to this widget. For example, with the viewport at x 1 and a section
    // scrolled to -30, the cell starts at -29.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 255, 0));
        const QTableView* view = grid_.view();
        const QHeaderView* header = view->horizontalHeader();
        const int originX = view->viewport()->mapTo(&grid_, QPoint(0, 0)).x() - x();
        painter.setPen(palette().color(QPalette::Mid));
        for (int column = 0; column < grid_.columns().size(); ++column) {
            // The height is one less so that the bottom edge drawn by drawRect stays inside the
            // widget.
            const QRect cell(originX + header->sectionViewportPosition(column), 0, header->sectionSize(column),
                             height() - 1);
            painter.drawRect(cell);
            painter.save();
            painter.setPen(palette().color(QPalette::WindowText));
            // A column the user made too narrow shows the figure's start and "…", never a figure cut at its left.
            const QRect inner = cell.adjusted(textMargin, 0, -textMargin, 0);
            painter.drawText(inner, Qt::AlignCenter,
                             fontMetrics().elidedText(grid_.footerText(column), Qt::ElideRight, inner.width()));
            painter.restore();
        }
    }

private:
    DataGrid& grid_;
};

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent)
    , view_(new QTableView(this))
    , header_(new GridHeader(*this, view_))
    , footer_(new GridFooter(*this, this)) {
    view_->setObjectName(QStringLiteral("gridView"));
    header_->setObjectName(QStringLiteral("gridHeader"));
    footer_->setObjectName(QStringLiteral("gridFooter"));
    view_->setHorizontalHeader(header_);
    // The model is parented to the grid. Elsewhere it is reached through view_->model() and cast
    // back to GridColumnsModel.
    view_->setModel(new GridColumnsModel(*this, this));
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->verticalHeader()->hide();
    view_->setWordWrap(false);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    header_->setSectionsClickable(true);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setHighlightSections(false);
    // The footer is exactly one row's default height.
    footer_->setFixedHeight(view_->verticalHeader()->defaultSectionSize());
    footer_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addWidget(footer_);

    // The viewport filter serves cell tool tips and resizes, the header viewport filter serves
    // title tool tips, and the filter on the view itself catches Ctrl+F.
    view_->viewport()->installEventFilter(this);
    header_->viewport()->installEventFilter(this);
    connect(header_, &QHeaderView::sectionClicked, this,
            [this](int column) { guarded([&] { clickTitle(column, header_->clickModifiers()); }); });
    // Footer cells follow section positions, so resizing a section or scrolling sideways must
    // repaint the footer.
    connect(header_, &QHeaderView::sectionResized, footer_, qOverload<>(&QWidget::update));
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
    auto* columnsModel = static_cast<GridColumnsModel*>(view_->model());
    // A freshly opened or sorted result stands on its first row, as a query's cursor does.
    connect(columnsModel, &QAbstractItemModel::modelReset, this, [this] {
        // Read afresh for another seat's change: the user stays where they were, columns as they set them.
        if (model_ && model_->isRefreshing()) {
            if (model_->isOpen())
                returnToPlace();
            footer_->update();
            return;
        }
        // On an ordinary reset, the widths are refitted because leastWidth measures the new first
        // rows. The header repaints so the sort marks follow a new sort.
        if (view_->model()->rowCount() > 0)
            setCurrentRow(0);
        fitWidths();
        footer_->update();
        header_->viewport()->update();
    });
    // Removed rows change the measured figures and the footer's counts and sums.
    connect(columnsModel, &QAbstractItemModel::rowsRemoved, this, [this] {
        fitWidths();
        footer_->update();
    });
    connect(view_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { emit cellClicked(index.row()); });
    connect(view_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit cellDoubleClicked(index.row()); });
    view_->installEventFilter(this);
}

// The view goes first: while it is taken down it still asks the columns model, which reads our columns.
DataGrid::~DataGrid() {
    delete view_;
}

// columns_ is set before the reset because the model reads it during the reset. The footer shows
// only when some column asks for one.
void DataGrid::setColumns(const QList<GridColumn>& columns) {
    columns_ = columns;
    static_cast<GridColumnsModel*>(view_->model())->columnsChanged();
    footer_->setVisible(hasFooter());
    fitWidths();
}

// Only this grid's aboutToRefresh link to the old model is dropped here; setSource drops the
// columns model's own links.
void DataGrid::setModel(store::QueryModel* model) {
    if (model_)
        disconnect(model_, &store::QueryModel::aboutToRefresh, this, nullptr);
    model_ = model;
    if (model_)
        connect(model_, &store::QueryModel::aboutToRefresh, this, &DataGrid::keepPlace);
    static_cast<GridColumnsModel*>(view_->model())->setSource(model);
    fitWidths();
}

bool DataGrid::hasFooter() const {
    return std::any_of(columns_.cbegin(), columns_.cend(),
                       [](const GridColumn& column) { return column.footer.kind != Footer::Kind::None; });
}

void DataGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitWidths();
}

void DataGrid::keepWhole(const QStringList& fields) {
    wholeFields_ = fields;
    fitWidths();
}

// Each measure adds both margins and 2 pixels. For example, a figure 52 pixels wide needs 52 + 8 +
// 2 = 62. In an ordinary column only values that store::isFigure accepts count. In a kept-whole
// column every text counts, and so does the title with the sort mark's 16 pixels.
int DataGrid::leastWidth(int column) const {
    // Room for the footer figure and for the figures of the first rows, so no total or amount is cut; in a column
    // kept whole, for its title and the texts of its first rows as well.
    int least = 1;
    if (const QString footer = footerText(column); !footer.isEmpty())
        least = footer_->fontMetrics().horizontalAdvance(footer) + 2 * textMargin + 2;
    const bool whole = wholeFields_.contains(columns_[column].field);
    if (whole)
        least = std::max(least, header_->fontMetrics().horizontalAdvance(columns_[column].shownTitle()) +
                                    sortMarkWidth + 2 * textMargin + 2);
    const QAbstractItemModel* shown = view_->model();
    const int rows = std::min(shown->rowCount(), figureRowsMeasured);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = shown->index(row, column);
        const QVariant value = index.data(store::QueryModel::ValueRole);
        if (whole || store::isFigure(value))
            least =
                std::max(least, view_->fontMetrics().horizontalAdvance(index.data().toString()) + 2 * textMargin + 2);
    }
    return least;
}

void DataGrid::fitWidths() {
    int designTotal = 0;
    for (const GridColumn& column : std::as_const(columns_))
        designTotal += column.width;
    const int available = view_->viewport()->width();
    // With no design width, or before the viewport has any width, the current widths stay.
    if (designTotal <= 0 || available <= 0)
        return;
    // The columns share the width in their design proportions; one that would get less than its figures need
    // gets what they need and the others share the rest. When even that does not fit, the grid scrolls.
    const qsizetype count = columns_.size();
    QList<int> least(count);
    for (int i = 0; i < count; ++i)
        least[i] = leastWidth(i);
    QList<bool> atLeast(count, false);
    // Fixing one column at its least width shrinks the others' share and can push another below
    // its least, so passes repeat until none changes. Each pass fixes at least one more column or
    // ends the loop. Negative rest counts as 0, so when the least widths exceed the space every
    // column ends up fixed.
    for (bool changed = true; changed;) {
        changed = false;
        int rest = available;
        int restDesign = 0;
        for (int i = 0; i < count; ++i) {
            if (atLeast[i])
                rest -= least[i];
            else
                restDesign += columns_[i].width;
        }
        for (int i = 0; i < count && restDesign > 0; ++i) {
            if (!atLeast[i] && qint64(columns_[i].width) * std::max(rest, 0) / restDesign < least[i]) {
                atLeast[i] = changed = true;
            }
        }
    }
    // Worked example: 300 pixels, design widths 100/100/100, least widths 40/150/40. The middle
    // column is fixed at 150, and the other two share 150 as 75 and 75.
    int rest = available;
    int restDesign = 0;
    int lastShared = -1;
    for (int i = 0; i < count; ++i) {
        if (atLeast[i]) {
            rest -= least[i];
        } else {
            restDesign += columns_[i].width;
            lastShared = i;
        }
    }
    int used = 0;
    for (int i = 0; i < count; ++i) {
        int width = least[i];
        if (!atLeast[i])
            width = i == lastShared ? std::max(rest - used, least[i])
                                    : int(qint64(columns_[i].width) * rest / std::max(restDesign, 1));
        if (!atLeast[i])
            used += width;
        header_->resizeSection(i, std::max(width, 1));
    }
}

int DataGrid::currentRow() const {
    const QModelIndex current = view_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Column 0 stands for the whole row because selection covers rows; scrollTo brings the row into
// view.
void DataGrid::setCurrentRow(int row) {
    const QModelIndex index = view_->model()->index(row, 0);
    view_->setCurrentIndex(index);
    view_->scrollTo(index);
}

// This runs on aboutToRefresh while the view still holds the old rows. rowAt(0) is -1 when no row
// is shown, hence the max.
void DataGrid::keepPlace() {
    const QModelIndex current = view_->currentIndex();
    keptPlace_ = {.row = current.isValid() ? current.row() : -1,
                  .key = current.isValid() ? model_->rowKey(current.row()) : std::nullopt,
                  .column = current.isValid() ? current.column() : 0,
                  .topRow = std::max(view_->rowAt(0), 0),
                  .left = view_->horizontalScrollBar()->value()};
}

// Worked example: the user stood on row 10 with row 5 at the top. If the key is now on row 12, the
// shift is 2 and the top becomes 7. If the key is gone and 8 rows remain, row 7 becomes current.
void DataGrid::returnToPlace() {
    const int rows = view_->model()->rowCount();
    if (rows == 0 || keptPlace_.row < 0)
        return;
    // The same table row where the query knows its rows, else the same line; a row gone leaves its line.
    int row = keptPlace_.key ? model_->rowOfKey(*keptPlace_.key, keptPlace_.row) : -1;
    if (row < 0)
        row = std::min(keptPlace_.row, rows - 1);
    const int shift = row - keptPlace_.row;
    view_->setCurrentIndex(view_->model()->index(row, keptPlace_.column));
    // The scroll bars learn the new row count only once the rows are laid out again.
    view_->doItemsLayout();
    // Only horizontal scrolling is per pixel, so the vertical scroll bar counts rows and takes a
    // row index directly.
    view_->verticalScrollBar()->setValue(std::clamp(keptPlace_.topRow + shift, 0, rows - 1));
    view_->horizontalScrollBar()->setValue(keptPlace_.left);
}

QVariant DataGrid::currentValue(const QString& field) const {
    if (!model_)
        throw store::UserError(QStringLiteral("没有当前记录，无法读取字段 %1").arg(field));
    return model_->value(currentRow(), field);
}

QString DataGrid::currentText(const QString& field) const {
    if (!model_)
        throw store::UserError(QStringLiteral("没有当前记录，无法读取字段 %1").arg(field));
    return model_->text(currentRow(), field);
}

void DataGrid::deleteCurrentRow() {
    if (!model_)
        throw store::UserError(QStringLiteral("没有当前记录，无法删除"));
    model_->deleteRow(currentRow());
}

// Row counts and sums show only while the query is open; a fixed text always shows. Sums use the
// same display form as the cells.
QString DataGrid::footerText(int column) const {
    if (column < 0 || column >= columns_.size())
        return {};
    const GridColumn& c = columns_[column];
    const bool open = model_ && model_->isOpen();
    switch (c.footer.kind) {
    case Footer::Kind::Text:
        return c.footer.text;
    case Footer::Kind::RowCount:
        return open ? QString::number(model_->rowCount()) : QString();
    case Footer::Kind::Sum:
        return open ? model_->sum(c.field).toDisplayString() : QString();
    case Footer::Kind::None:
        break;
    }
    return {};
}

// For example, with keys [amount descending, date ascending], the amount column gives -1 and the
// date column gives 2.
int DataGrid::sortMark(int gridColumn) const {
    if (!model_ || gridColumn < 0 || gridColumn >= columns_.size())
        return 0;
    const QList<store::SortKey>& keys = model_->sortKeys();
    for (int i = 0; i < keys.size(); ++i)
        if (keys[i].field == columns_[gridColumn].field)
            return keys[i].order == Qt::AscendingOrder ? i + 1 : -(i + 1);
    return 0;
}

// With Ctrl, the column's key flips or is appended as ascending. A plain click flips the key only
// when it is the sole key; otherwise the sort becomes this column ascending. So a plain click on
// amount under [date, amount descending] gives [amount ascending].
void DataGrid::clickTitle(int column, Qt::KeyboardModifiers modifiers) {
    if (!sortingEnabled_ || !model_ || !model_->isOpen() || column < 0 || column >= columns_.size())
        return;
    const QString& field = columns_[column].field;
    // A field the query lacks cannot be sorted on, so the click does nothing.
    if (model_->fieldIndex(field) < 0)
        return;
    QList<store::SortKey> keys = model_->sortKeys();
    const auto existing =
        std::find_if(keys.begin(), keys.end(), [&](const store::SortKey& key) { return key.field == field; });
    auto flipped = [](Qt::SortOrder order) {
        return order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    };
    if (modifiers & Qt::ControlModifier) {
        if (existing != keys.end())
            existing->order = flipped(existing->order);
        else
            keys.append({field, Qt::AscendingOrder});
    } else if (keys.size() == 1 && existing != keys.end()) {
        existing->order = flipped(existing->order);
    } else {
        keys = {{field, Qt::AscendingOrder}};
    }
    model_->sortBy(keys);
}

void DataGrid::find() {
    if (!findEnabled_)
        return;
    GridFindDialog dialog(*this);
    showModal(dialog);
}

// The search starts after the current row (row 0 when currentRow is -1) and does not wrap around.
// It compares text case-insensitively. A column of -1 means every grid column whose field the
// query has.
bool DataGrid::findNext(const QString& text, int column, bool wholeCell) {
    if (!model_ || text.isEmpty())
        return false;
    // The cells as shown, so an amount is found as the user reads it.
    const QAbstractItemModel* shown = view_->model();
    QList<int> gridColumns;
    for (int i = 0; i < columns_.size(); ++i) {
        if (model_->fieldIndex(columns_[i].field) >= 0 && (column < 0 || column == i))
            gridColumns << i;
    }
    for (int row = currentRow() + 1; row < shown->rowCount(); ++row) {
        for (int gridColumn : std::as_const(gridColumns)) {
            const QString cell = shown->index(row, gridColumn).data().toString();
            if (wholeCell ? cell.compare(text, Qt::CaseInsensitive) == 0 : cell.contains(text, Qt::CaseInsensitive)) {
                setCurrentRow(row);
                return true;
            }
        }
    }
    return false;
}

void DataGrid::showToolTip(QPoint globalPos, const QRect& cellRect, const QString& text) {
    // A text counts as clipped when its width plus both margins exceeds the cell's width. With
    // tool tips disabled, only the hint is ever shown.
    const bool clipped = view_->fontMetrics().horizontalAdvance(text) + 2 * textMargin > cellRect.width();
    const QString tip = toolTipsEnabled_ && clipped ? text : hint_;
    // An empty tip hides any tip already shown.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(globalPos, tip, view_);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    // The viewport can change width without the grid resizing, for example when a vertical scroll
    // bar appears.
    if (event->type() == QEvent::Resize && watched == view_->viewport())
        fitWidths();
    if (event->type() == QEvent::KeyPress && watched == view_ &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Find)) {
        guarded([this] { find(); });
        // Ctrl+F is consumed even when find is disabled.
        return true;
    }
    if (event->type() != QEvent::ToolTip)
        return QWidget::eventFilter(watched, event);
    const auto* help = static_cast<QHelpEvent*>(event);
    if (watched == view_->viewport()) {
        const QModelIndex index = view_->indexAt(help->pos());
        const QString text = index.isValid() ? index.data().toString() : QString();
        showToolTip(help->globalPos(), view_->visualRect(index), text);
        return true;
    }
    if (watched == header_->viewport()) {
        const int section = header_->logicalIndexAt(help->pos());
        const QString title = section >= 0 ? columns_[section].shownTitle() : QString();
        // The sort mark takes room from the title as well.
        showToolTip(help->globalPos(), QRect(0, 0, header_->sectionSize(section) - sortMarkWidth, 1), title);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ui
