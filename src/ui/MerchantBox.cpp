#include "ui/MerchantBox.h"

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

MerchantBox::MerchantBox(QWidget* parent)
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

bool MerchantBox::matchesShown() const {
    return matches_->isVisible();
}

void MerchantBox::loadNames() {
    index_.setNames(source_ ? store::sortedChinese(source_()) : QStringList());
    namesLoaded_ = true;
}

QStringList MerchantBox::namesFound(const QString& typed) {
    loadNames();
    return index_.find(typed);
}

void MerchantBox::textEdited(const QString& typed) {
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

void MerchantBox::showMatches(const QStringList& names) {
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

void MerchantBox::hideMatches() {
    matches_->hide();
}

void MerchantBox::choose(int row) {
    if (row < 0) {
        matches_->setCurrentIndex({});
        matches_->clearSelection();
        return;
    }
    const QModelIndex index = model_->index(row);
    matches_->setCurrentIndex(index);
    matches_->scrollTo(index);
}

void MerchantBox::take(int row) {
    if (row < 0 || row >= model_->rowCount())
        return;
    const QString name = model_->index(row).data().toString();
    hideMatches();
    setEditText(name);
    emit matchTaken();
}

bool MerchantBox::matchKey(int key) {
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

bool MerchantBox::eventFilter(QObject* watched, QEvent* event) {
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

void MerchantBox::showPopup() {
    hideMatches();
    RefillingComboBox::showPopup();
}

void MerchantBox::focusInEvent(QFocusEvent* event) {
    // The names are read afresh for each visit, so a merchant added meanwhile is offered.
    namesLoaded_ = false;
    RefillingComboBox::focusInEvent(event);
}

void MerchantBox::focusOutEvent(QFocusEvent* event) {
    hideMatches();
    RefillingComboBox::focusOutEvent(event);
}

void MerchantBox::hideEvent(QHideEvent* event) {
    hideMatches();
    RefillingComboBox::hideEvent(event);
}

} // namespace ui
