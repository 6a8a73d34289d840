#include "app/AppWindows.h"
#include "app/SingleInstance.h"
#include "app/TMAIN.h"
#include "store/ProgramFolder.h"
#include "store/TDM1.h"
#include "ui/Dialogs.h"
#include "ui/Startup.h"
#include "ui/WaitingWindow.h"

#include <QApplication>
#include <QScreen>
#include <cstdio>

namespace {

bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char** argv) {
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "Qandrel needs a display. Without one, start it under a virtual screen:\n"
                     "  xvfb-run -a -s \"-screen 0 1280x800x24\" %s\n",
                     argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qandrel"));
    // Lets the desktop match the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.qandrel.Qandrel"));

    // The books' folder comes first: the running-copy mark, the settings and the ledger all live in it.
    if (const QString error = store::createDataFolder(); !error.isEmpty()) {
        ui::tell(error, QStringLiteral("错误"), ui::Icon::Error);
        return 1;
    }
    const app::SingleInstance instance;
    if (instance.state() == app::SingleInstance::State::AnotherCopyRuns)
        return 0;
    if (instance.state() == app::SingleInstance::State::Failed) {
        ui::tell(instance.failure(), QStringLiteral("错误"), ui::Icon::Error);
        return 1;
    }

    ui::installFontSubstitutions();
    ui::installChineseTranslation(application);
    ui::installWaitingWindow();
    ui::installProgramFont();

    int result = 1;
    {
        app::AppWindows windows;
        if (windows.started()) {
            // Without a window manager (a bare X server) maximising does nothing, so start at the full size.
            windows.TMAIN_->setGeometry(windows.TMAIN_->screen()->availableGeometry());
            windows.TMAIN_->showMaximized();
            result = QApplication::exec();
        }
    }
    store::DM1.close();
    return result;
}
