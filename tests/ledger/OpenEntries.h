#pragma once

#include "store/TDM1.h"

#include <QDate>
#include <QString>

namespace testing_support {

// Writes one open entry into 应收款 or 应付款, as the entry windows do, and returns its 编号.
inline QString addOpenEntry(const QString& table, const QString& merchant, const QString& amount,
                            const QString& remark = {}, const QString& branch = QStringLiteral("总店"),
                            QDate date = QDate(2026, 1, 5)) {
    using store::DM1;
    DM1.ADOall.setSql(store::Statement("insert into " + table +
                                       " ([分店],[日期],[商家],[金额],[说明]) values ('{b}','{d}','{m}',{a},'{r}')")
                          .text("b", branch)
                          .date("d", date)
                          .text("m", merchant)
                          .number("a", amount)
                          .text("r", remark));
    DM1.ADOall.execSql();
    return DM1.ADOall.values(store::Statement("select max(编号) as 编号 from " + table), QStringLiteral("编号"))
        .value(0);
}

} // namespace testing_support
