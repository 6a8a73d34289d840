#pragma once

#include "ui/Dialogs.h"

#include <QStringList>

namespace bench {

// The folder of the synthetic ledger: $QANDREL_BENCH_LEDGER, or `fallbackName` in the temporary folder;
// created when missing.
QString ledgerFolder(const QString& fallbackName = QStringLiteral("qandrel-bench"));

// Answers every question with OK, as an operator who confirms would, opens no dialog and keeps the texts of
// error messages, so a benchmark can stop on the first one. Some windows report their errors in the plain
// message box: `plainMessagesAreErrors` counts those too.
class ConfirmingDialogs final : public ui::Dialogs {
public:
    explicit ConfirmingDialogs(bool plainMessagesAreErrors = false)
        : plainMessagesAreErrors_(plainMessagesAreErrors) {}

    bool ask(const QString&, const QString&) override { return true; }
    void tell(const QString& text, const QString&, ui::Icon icon) override;
    void showMessage(const QString& text) override;
    void showError(const QString& text) override { errors << text; }
    std::optional<ui::FileDialogResult> saveFileName(const ui::FileDialogRequest&) override { return {}; }
    std::optional<ui::FileDialogResult> openFileName(const ui::FileDialogRequest&) override { return {}; }
    std::optional<QColor> chooseColor(const QColor&) override { return {}; }
    void showModal(QDialog&) override {}

    QStringList errors;

private:
    bool plainMessagesAreErrors_;
};

} // namespace bench
