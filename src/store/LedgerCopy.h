#pragma once

#include "store/TDM1.h"

namespace store {

// Copies every row of the ledger's tables from one open ledger into another, whatever their kinds: the
// target's rows (a new ledger's seed rows) are replaced. The target's sort keys go with the names they
// were made for; the program's own tables are never copied. The source is read as one consistent snapshot and
// the target written in one transaction; before that commits, each table's row count and each account's
// balance are compared, and any difference throws DbError with the target left as it was.
void copyLedger(Connection& from, Connection& to);

// Copies an open ledger into an empty server database, which gets the ledger's tables first. When the copy
// fails the tables made for it are dropped again, so the database is as empty as it was.
void copyLedgerToEmptyServer(Connection& from, const ServerLocation& server);

} // namespace store
