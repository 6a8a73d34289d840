#include "app/AppWindows.h"

#include "app/TMAIN.h"
#include "app/Tguanyu.h"
#include "settings/Tbeijing.h"

namespace app {

AppWindows::AppWindows()
    : TMAIN_(std::make_unique<TMAIN>()) {
    if (!started())
        return;
    QWidget* owner = TMAIN_.get();
    guanyu = new Tguanyu(owner);
    beijing = new settings::Tbeijing(TMAIN_.get(), owner);
    connectMenu();
}

AppWindows::~AppWindows() = default;

bool AppWindows::started() const {
    return TMAIN_->isConnected();
}

void AppWindows::connectMenu() {
    TMAIN& main = *TMAIN_;
    main.openOnClick(QStringLiteral("N17"), beijing);
    main.openOnClick(QStringLiteral("N19"), guanyu);
}

} // namespace app
