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
namespace masterdata {
class Tdaoru;
class Tkuming;
class Txinhuiyuan;
class Txinkufang;
class Txinzhanghu;
class Txiugaihuiyuan;
class Tzhanghu;
} // namespace masterdata
namespace ledger {
class Tfujiezhang;
class Tqichu;
class Tshoujiezhang;
class Tyingfukuan;
class Tyingfukuanluzhang;
class Tyingfuxiugai;
class Tyingshoukuan;
class Tyingshoukuanluzhang;
class Tyingshouxiugai;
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
    masterdata::Tdaoru* daoru = nullptr;
    ledger::Tfujiezhang* fujiezhang = nullptr;
    Tguanyu* guanyu = nullptr;
    operators::Tguaqi* guaqi = nullptr;
    masterdata::Tkuming* kuming = nullptr;
    ledger::Tshoujiezhang* shoujiezhang = nullptr;
    masterdata::Txinhuiyuan* xinhuiyuan = nullptr;
    masterdata::Txinkufang* xinkufang = nullptr;
    operators::Txinzengcaozuo* xinzengcaozuo = nullptr;
    masterdata::Txinzhanghu* xinzhanghu = nullptr;
    operators::Txiugaicaozuo* xiugaicaozuo = nullptr;
    masterdata::Txiugaihuiyuan* xiugaihuiyuan = nullptr;
    operators::Txiugaimima* xiugaimima = nullptr;
    ledger::Tyingfukuan* yingfukuan = nullptr;
    ledger::Tyingfukuanluzhang* yingfukuanluzhang = nullptr;
    ledger::Tyingfuxiugai* yingfuxiugai = nullptr;
    ledger::Tyingshoukuan* yingshoukuan = nullptr;
    ledger::Tyingshoukuanluzhang* yingshoukuanluzhang = nullptr;
    ledger::Tyingshouxiugai* yingshouxiugai = nullptr;
    masterdata::Tzhanghu* zhanghu = nullptr;
    settings::Tbeijing* beijing = nullptr;
    ledger::Tqichu* qichu = nullptr;

private:
    void connectMenu();
};

} // namespace app
