#include "ui/PinyinSearchBox.h"

#include "store/ChineseOrder.h"
#include "ui/Handler.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QStringListModel>

namespace ui {

namespace {
constexpr int visibleRows = 10;
}

PinyinSearchBox::PinyinSearchBox(QWidget* parent)
    : RefillingComboBox(parent)
    , matches_(new QListView(this))
    , model_(new QStringListModel(this)) {
    setSorted(true);
    // A window of its own that never takes the focus: the typing goes on in the box.
    matches_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    matches_->setAttribute(Qt::WA_ShowWithoutActivating);
    matches_->setFocusPolicy(Qt::NoFocus);
    matches_->viewport()->setFocusPolicy(Qt::NoFocus);
    matches_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    matches_->setSelectionMode(QAbstractItemView::SingleSelection);
    matches_->setUniformItemSizes(true);
    matches_->setModel(model_);
    matches_->hide();
    connect(matches_, &QListView::clicked, this, [this](const QModelIndex& index) { take(index.row()); });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& typed) { textEdited(typed); });
    lineEdit()->installEventFilter(this);
    installEventFilter(this);
}

bool PinyinSearchBox::matchesShown() const {
    return matches_->isVisible();
}

void PinyinSearchBox::loadNames() {
    index_.setNames(source_ ? store::sortedChinese(source_()) : QStringList());
    namesLoaded_ = true;
}

QStringList PinyinSearchBox::namesFound(const QString& typed) {
    loadNames();
    return index_.find(typed);
}

void PinyinSearchBox::textEdited(const QString& typed) {
    if (typed.trimmed().isEmpty()) {
        hideMatches();
        return;
    }
    if (!namesLoaded_)
        guarded([this] { loadNames(); });
    if (!namesLoaded_) {
        hideMatches();
        return;
    }
    showMatches(index_.find(typed));
}

void PinyinSearchBox::showMatches(const QStringList& names) {
    if (names.isEmpty()) {
        hideMatches();
        return;
    }
    model_->setStringList(names);
    // The first match is chosen (an exact match comes first), so Enter takes what the typed initials
    // found; Up above it leaves the list and Enter then keeps the typed text.
    choose(0);
    const int rowHeight = qMax(matches_->sizeHintForRow(0), fontMetrics().height());
    const int frame = 2 * matches_->frameWidth();
    const int rows = qMin<int>(visibleRows, names.size());
    const int width = qMax(this->width(), matches_->sizeHintForColumn(0) + frame + 24);
    QPoint at = mapToGlobal(QPoint(0, height()));
    const int height = rows * rowHeight + frame;
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        if (at.y() + height > available.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - height);
    }
    matches_->setGeometry(QRect(at, QSize(width, height)));
    if (!matches_->isVisible()) {
        matches_->show();
        // Installed again so that this box sees its keys before the window's Enter walk does.
        installEventFilter(this);
        lineEdit()->installEventFilter(this);
    }
}

void PinyinSearchBox::hideMatches() {
    matches_->hide();
}

void PinyinSearchBox::choose(int row) {
    if (row < 0) {
        matches_->setCurrentIndex({});
        matches_->clearSelection();
        return;
    }
    const QModelIndex index = model_->index(row);
    matches_->setCurrentIndex(index);
    matches_->scrollTo(index);
}

void PinyinSearchBox::take(int row) {
    if (row < 0 || row >= model_->rowCount())
        return;
    const QString name = model_->index(row).data().toString();
    hideMatches();
    setEditText(name);
    emit matchTaken();
}

bool PinyinSearchBox::matchKey(int key) {
    const QModelIndex current = matches_->currentIndex();
    const int row = current.isValid() && matches_->selectionModel()->isSelected(current) ? current.row() : -1;
    const int last = model_->rowCount() - 1;
    switch (key) {
    case Qt::Key_Down:
        choose(qMin(row + 1, last));
        return true;
    case Qt::Key_Up:
        choose(row - 1);
        return true;
    case Qt::Key_PageDown:
        choose(qMin(row + visibleRows, last));
        return true;
    case Qt::Key_PageUp:
        choose(row < 0 ? -1 : qMax(row - visibleRows, 0));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The box already holding the chosen name (an exact match) has nothing to take: Enter goes on.
        if (row >= 0 && model_->index(row).data().toString() != currentText()) {
            take(row);
            return true;
        }
        hideMatches();
        return false;
    case Qt::Key_Escape:
        hideMatches();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        hideMatches();
        return false;
    default:
        return false;
    }
}

bool PinyinSearchBox::eventFilter(QObject* watched, QEvent* event) {
    // The same key may come by the line edit and then by the box itself: handle it once.
    if (event->type() == QEvent::KeyPress && matches_->isVisible()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (matchKey(key->key())) {
            key->accept();
            return true;
        }
    }
    return RefillingComboBox::eventFilter(watched, event);
}

void PinyinSearchBox::showPopup() {
    hideMatches();
    RefillingComboBox::showPopup();
}

void PinyinSearchBox::focusInEvent(QFocusEvent* event) {
    // The names are read afresh for each visit, so a merchant added meanwhile is offered.
    namesLoaded_ = false;
    RefillingComboBox::focusInEvent(event);
}

void PinyinSearchBox::focusOutEvent(QFocusEvent* event) {
    hideMatches();
    RefillingComboBox::focusOutEvent(event);
}

void PinyinSearchBox::hideEvent(QHideEvent* event) {
    hideMatches();
    RefillingComboBox::hideEvent(event);
}

} // namespace ui
