#include "TestSupport.h"

#include "store/DbError.h"
#include "store/Schema.h"
#include "store/TDM1.h"

#include <QFile>

using store::DM1;
using store::Statement;

namespace {

class Ledger : public testing_support::ProgramFolderTest {};

TEST_F(Ledger, NewFileHoldsNineTablesAndExactlyTheSeedRows) {
    SKIP_ON_SERVER();
    EXPECT_TRUE(QFile::exists(path("mdb/zhangwu.mdb")));
    // Names starting with sqlite are SQLite's internal tables; both lists are sorted so only the
    // set of names is compared.
    QStringList tables = column("select name from sqlite_master where type='table' and name not like 'sqlite%'");
    tables.sort();
    QStringList expected = store::Schema::tableNames() + store::Schema::ownTables();
    expected.sort();
    EXPECT_EQ(tables, expected);
    EXPECT_EQ(column("select 银行账户 from 银行账户"), QStringList{"现金账户"});
    EXPECT_EQ(column("select 分店名称 from 分店名称"), QStringList{"总店"});
    // The thirteen numbered columns sum to 13, so each one is 1 for the administrator, and ifnull
    // shows a null password as NULL.
    EXPECT_EQ(column("select 用户名 || '|' || ifnull(密码,'NULL') || '|' || ([1]+[2]+[3]+[4]+[5]+[6]+[7]+[8]+[9]+[10]+"
                     "[11]+[12]+[13]) from 人员"),
              QStringList{"系统管理员|NULL|13"});
    for (const char* table : {"商家", "应收款", "应付款", "应收款还款记录", "应付款还款记录", "日常支出记录"})
        EXPECT_EQ(column(QStringLiteral("select count(*) from %1").arg(QString::fromUtf8(table))), QStringList{"0"});
    EXPECT_EQ(column("pragma application_id"), QStringList{QString::number(store::Schema::applicationId)});
    EXPECT_EQ(column("pragma journal_mode"), QStringList{"delete"});
    // In SQLite a synchronous value of 3 is EXTRA.
    EXPECT_EQ(column("pragma synchronous"), QStringList{"3"});
}

TEST_F(Ledger, ReopensAnExistingLedgerAndRefusesOtherFiles) {
    DM1.ADOConnection1.close();
    DM1.ADOConnection1.open(path("mdb/zhangwu.mdb"));
    EXPECT_EQ(column("select count(*) from 人员"), QStringList{"1"});
    DM1.ADOConnection1.close();

    QFile other(path("other.mdb"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // Text that is no SQLite header, so opening it must throw DbError rather than create or accept
    // a ledger.
    other.write("Standard Jet DB - not what we read");
    other.close();
    EXPECT_THROW(DM1.ADOConnection1.open(path("other.mdb")), store::DbError);
    EXPECT_FALSE(DM1.ADOConnection1.isOpen());
}

TEST_F(Ledger, QuotesAndMinusSignsAreStoredAsTyped) {
    DM1.ADOall.close();
    DM1.ADOall.setSql(Statement("insert into 应付款([分店],[日期],[商家],[金额],[说明]) "
                                "values('{branch}','{date}','{merchant}',{amount},'{remark}')")
                          .text("branch", "总店")
                          .date("date", QDate(2015, 3, 4))
                          .text("merchant", "O'Brien")
                          .number("amount", "100")
                          .text("remark", "-- not a comment"));
    DM1.ADOall.execSql();
    DM1.ADOall.setSql(Statement("insert into 应付款([商家],[金额]) values('{merchant}',{amount})")
                          .text("merchant", "其他")
                          .number("amount", "7"));
    DM1.ADOall.execSql();
    // A payable reversal of -50 must not become a comment that drops the where clause.
    DM1.ADOall.setSql(Statement("update 应付款 set 金额=金额-{amount} where 商家='{merchant}'")
                          .number("amount", "-50")
                          .text("merchant", "O'Brien"));
    DM1.ADOall.execSql();
    // Exactly one row changed, so the where clause survived the negative amount.
    EXPECT_EQ(DM1.ADOall.rowsAffected(), 1);

    DM1.ADOall.setSql(Statement("select * from 应付款 order by 编号"));
    DM1.ADOall.open();
    EXPECT_EQ(DM1.ADOall.text("商家"), QStringLiteral("O'Brien"));
    EXPECT_EQ(DM1.ADOall.text("日期"), QStringLiteral("2015-03-04"));
    // 100 minus -50 gives 150.
    EXPECT_EQ(DM1.ADOall.text("金额"), QStringLiteral("150"));
    EXPECT_EQ(DM1.ADOall.text("说明"), QStringLiteral("-- not a comment"));
    DM1.ADOall.next();
    EXPECT_EQ(DM1.ADOall.money("金额").toString(), QStringLiteral("7"));
    DM1.ADOall.next();
    // Two rows were inserted, so after two next() calls the query is past the end.
    EXPECT_TRUE(DM1.ADOall.eof());
}

TEST_F(Ledger, SumsOfAmountsAreExact) {
    DM1.transaction([] {
        // Exact sum: 0.1 + 0.2 - 0.3 + 1234567.89 - 0.0001 = 1234567.8899, which summing these as
        // doubles would not reproduce exactly.
        for (const char* amount : {"0.1", "0.2", "-0.3", "1234567.89", "-0.0001"}) {
            DM1.ADOall.setSql(Statement("insert into 应收款还款记录([银行账户],[金额]) values('现金账户',{a})")
                                  .number("a", QString::fromLatin1(amount)));
            DM1.ADOall.execSql();
        }
    });
    DM1.ADOall.setSql(
        Statement("select 银行账户,sum(金额) as 金额 from 应收款还款记录 group by 银行账户 order by 银行账户"));
    DM1.ADOall.open();
    // All five inserts used 现金账户, so the grouped query has one row holding the whole sum.
    EXPECT_EQ(DM1.ADOall.text("金额"), QStringLiteral("1234567.8899"));
}

TEST_F(Ledger, FailedTransactionWritesNothing) {
    EXPECT_THROW(DM1.transaction([] {
        DM1.ADOall.setSql(Statement("insert into 分店名称([分店名称]) values('{n}')").text("n", "东店"));
        DM1.ADOall.execSql();
        DM1.ADOall.setSql(Statement("insert into 没有这张表 values(1)"));
        DM1.ADOall.execSql();
    }),
                 store::DbError);
    // The 东店 insert succeeded before the failure, so seeing only the seed branch shows that it was
    // rolled back.
    EXPECT_EQ(column("select 分店名称 from 分店名称"), QStringList{"总店"});
}

} // namespace

namespace {

TEST_F(Ledger, AnAbsentValueInsideALongerLiteralLeavesTheRestOfTheText) {
    // A placeholder name may contain a space; the null QString bound to remark must leave 货款
    // stored as is, not make the value NULL.
    DM1.ADOall.setSql(Statement("insert into 应收款([说明]) values('{entry remark}{remark}')")
                          .text("entry remark", QStringLiteral("货款"))
                          .text("remark", QString()));
    DM1.ADOall.execSql();
    EXPECT_EQ(column("select count(*) from 应收款"), QStringList{"1"});
    EXPECT_EQ(column("select ifnull(说明,'NULL') from 应收款"), QStringList{"货款"});
}

} // namespace
