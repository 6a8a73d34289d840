#pragma once

#include <memory>

namespace settings {
class Tbeijing;
}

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
    Tguanyu* guanyu = nullptr;
    settings::Tbeijing* beijing = nullptr;

private:
    void connectMenu();
};

} // namespace app
