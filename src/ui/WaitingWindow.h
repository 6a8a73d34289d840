#pragma once

namespace ui {

// Shows that a save or a read waits for a lock another program holds on the ledger: a busy cursor at once and,
// once the wait passes a second, one window with 取消 that gives the wait up (the save then fails with its usual
// message at once instead of at the end of the wait). Installed once at start.
void installWaitingWindow();

} // namespace ui
