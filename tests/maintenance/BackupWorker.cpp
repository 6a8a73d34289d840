// Backs up a ledger file to a target again and again, printing a line after each finished backup, until it
// is killed.
#include "maintenance/Backup.h"
#include "store/DbError.h"

#include <QString>
#include <cstdio>
#include <sqlite3.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <ledger> <target>\n", argv[0]);
        return 2;
    }
    sqlite3* source = nullptr;
    if (sqlite3_open_v2(argv[1], &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const QString target = QString::fromUtf8(argv[2]);
    for (;;) {
        try {
            maintenance::backupDatabase(source, target);
        } catch (const store::DbError& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
        std::puts("done");
        std::fflush(stdout);
    }
}
