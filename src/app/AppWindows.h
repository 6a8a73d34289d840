#pragma once

#include <memory>

namespace app {

class TMAIN;

// The main window and every task window, created once at start-up by each folder's createWindows and kept
// for the whole run; the task windows belong to the main window.
class AppWindows {
public:
    AppWindows();
    ~AppWindows();

    // False when the ledger could not be opened: nothing but the main window exists and the program ends.
    bool started() const;

    std::unique_ptr<TMAIN> TMAIN_;
};

} // namespace app
