#pragma once

#include <memory>

namespace settings {
class Tbeijing;
}
namespace operators {
class Tcaozuorenyuan;
class Tguaqi;
class Tloginform;
class Txinzengcaozuo;
class Txiugaicaozuo;
class Txiugaimima;
} // namespace operators
namespace ledger {
class Tfujiezhang;
class Tqichu;
class Tshoujiezhang;
} // namespace ledger

namespace app {

class TMAIN;
class Tguanyu;

// The main window and every task window, created once in the fixed start-up order and kept for the whole
// run; the task windows belong to the main window.
class AppWindows {
public:
    AppWindows();
    ~AppWindows();

    // False when the ledger could not be opened: nothing but the main window exists and the program ends.
    bool started() const;

    std::unique_ptr<TMAIN> TMAIN_;
    // In creation order.
    operators::Tloginform* loginform = nullptr;
    operators::Tcaozuorenyuan* caozuorenyuan = nullptr;
    ledger::Tfujiezhang* fujiezhang = nullptr;
    Tguanyu* guanyu = nullptr;
    operators::Tguaqi* guaqi = nullptr;
    ledger::Tshoujiezhang* shoujiezhang = nullptr;
    operators::Txinzengcaozuo* xinzengcaozuo = nullptr;
    operators::Txiugaicaozuo* xiugaicaozuo = nullptr;
    operators::Txiugaimima* xiugaimima = nullptr;
    settings::Tbeijing* beijing = nullptr;
    ledger::Tqichu* qichu = nullptr;

private:
    void connectMenu();
};

} // namespace app
