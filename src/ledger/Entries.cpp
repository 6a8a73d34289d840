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

// One entry row written and logged; its own statement, so no window's result is disturbed. A date in the closed
// period, the entry's old one or its new one, is refused.
void writeOne(const Statement& statement, QDate day) {
    store::requireOpenPeriod(DM1.ADOConnection1, day);
    if (store::writeLogged(DM1.ADOConnection1, statement) != 1)
        throw store::DbError(entryGoneMessage);
}

// The entry must still hold what the window showed: another seat may have changed it since. Read under a row
// lock, so no other seat changes it before this change is saved.
void requireAsShown(const RegisterKind& kind, qint64 number, const EntryInput& shown) {
    store::Query entry(DM1.ADOConnection1);
    entry.setSql(Statement(QStringLiteral("select 分店,日期,商家,金额,说明 from %1 where 编号={number} for update")
                               .arg(QString::fromUtf8(kind.table)))
                     .integer(QStringLiteral("number"), number));
    entry.open();
    if (entry.eof())
        throw store::DbError(entryGoneMessage);
    const bool asShown = entry.text(QStringLiteral("分店")) == shown.branch &&
                         QDate::fromString(entry.text(QStringLiteral("日期")).left(10), Qt::ISODate) == shown.date &&
                         entry.text(QStringLiteral("商家")) == shown.merchant &&
                         entry.money(QStringLiteral("金额")) == store::Money::parse(shown.amount) &&
                         entry.text(QStringLiteral("说明")) == shown.remark;
    if (!asShown)
        throw store::DbError(entryChangedElsewhereMessage);
}

} // namespace

void addEntry(const RegisterKind& kind, const EntryInput& input) {
    const store::LoggedOperation logged(QString::fromUtf8(kind.entryCaption));
    DM1.transaction([&] {
        writeOne(entryStatement(kind.insertStatement, input).inserts(QString::fromUtf8(kind.table)), input.date);
    });
}

void changeEntry(const RegisterKind& kind, const QString& number, const EntryInput& shown, const EntryInput& input) {
    bool isNumber = false;
    const qint64 value = number.toLongLong(&isNumber);
    if (!isNumber)
        throw store::DbError(entryGoneMessage);
    // Refused before anything is read when the amount typed is no amount.
    const Statement change = entryStatement(kind.updateStatement, input)
                                 .updates(QString::fromUtf8(kind.table), QStringLiteral("编号={number}"))
                                 .integer(QStringLiteral("number"), value);
    const store::LoggedOperation logged(QString::fromUtf8(kind.changeCaption));
    DM1.transaction([&] {
        requireAsShown(kind, value, shown);
        writeOne(change, input.date);
    });
}

} // namespace ledger
