/*
 * Writes one cash-book booking as two rows through the shared `DM1.ADOall` query: an expense row
 * in 日常支出记录 and its journal row in 应收款还款记录 with category 日常收支. Both rows carry the same branch,
 * account, date and amount, and the handler 王五. The first statement is executed before the query
 * is given the second.
 */
#pragma once

#include "store/TDM1.h"

namespace reports_testing {

// A booking as the cash-book entry writes it, handled by 王五: the cash-book row and its journal row. Texts are
// UTF-8.
inline void writeBooking(int id, const char* branch, const char* account, const char* amount, const char* person,
                         const char* description, const char* date, const char* time) {
    using store::DM1;
    using store::Statement;
    // Amount, date and time are read as Latin-1, so they are expected to be plain ASCII; the other
    // texts are UTF-8.
    DM1.ADOall.setSql(Statement("insert into 日常支出记录([分店],[ID],[银行账户],[支出金额],[提款人],[经手人],"
                                "[支出说明],[日期],[时间]) values ('{b}',{id},'{a}',{m},'{p}','王五','{d}','{date}',"
                                "'{t}')")
                          .text("b", QString::fromUtf8(branch))
                          .integer("id", id)
                          .text("a", QString::fromUtf8(account))
                          .number("m", QString::fromLatin1(amount))
                          .text("p", QString::fromUtf8(person))
                          .text("d", QString::fromUtf8(description))
                          .text("date", QString::fromLatin1(date))
                          .text("t", QString::fromLatin1(time)));
    DM1.ADOall.execSql();
    // The journal's 编号 is the same id written as text, while the cash book's ID column gets it as
    // an integer.
    DM1.ADOall.setSql(Statement("insert into 应收款还款记录([编号],[分店],[类别],[银行账户],[日期],[金额],[经手人]) "
                                "values ('{id}','{b}','日常收支','{a}','{date}',{m},'王五')")
                          .text("id", QString::number(id))
                          .text("b", QString::fromUtf8(branch))
                          .text("a", QString::fromUtf8(account))
                          .text("date", QString::fromLatin1(date))
                          .number("m", QString::fromLatin1(amount)));
    DM1.ADOall.execSql();
}

} // namespace reports_testing
