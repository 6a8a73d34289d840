#include "BenchSupport.h"

#include <QDir>

namespace bench {

QString ledgerFolder(const QString& fallbackName) {
    const QString folder = qEnvironmentVariable("QANDREL_BENCH_LEDGER", QDir::tempPath() + u'/' + fallbackName);
    QDir().mkpath(folder);
    return folder;
}

void ConfirmingDialogs::tell(const QString& text, const QString&, ui::Icon icon) {
    if (icon == ui::Icon::Error)
        errors << text;
}

void ConfirmingDialogs::showMessage(const QString& text) {
    if (plainMessagesAreErrors_)
        errors << text;
}

} // namespace bench
