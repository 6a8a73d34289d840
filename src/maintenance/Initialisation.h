#pragma once

namespace maintenance {

// Empties every table and writes the three seed rows (现金账户, 总店, 系统管理员 with every flag and no
// password), in one transaction: a statement that fails leaves the ledger as it was. The settings file and
// the backups are not touched. The operation log and the lock date stay; the log gets one row with the rows each
// table held and each account's balance. While any dated row lies in the closed period nothing is emptied
// (PeriodLocked).
void initialiseLedger();

} // namespace maintenance
