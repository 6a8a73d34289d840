/*
 * Turns one typed cash booking into two rows written in a single transaction: a cash-book row in
 * 日常支出记录 and a "日常收支" row in the account journal 应收款还款记录, both carrying the same signed amount and
 * the same number. storedAmount fixes the sign and bookCashEntry does the writing. Inside the
 * transaction the period is checked first, then numbering is serialised and the next number is
 * read, and only then are both logged rows inserted.
 */
#include "funds/CashBook.h"

#include "store/OperationLog.h"
#include "store/PeriodLock.h"
#include "store/TDM1.h"

namespace funds {

using store::DM1;
using store::Statement;

store::Money storedAmount(BookingType type, store::Money typed) {
    return type == BookingType::Expenditure ? -typed : typed;
}

qint64 bookCashEntry(const CashBooking& booking) {
    // An expenditure typed as 120.00 goes into both rows as -120.00, while an income of 120.00
    // stays 120.00.
    const store::Money amount = storedAmount(booking.type, booking.amount);
    const QDate day = booking.at.date();
    // The time is kept as its own text column, for example "09:05:30", and the date goes through
    // the statement's date binding.
    const QString time = booking.at.time().toString(QStringLiteral("HH:mm:ss"));
    qint64 number = 0;
    store::Query query(DM1.ADOConnection1);
    // The operation object lives across the whole transaction, so both logged writes happen while
    // it exists.
    const store::LoggedOperation operation(QStringLiteral("日常收支"));
    DM1.transaction([&] {
        // The closed-period check comes before numbering, so a day in a closed period is refused
        // before any number is taken or any row written.
        store::requireOpenPeriod(DM1.ADOConnection1, day);
        // Taken inside the transaction, and one seat at a time, so no other write can take the same number.
        DM1.ADOConnection1.serialise(QStringLiteral("日常支出记录.ID"));
        query.setSql(Statement(QStringLiteral("select max(id) as 最大编号 from 日常支出记录")));
        query.open();
        // With the largest id at 7 the new booking gets 8; the eof branch gives 1.
        number = query.eof() ? 1 : query.integer(QStringLiteral("最大编号")) + 1;
        query.close();
        store::writeLogged(
            DM1.ADOConnection1,
            Statement(QStringLiteral("insert into 日常支出记录([分店],[ID],[银行账户],[支出金额],[提款人],[经手人],"
                                     "[支出说明],[日期],[时间]) values ('{branch}',{id},'{account}',{amount},"
                                     "'{person}','{handler}','{description}','{date}','{time}')"))
                .inserts(QStringLiteral("日常支出记录"))
                .text(QStringLiteral("branch"), booking.branch)
                .integer(QStringLiteral("id"), number)
                .text(QStringLiteral("account"), booking.account)
                .money(QStringLiteral("amount"), amount)
                .text(QStringLiteral("person"), booking.person)
                .text(QStringLiteral("handler"), booking.handler)
                .text(QStringLiteral("description"), booking.description)
                .date(QStringLiteral("date"), day)
                .text(QStringLiteral("time"), time));
        // The journal row keeps the cash-book number as text in 编号 and the fixed 类别 '日常收支', which
        // ties it to the cash-book row written just before.
        store::writeLogged(
            DM1.ADOConnection1,
            Statement(QStringLiteral("insert into 应收款还款记录([编号],[分店],[类别],[银行账户],[日期],[金额],"
                                     "[经手人]) values ('{id}','{branch}','日常收支','{account}','{date}',"
                                     "{amount},'{handler}')"))
                .inserts(QStringLiteral("应收款还款记录"))
                .text(QStringLiteral("id"), QString::number(number))
                .text(QStringLiteral("branch"), booking.branch)
                .text(QStringLiteral("account"), booking.account)
                .date(QStringLiteral("date"), day)
                .money(QStringLiteral("amount"), amount)
                .text(QStringLiteral("handler"), booking.handler));
    });
    return number;
}

} // namespace funds
