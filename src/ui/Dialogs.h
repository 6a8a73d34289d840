#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <memory>
#include <optional>

class QDialog;
class QWidget;

namespace ui {

enum class Icon { None, Information, Warning, Error, Question };

struct FileDialogRequest {
    QString caption;
    QString directory;   // starting folder or file name
    QString filter;      // "文本|*.TXT|CSV|*.CSV" style or Qt's "文本 (*.txt);;…"
    int filterIndex = 1; // 1-based, as the windows remember it
    bool confirmOverwrite = true;
};

struct FileDialogResult {
    QString fileName;
    int filterIndex = 1;
};

// Everything modal goes through this seam, so tests can run every window headless and see each message.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // OK/Cancel with the question icon; true only for OK.
    virtual bool ask(const QString& text, const QString& caption) = 0;
    // OK only.
    virtual void tell(const QString& text, const QString& caption, Icon icon) = 0;
    // The plain message dialog: the program title as caption, no icon.
    virtual void showMessage(const QString& text) = 0;
    // The default error display for anything a handler did not catch.
    virtual void showError(const QString& text) = 0;
    virtual std::optional<FileDialogResult> saveFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<FileDialogResult> openFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<QColor> chooseColor(const QColor& initial) = 0;
    // A password typed into a hidden field; nothing on Cancel.
    virtual std::optional<QString> askPassword(const QString& text, const QString& caption) = 0;
    virtual void showModal(QDialog& window) = 0;
};

// The dialogs in use; the Qt implementation unless a test installed its own. Returns the previous one.
Dialogs& dialogs();
std::unique_ptr<Dialogs> installDialogs(std::unique_ptr<Dialogs> replacement);
std::unique_ptr<Dialogs> makeQtDialogs();

// The box the Qt implementation shows for ask and tell, not yet shown: the text in lines of a readable width,
// spaced so no two lines touch, and never broken inside a file name or path.
std::unique_ptr<QMessageBox> messageBox(Icon icon, const QString& text, const QString& caption,
                                        QMessageBox::StandardButtons buttons);

bool ask(const QString& text, const QString& caption);
// Asks each question in turn and stops at the first Cancel; true when every answer was OK.
bool askEach(const QStringList& questions, const QString& caption);
void tell(const QString& text, const QString& caption, Icon icon);
void showMessage(const QString& text);
void showError(const QString& text);
std::optional<FileDialogResult> saveFileName(const FileDialogRequest& request);
std::optional<FileDialogResult> openFileName(const FileDialogRequest& request);
std::optional<QColor> chooseColor(const QColor& initial);
std::optional<QString> askPassword(const QString& text, const QString& caption);
void showModal(QDialog& window);

// "文本|*.TXT|CSV|*.CSV" → Qt's "文本 (*.TXT);;CSV (*.CSV)"
QString qtFilter(const QString& pipeFilter);

// The clock every window reads; tests fix it.
QDate today();
QDateTime now();
void setClock(std::function<QDateTime()> clock); // an empty function restores the system clock

} // namespace ui
