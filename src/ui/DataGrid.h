#pragma once

#include "store/QueryModel.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QTableView;

namespace ui {

class GridFooter;
class GridHeader;

// What the yellow footer shows under a column.
struct Footer {
    enum class Kind { None, Text, RowCount, Sum };
    Kind kind = Kind::None;
    QString text;

    static Footer none() { return {}; }
    static Footer fixed(const QString& text) { return {Kind::Text, text}; }
    static Footer rowCount() { return {Kind::RowCount, {}}; }
    static Footer sum() { return {Kind::Sum, {}}; }
};

struct GridColumn {
    QString field;
    QString title;  // empty: the field name
    int width = 80; // design width; the columns share the grid's width in these proportions, but a column
                    // always gets room for its footer figure and the figures of its first rows
    Footer footer;

    QString shownTitle() const { return title.isEmpty() ? field : title; }
};

// A read-only grid over a grid query: chosen columns with centred titles and cells, whole-row selection, an
// optional one-line yellow footer (texts, row count, column sums from the query), multi-column sorting on a
// title click (Ctrl+click adds a column), the find dialog on Ctrl+F and tool tips for clipped cells and titles.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setColumns(const QList<GridColumn>& columns);
    // Columns whose texts and titles are never cut: like figures, they get room for those of their first rows.
    void keepWhole(const QStringList& fields);
    const QList<GridColumn>& columns() const { return columns_; }
    void setModel(store::QueryModel* model);
    store::QueryModel* model() const { return model_; }

    void setSortingEnabled(bool enabled) { sortingEnabled_ = enabled; }
    bool isSortingEnabled() const { return sortingEnabled_; }
    void setFindEnabled(bool enabled) { findEnabled_ = enabled; }
    void setToolTipsEnabled(bool enabled) { toolTipsEnabled_ = enabled; }
    // Shown as a tool tip where no clipped text needs one, e.g. "单击列头可实现排序".
    void setHint(const QString& hint) { hint_ = hint; }
    const QString& hint() const { return hint_; }

    // The row under the cursor, -1 when the grid shows none.
    int currentRow() const;
    void setCurrentRow(int row);
    // A field of the current row; throws UserError when there is no current row.
    QVariant currentValue(const QString& field) const;
    QString currentText(const QString& field) const;
    // Deletes the current row through the query; throws UserError when there is none.
    void deleteCurrentRow();

    // What the footer shows under a grid column; empty for a column without footer.
    QString footerText(int column) const;
    bool hasFooter() const;

    // The title of a grid column as clicked: Ctrl adds it to the sort instead of replacing the sort.
    void clickTitle(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Opens the find dialog (also Ctrl+F).
    void find();
    // Looks for `text` in the grid's columns (or one of them), from the row after the current one, and
    // makes the first match current; false when none matches.
    bool findNext(const QString& text, int column = -1, bool wholeCell = false);

    QTableView* view() const { return view_; }

signals:
    // A mouse click on a cell (the keyboard does not emit it).
    void cellClicked(int row);
    void cellDoubleClicked(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class GridHeader;
    void fitWidths();
    // The narrowest width that shows the column's footer and the figures of its first rows whole (in a column kept
    // whole, its title and the texts of its first rows too).
    int leastWidth(int column) const;
    // The sort mark of a grid column: 0 for none, else its place among the sort keys (negative: descending).
    int sortMark(int gridColumn) const;
    // The cell's or title's text when it is clipped, otherwise the hint.
    void showToolTip(QPoint globalPos, const QRect& cellRect, const QString& text);
    // Where the user stands, noted before the query is read afresh and found again after it.
    void keepPlace();
    void returnToPlace();

    struct Place {
        int row = -1;
        std::optional<qint64> key;
        int column = 0;
        int topRow = 0;
        int left = 0;
    };

    QList<GridColumn> columns_;
    QStringList wholeFields_;
    store::QueryModel* model_ = nullptr;
    Place keptPlace_;
    QTableView* view_;
    GridHeader* header_;
    GridFooter* footer_;
    QString hint_;
    bool sortingEnabled_ = true;
    bool findEnabled_ = true;
    bool toolTipsEnabled_ = true;
};

} // namespace ui
