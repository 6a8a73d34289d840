#include "ledger/Entries.h"

#include "store/DbError.h"
#include "store/OperationLog.h"
#include "store/PeriodLock.h"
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

// One entry row written in a transaction of its own, logged; its own statement, so no window's result is disturbed.
// A date in the closed period, the entry's old one or its new one, is refused.
void writeOne(const char* operation, const Statement& statement, QDate day) {
    const store::LoggedOperation logged(QString::fromUtf8(operation));
    DM1.transaction([&] {
        store::requireOpenPeriod(DM1.ADOConnection1, day);
        if (store::writeLogged(DM1.ADOConnection1, statement) != 1)
            throw store::DbError(entryGoneMessage);
    });
}

} // namespace

void addEntry(const RegisterKind& kind, const EntryInput& input) {
    writeOne(kind.entryCaption, entryStatement(kind.insertStatement, input), input.date);
}

void changeEntry(const RegisterKind& kind, const QString& number, const EntryInput& input) {
    bool isNumber = false;
    const qint64 value = number.toLongLong(&isNumber);
    if (!isNumber)
        throw store::DbError(entryGoneMessage);
    writeOne(kind.changeCaption, entryStatement(kind.updateStatement, input).integer(QStringLiteral("number"), value),
             input.date);
}

} // namespace ledger
