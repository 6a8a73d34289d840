// Writes the merchant import template at build time: merchant_template <output file>.
#include "masterdata/MerchantTemplate.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: merchant_template <output.xls>\n");
        return 2;
    }
    // QSaveFile replaces the target only on commit, so a failed run leaves no partial template.
    QSaveFile file(arguments[1]);
    // If opening, writing or committing fails, the run stops with the file's error string and
    // exits 1.
    if (!file.open(QIODevice::WriteOnly) || file.write(masterdata::merchantTemplate()) < 0 || !file.commit()) {
        std::fprintf(stderr, "merchant_template: %s\n", qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
