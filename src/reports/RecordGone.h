#pragma once

#include "store/DbError.h"
#include "store/TDM1.h"

namespace reports {

// The row a command was about to undo is no longer in the ledger (another program on the same file undid it
// first). Nothing was changed; the window shows it as a plain refusal and reads its list afresh.
class RecordGone : public store::DbError {
public:
    RecordGone()
        : DbError(QStringLiteral("该记录已不存在（可能已被删除），未做任何更改！")) {}
};

// After a grid query deleted its current row: exactly that row must be gone, else the row had vanished
// under the grid and whatever the operation did before is rolled back.
inline void requireOneRowDeleted() {
    store::Query changes(store::DM1.ADOConnection1);
    changes.setSql(store::Statement("select changes() as 条数"));
    changes.open();
    if (changes.integer(QStringLiteral("条数")) != 1)
        throw RecordGone();
}

} // namespace reports
