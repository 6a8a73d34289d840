#include "ledger/Entries.h"

#include "store/DbError.h"
#include "store/TDM1.h"

using store::DM1;
using store::Statement;

namespace ledger {

namespace {

Statement entryStatement(const char* templateText, const EntryInput& input) {
    return Statement(QString::fromUtf8(templateText))
        .text(QStringLiteral("branch"), input.branch)
        .date(QStringLiteral("date"), input.date)
        .text(QStringLiteral("merchant"), input.merchant)
        .number(QStringLiteral("amount"), input.amount)
        .text(QStringLiteral("remark"), input.remark);
}

// One entry row written in a transaction of its own; its own statement, so no window's result is disturbed.
void writeOne(const Statement& statement) {
    DM1.transaction([&] {
        store::Query write(DM1.ADOConnection1);
        write.setSql(statement);
        write.execSql();
        if (write.rowsAffected() != 1)
            throw store::DbError(entryGoneMessage);
    });
}

} // namespace

void addEntry(const RegisterKind& kind, const EntryInput& input) {
    writeOne(entryStatement(kind.insertStatement, input));
}

void changeEntry(const RegisterKind& kind, const QString& number, const EntryInput& input) {
    bool isNumber = false;
    const qint64 value = number.toLongLong(&isNumber);
    if (!isNumber)
        throw store::DbError(entryGoneMessage);
    writeOne(entryStatement(kind.updateStatement, input).integer(QStringLiteral("number"), value));
}

} // namespace ledger
