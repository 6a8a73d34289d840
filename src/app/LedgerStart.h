#pragma once

namespace app {

// Opens the ledger the settings choose. The file beside the program is offered back from a backup when it is
// missing. A server ledger asks for the password when the server wants one, offers to create the ledger in an
// empty database, has the administrator's password set before anyone uses it, and, when it cannot be opened,
// offers to start on the local ledger instead. Throws DbError when no ledger was opened.
void openChosenLedger();

} // namespace app
