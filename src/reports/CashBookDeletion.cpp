#include "reports/CashBookDeletion.h"

#include "store/OperationLog.h"
#include "store/PeriodLock.h"
#include "store/QueryModel.h"
#include "store/TDM1.h"

namespace reports {

using store::DM1;
using store::Statement;

void deleteBooking(store::QueryModel& cashBook, int row) {
    const store::LoggedOperation operation(QStringLiteral("日常收支删除"));
    DM1.transaction([&] {
        // A row that vanished under the grid reads as empty.
        if (cashBook.value(row, QStringLiteral("ID")).isNull())
            throw RecordGone();
        const QString id = cashBook.text(row, QStringLiteral("ID"));
        const QVariant amount = cashBook.value(row, QStringLiteral("支出金额"));

        // A booking deleted elsewhere may have been followed by a new one under the same number; the time
        // of saving and the amount tell them apart.
        store::Query q(DM1.ADOConnection1);
        q.setSql(Statement("select count(*) as 条数 from 日常支出记录 where ID={id} and ifnull(日期,'')='{date}' "
                           "and ifnull(时间,'')='{time}' and ifnull(支出金额,0)={amount}")
                     .integer(QStringLiteral("id"), id.toLongLong())
                     .text(QStringLiteral("date"), cashBook.text(row, QStringLiteral("日期")))
                     .text(QStringLiteral("time"), cashBook.text(row, QStringLiteral("时间")))
                     .money(QStringLiteral("amount"), amount.isNull() ? store::Money() : amount.value<store::Money>()));
        q.open();
        if (q.integer(QStringLiteral("条数")) == 0)
            throw RecordGone();
        q.close();
        store::requireOpenPeriod(DM1.ADOConnection1,
                                 QDate::fromString(cashBook.text(row, QStringLiteral("日期")), Qt::ISODate));

        store::writeLogged(DM1.ADOConnection1,
                           Statement("delete from 应收款还款记录 where (类别='日常收支') and (编号='{id}')")
                               .deletes(QStringLiteral("应收款还款记录"))
                               .text(QStringLiteral("id"), id));

        cashBook.deleteRow(row);
    });
}

} // namespace reports
