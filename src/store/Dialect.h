#pragma once

namespace store {

// The two kinds of ledger: the embedded file and the server. Statements are written once, in the ledger's
// own dialect, and rendered for the engine behind the connection.
enum class Dialect { Sqlite, Postgres };

} // namespace store
