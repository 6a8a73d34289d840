#pragma once

#include "ui/Dialogs.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <deque>
#include <functional>

namespace testing_support {

struct Shown {
    enum class Kind { Ask, Tell, Message, Error };
    Kind kind;
    QString text;
    QString caption;
    ui::Icon icon;
};

// The dialogs seam for tests: records every message and answers from a script. A dialog the script did not
// expect (a question without an answer, a file dialog without a name) fails the running test.
class ScriptedDialogs final : public ui::Dialogs {
public:
    // Answers for the next questions, in order.
    void answer(std::initializer_list<bool> answers) { answers_.insert(answers_.end(), answers); }
    // Next file dialog result; std::nullopt cancels.
    void nextFile(std::optional<ui::FileDialogResult> result) { files_.push_back(std::move(result)); }
    void nextColor(std::optional<QColor> color) { colors_.push_back(color); }
    // Next password typed; std::nullopt cancels. Each question asked is recorded in `shown` as an Ask.
    void nextPassword(std::optional<QString> password) { passwords_.push_back(std::move(password)); }
    // What to do when a window is shown modally (by object name). Without an entry the window is shown
    // and closed again, and recorded.
    void onModal(const QString& objectName, std::function<void(QDialog&)> action) {
        modalActions_.push_back({objectName, std::move(action)});
    }

    QList<Shown> shown;
    QStringList modalWindows;                  // object names, in order
    QList<ui::FileDialogRequest> fileRequests; // every file dialog asked for

    QStringList texts() const;
    // The only message shown; fails the test when there was not exactly one. Reading it accounts for it when
    // it is an error.
    Shown only();
    // The error messages not yet accounted for, which are then accounted for. An error that no test accounts
    // for fails the test at its end, so a window cannot show an error a test did not expect.
    QStringList takeErrors();
    const QStringList& unexpectedErrors() const { return errors_; }
    // Forgets what was shown; errors stay to be accounted for.
    void clear();
    bool exhausted() const {
        return answers_.empty() && files_.empty() && colors_.empty() && passwords_.empty() && modalActions_.empty();
    }

    bool ask(const QString& text, const QString& caption) override;
    void tell(const QString& text, const QString& caption, ui::Icon icon) override;
    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
    std::optional<ui::FileDialogResult> saveFileName(const ui::FileDialogRequest& request) override;
    std::optional<ui::FileDialogResult> openFileName(const ui::FileDialogRequest& request) override;
    std::optional<QColor> chooseColor(const QColor& initial) override;
    std::optional<QString> askPassword(const QString& text, const QString& caption) override;
    void showModal(QDialog& window) override;

private:
    std::optional<ui::FileDialogResult> nextFileResult(const ui::FileDialogRequest& request);

    QStringList errors_;
    std::deque<bool> answers_;
    std::deque<std::optional<ui::FileDialogResult>> files_;
    std::deque<std::optional<QColor>> colors_;
    std::deque<std::optional<QString>> passwords_;
    std::deque<std::pair<QString, std::function<void(QDialog&)>>> modalActions_;
};

} // namespace testing_support
