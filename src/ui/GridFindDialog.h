#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace ui {

class DataGrid;

// The grid's find dialog: a text, the column to look in (or all of them) and whole-cell matching; each
// "查找下一个" makes the next matching row current.
class GridFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit GridFindDialog(DataGrid& grid);

    QLineEdit* findText() const { return findText_; }
    QComboBox* column() const { return column_; }
    QCheckBox* wholeCell() const { return wholeCell_; }
    void findNext();

private:
    DataGrid& grid_;
    QLineEdit* findText_;
    QComboBox* column_;
    QCheckBox* wholeCell_;
};

} // namespace ui
