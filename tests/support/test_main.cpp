#include "store/TDM1.h"
#include "ui/Startup.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Every test runs headless; a real display is only for looking at the program.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The same tests on a server ledger: the fixture reads the kind from the environment.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--qandrel-ledger=server") == 0)
            qputenv("QANDREL_LEDGER_KIND", "server");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qandrel"));
    ui::installFontSubstitutions();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    store::DM1.close();
    return result;
}
