/*
 * Implements the modal-dialog seam with Qt widgets and sends each free function through whichever
 * Dialogs object is installed. A function-local static holds the current implementation, and
 * installDialogs swaps a replacement into that slot. Every dialog gets the active modal widget or
 * the active window as its parent. A second static holds an optional clock function that now and
 * today read in place of the system time.
 */
#include "ui/Dialogs.h"

#include "ui/TextLines.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>

namespace ui {

namespace {

// Error becomes Critical, and None or any unlisted value falls through to NoIcon.
QMessageBox::Icon toQt(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Message boxes are owned by the active window, as the user expects them on top of it.
QWidget* owner() {
    // An open modal dialog comes before its window, so a message raised from inside it stacks
    // above it; with neither, the box gets no parent.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// About thirty Chinese characters: a line the eye follows without losing its place.
constexpr int messageLineWidth = 400;

class QtDialogs final : public Dialogs {
public:
    // OK is the default button, so Enter answers yes; any other way of closing the box returns
    // false.
    bool ask(const QString& text, const QString& caption) override {
        const auto box = messageBox(Icon::Question, text, caption, QMessageBox::Ok | QMessageBox::Cancel);
        box->setDefaultButton(QMessageBox::Ok);
        return box->exec() == QMessageBox::Ok;
    }
    void tell(const QString& text, const QString& caption, Icon icon) override {
        messageBox(icon, text, caption, QMessageBox::Ok)->exec();
    }
    void showMessage(const QString& text) override { tell(text, QApplication::applicationName(), Icon::None); }
    void showError(const QString& text) override { tell(text, QApplication::applicationName(), Icon::Error); }

    std::optional<FileDialogResult> saveFileName(const FileDialogRequest& request) override {
        return runFileDialog(request, QFileDialog::AcceptSave);
    }
    std::optional<FileDialogResult> openFileName(const FileDialogRequest& request) override {
        return runFileDialog(request, QFileDialog::AcceptOpen);
    }
    std::optional<QColor> chooseColor(const QColor& initial) override {
        const QColor color = QColorDialog::getColor(initial, owner());
        if (!color.isValid())
            return std::nullopt;
        return color;
    }
    std::optional<QString> askPassword(const QString& text, const QString& caption) override {
        bool ok = false;
        const QString typed = QInputDialog::getText(owner(), caption, text, QLineEdit::Password, {}, &ok);
        if (!ok)
            return std::nullopt;
        return typed;
    }
    void showModal(QDialog& window) override { window.exec(); }

private:
    static std::optional<FileDialogResult> runFileDialog(const FileDialogRequest& request,
                                                         QFileDialog::AcceptMode mode) {
        // The pipe-style filter is converted first, because Qt only understands its own
        // ';;'-separated form.
        QFileDialog dialog(owner(), request.caption, request.directory, qtFilter(request.filter));
        dialog.setAcceptMode(mode);
        // Saving accepts a name that does not exist yet; opening requires an existing file.
        dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!request.confirmOverwrite)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // filterIndex is 1-based: for "Text|*.TXT|CSV|*.CSV", index 2 selects "CSV (*.CSV)". A
        // value outside 1..count leaves Qt's default filter.
        const QStringList filters = dialog.nameFilters();
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[request.filterIndex - 1]);
        // Cancel, or acceptance with no file selected, gives no result.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        // The index goes back to the 1-based form; a chosen filter not found in the list gives -1
        // + 1 = 0.
        return FileDialogResult{dialog.selectedFiles().constFirst(),
                                int(filters.indexOf(dialog.selectedNameFilter())) + 1};
    }
};

// The Qt implementation is created on the first call, whether that call comes from dialogs() or
// from installDialogs(). In the second case it is swapped out at once.
std::unique_ptr<Dialogs>& current() {
    static std::unique_ptr<Dialogs> instance = makeQtDialogs();
    return instance;
}

std::function<QDateTime()>& clock() {
    // Empty by default, which makes now() read the system clock.
    static std::function<QDateTime()> instance;
    return instance;
}

} // namespace

Dialogs& dialogs() {
    return *current();
}

std::unique_ptr<Dialogs> installDialogs(std::unique_ptr<Dialogs> replacement) {
    // After the swap, replacement holds the previous implementation, which the caller can install
    // again to restore it.
    std::swap(current(), replacement);
    return replacement;
}

std::unique_ptr<Dialogs> makeQtDialogs() {
    return std::make_unique<QtDialogs>();
}

std::unique_ptr<QMessageBox> messageBox(Icon icon, const QString& text, const QString& caption,
                                        QMessageBox::StandardButtons buttons) {
    auto box = std::make_unique<QMessageBox>(toQt(icon), caption, QString(), buttons, owner());
    // Broken here rather than by the box, which breaks a long file name anywhere and sets lines touching.
    const QFont font = box->font();
    box->setTextFormat(Qt::RichText);
    box->setText(spacedLines(brokenLines(text, font, messageLineWidth), font));
    return box;
}

bool ask(const QString& text, const QString& caption) {
    return dialogs().ask(text, caption);
}
bool askEach(const QStringList& questions, const QString& caption) {
    // std::all_of stops at the first false, so no question after a Cancel is shown. An empty list
    // asks nothing and returns true.
    return std::all_of(questions.cbegin(), questions.cend(),
                       [&](const QString& question) { return ask(question, caption); });
}
void tell(const QString& text, const QString& caption, Icon icon) {
    dialogs().tell(text, caption, icon);
}
void showMessage(const QString& text) {
    dialogs().showMessage(text);
}
void showError(const QString& text) {
    dialogs().showError(text);
}
std::optional<FileDialogResult> saveFileName(const FileDialogRequest& request) {
    return dialogs().saveFileName(request);
}
std::optional<FileDialogResult> openFileName(const FileDialogRequest& request) {
    return dialogs().openFileName(request);
}
std::optional<QColor> chooseColor(const QColor& initial) {
    return dialogs().chooseColor(initial);
}

std::optional<QString> askPassword(const QString& text, const QString& caption) {
    return dialogs().askPassword(text, caption);
}
void showModal(QDialog& window) {
    dialogs().showModal(window);
}

QString qtFilter(const QString& pipeFilter) {
    // Text without any '|' is taken to be Qt's own format already and is passed through unchanged.
    if (!pipeFilter.contains(u'|'))
        return pipeFilter;
    const QStringList parts = pipeFilter.split(u'|');
    QStringList filters;
    // Parts are read as description/pattern pairs, and a trailing unpaired part is dropped. For
    // example, "Text|*.TXT;*.CSV" becomes "Text (*.TXT *.CSV)", because Qt separates patterns with
    // blanks.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(u';', u' '));
    return filters.join(QStringLiteral(";;"));
}

QDate today() {
    return now().date();
}

QDateTime now() {
    // A clock set with setClock wins; once it is cleared, the system time is read again.
    return clock() ? clock()() : QDateTime::currentDateTime();
}

void setClock(std::function<QDateTime()> replacement) {
    clock() = std::move(replacement);
}

} // namespace ui
