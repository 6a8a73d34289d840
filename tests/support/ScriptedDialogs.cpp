/*
 * Records every message shown in `shown`, and errors also in errors_, where they stay until only()
 * or takeErrors() accounts for them. Questions, file dialogs, passwords and colours each take the
 * next reply from their own queue, and an empty queue fails the test and returns a refusal. A
 * modal window is shown and hidden again, and the queued action runs only when its name matches
 * the front of the queue.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>
#include <utility>

namespace testing_support {

QStringList ScriptedDialogs::texts() const {
    QStringList result;
    for (const Shown& s : shown)
        result << s.text;
    return result;
}

// The test fails when the count is not one, but the method still returns the first message, or an
// empty Message when there is none, so the caller can go on. removeOne accounts for a single copy
// of a repeated error.
Shown ScriptedDialogs::only() {
    EXPECT_EQ(shown.size(), 1) << texts().join(u'|').toStdString();
    if (shown.isEmpty())
        return Shown{Shown::Kind::Message, {}, {}, ui::Icon::None};
    if (shown.first().kind == Shown::Kind::Error)
        errors_.removeOne(shown.first().text);
    return shown.first();
}

// Returns the pending errors and leaves the list empty.
QStringList ScriptedDialogs::takeErrors() {
    return std::exchange(errors_, {});
}

// errors_ is left alone, so clearing cannot hide an error no test accounted for.
void ScriptedDialogs::clear() {
    shown.clear();
    modalWindows.clear();
    fileRequests.clear();
}

bool ScriptedDialogs::ask(const QString& text, const QString& caption) {
    shown.append({Shown::Kind::Ask, text, caption, ui::Icon::Question});
    // An unscripted question fails the test and is answered no.
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void ScriptedDialogs::tell(const QString& text, const QString& caption, ui::Icon icon) {
    shown.append({Shown::Kind::Tell, text, caption, icon});
}

void ScriptedDialogs::showMessage(const QString& text) {
    shown.append({Shown::Kind::Message, text, {}, ui::Icon::None});
}

void ScriptedDialogs::showError(const QString& text) {
    shown.append({Shown::Kind::Error, text, {}, ui::Icon::Error});
    errors_.append(text);
}

std::optional<ui::FileDialogResult> ScriptedDialogs::nextFileResult(const ui::FileDialogRequest& request) {
    fileRequests.append(request);
    if (files_.empty()) {
        ADD_FAILURE() << "unexpected file dialog: " << request.caption.toStdString();
        return std::nullopt;
    }
    auto result = files_.front();
    files_.pop_front();
    return result;
}

std::optional<ui::FileDialogResult> ScriptedDialogs::saveFileName(const ui::FileDialogRequest& request) {
    return nextFileResult(request);
}

std::optional<ui::FileDialogResult> ScriptedDialogs::openFileName(const ui::FileDialogRequest& request) {
    return nextFileResult(request);
}

std::optional<QString> ScriptedDialogs::askPassword(const QString& text, const QString& caption) {
    // A password question is recorded as an Ask, like a yes/no question.
    shown.push_back({Shown::Kind::Ask, text, caption, ui::Icon::Question});
    if (passwords_.empty()) {
        ADD_FAILURE() << "unexpected password question: " << text.toStdString();
        return std::nullopt;
    }
    auto password = passwords_.front();
    passwords_.pop_front();
    return password;
}

// Colour requests are not recorded in `shown`.
std::optional<QColor> ScriptedDialogs::chooseColor(const QColor&) {
    if (colors_.empty()) {
        ADD_FAILURE() << "unexpected colour dialog";
        return std::nullopt;
    }
    auto color = colors_.front();
    colors_.pop_front();
    return color;
}

void ScriptedDialogs::showModal(QDialog& window) {
    modalWindows << window.objectName();
    window.show();
    // Only the front action is tried. An action queued for another window stays queued and keeps
    // exhausted() false.
    if (!modalActions_.empty() && modalActions_.front().first == window.objectName()) {
        auto action = std::move(modalActions_.front().second);
        modalActions_.pop_front();
        action(window);
    }
    window.hide();
}

} // namespace testing_support
