#pragma once

#include "TestSupport.h"

#include "store/TDM1.h"

namespace funds_testing {

// A fresh ledger with helpers to write and read the rows the funds windows deal with.
class FundsTest : public testing_support::ProgramFolderTest {
protected:
    static void run(const QString& sql) { testing_support::execute(sql); }
    static void addAccount(const QString& name) {
        store::DM1.ADOall.setSql(store::Statement("insert into 银行账户([银行账户]) values('{n}')").text("n", name));
        store::DM1.ADOall.execSql();
    }
    // One journal row of an account; an empty name stands for a row without account (NULL).
    static void journal(const QString& account, const char* amount, const QString& category = "应收款结帐") {
        const QString columns = account.isEmpty() ? "[类别],[日期],[金额]" : "[类别],[日期],[金额],[银行账户]";
        const QString values = account.isEmpty() ? "'{c}','2026-01-05',{m}" : "'{c}','2026-01-05',{m},'{a}'";
        store::Statement insert("insert into 应收款还款记录(" + columns + ") values (" + values + ")");
        insert.text("c", category).number("m", QString::fromLatin1(amount));
        if (!account.isEmpty())
            insert.text("a", account);
        store::DM1.ADOall.close();
        store::DM1.ADOall.setSql(insert);
        store::DM1.ADOall.execSql();
    }
    // Makes the next insert into `table` fail once `rows` rows are in it, as a full disk would.
    static void failInsertsInto(const QString& table, int rows) {
        run(QStringLiteral("create temp trigger insert_fails before insert on %1 when (select count(*) from %1) >= %2 "
                           "begin select raise(abort, '磁盘已满'); end")
                .arg(table)
                .arg(rows));
    }
    QStringList cashBook() const {
        return column("select ID || '|' || 分店 || '|' || 银行账户 || '|' || 支出金额 || '|' || 提款人 || '|' || "
                      "经手人 || '|' || 支出说明 || '|' || 日期 || '|' || 时间 from 日常支出记录 order by ID");
    }
    QStringList journalRows() const {
        return column(
            "select ifnull(编号,'<null>') || '|' || ifnull(分店,'<null>') || '|' || 类别 || '|' || "
            "ifnull(银行账户,'<null>') || '|' || 日期 || '|' || 金额 || '|' || ifnull(商家,'<null>') || '|' || "
            "ifnull(说明,'<null>') || '|' || ifnull(经手人,'<null>') from 应收款还款记录 order by rowid");
    }
    // The rows of the balance list as "account:balance".
    static QStringList balanceList() {
        QStringList rows;
        for (int row = 0; row < store::DM1.ADOQuery13.rowCount(); ++row)
            rows << store::DM1.ADOQuery13.text(row, "银行账户") + ":" + store::DM1.ADOQuery13.text(row, "金额");
        return rows;
    }
    QString total() const { return column("select ifnull(sum(金额),0) from 应收款还款记录").value(0); }
};

// Ten-thousandths of a yuan, as the amount columns hold them.
inline QString units(const char* amount) {
    return QString::number(store::Money::parse(QString::fromLatin1(amount))->units());
}

} // namespace funds_testing
