/*
 * Gives the aging report tests a fixture that seeds the program folder's ledger through the shared
 * store::DM1.ADOall query, one insert per call. Each helper builds a store::Statement, fills its
 * named placeholders with text, date or number values, then sets and executes it. The helpers are
 * static but use the shared store, so they must run after the base fixture's SetUp and within a
 * test.
 */
#pragma once

#include "TestSupport.h"
#include "store/TDM1.h"

#include <QDate>
#include <QString>

namespace aging_testing {

// A ledger with entries written as the entry windows write them.
class AgingLedgerTest : public testing_support::ProgramFolderTest {
protected:
    // Only the table name is spliced in with arg; branch, date, merchant, amount and remark go
    // through the Statement placeholders. The amount arrives as text such as "234.56" and is
    // written unquoted as a number.
    static void addEntry(const char* table, const char* merchant, const char* amount, QDate date,
                         const char* branch = "总店", const char* remark = "") {
        store::DM1.ADOall.setSql(
            store::Statement(QStringLiteral("insert into %1 ([分店],[日期],[商家],[金额],[说明]) values "
                                            "('{b}','{d}','{m}',{a},'{r}')")
                                 .arg(QString::fromUtf8(table)))
                .text(QStringLiteral("b"), QString::fromUtf8(branch))
                .date(QStringLiteral("d"), date)
                .text(QStringLiteral("m"), QString::fromUtf8(merchant))
                .number(QStringLiteral("a"), QString::fromUtf8(amount))
                .text(QStringLiteral("r"), QString::fromUtf8(remark)));
        store::DM1.ADOall.execSql();
    }
    static void addMerchant(const char* name, const char* category, const char* contact, const char* phone,
                            const char* address = "") {
        // Inserts by position into six columns of 商家, and the last one is left empty. Adding the
        // same name twice gives two rows, as the aging tests do for 甲.
        store::DM1.ADOall.setSql(store::Statement("insert into 商家 values ('{n}','{c}','{p}','{t}','{a}','')")
                                     .text(QStringLiteral("n"), QString::fromUtf8(name))
                                     .text(QStringLiteral("c"), QString::fromUtf8(category))
                                     .text(QStringLiteral("p"), QString::fromUtf8(contact))
                                     .text(QStringLiteral("t"), QString::fromUtf8(phone))
                                     .text(QStringLiteral("a"), QString::fromUtf8(address)));
        store::DM1.ADOall.execSql();
    }
    // A settlement as the settlement windows journal it: money in for receivables, out for payables.
    static void addSettlement(const char* category, const char* merchant, const char* amount, QDate date,
                              const char* account = "现金账户", const char* remark = "") {
        // 编号, 分店 and 经手人 are fixed, so every settlement written here has 编号 '1' and branch 总店.
        // Only the merchant, category, account, date, amount and remark vary.
        store::DM1.ADOall.setSql(
            store::Statement("insert into 应收款还款记录 ([编号],[分店],[商家],[类别],[银行账户],[日期],[金额],[说明],"
                             "[经手人]) values ('1','总店','{m}','{c}','{k}','{d}',{a},'{r}','系统管理员')")
                .text(QStringLiteral("m"), QString::fromUtf8(merchant))
                .text(QStringLiteral("c"), QString::fromUtf8(category))
                .text(QStringLiteral("k"), QString::fromUtf8(account))
                .date(QStringLiteral("d"), date)
                .number(QStringLiteral("a"), QString::fromUtf8(amount))
                .text(QStringLiteral("r"), QString::fromUtf8(remark)));
        store::DM1.ADOall.execSql();
    }
};

} // namespace aging_testing
