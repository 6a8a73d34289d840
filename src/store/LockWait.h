#pragma once

#include <functional>

namespace store {

// While a statement waits for a lock another program holds on the ledger file, the store tells whoever watches
// how long it has waited so far, every few milliseconds; a watcher that answers false gives the wait up, and the
// statement then fails as it would have at the end of its wait. The program shows its waiting window with it.
using LockWaitWatcher = std::function<bool(int waitedMs)>;
void watchLockWaits(LockWaitWatcher watcher);
// For the store while it waits: false once the wait is given up.
bool keepWaiting(int waitedMs);

} // namespace store
