#include "TestSupport.h"
#include "store/TDM1.h"

using store::DM1;
using store::Statement;

namespace {

// The statements of the ledger's dialect give the same rows under the same column names on a ledger file and
// on a server: this suite runs on both, against the same expectations.
class Translation : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        testing_support::execute("insert into 商家([商家名称],[类别]) values ('甲公司','客户'),('乙公司','供应商'),"
                                 "('a\\b','客户'),('五折50%','客户'),('x_y','客户'),('xay','客户')");
        testing_support::execute("insert into 应收款([分店],[日期],[商家],[金额]) values "
                                 "('总店','2026-03-01','甲公司',10000),('总店','2026-03-02','乙公司',20000)");
    }
    struct Result {
        QStringList columns;
        QStringList rows; // each row's values joined by |
    };
    static Result resultOf(const Statement& statement) {
        Result result;
        const auto rows = DM1.ADOConnection1.run(statement);
        for (int i = 0; i < rows->columnCount(); ++i)
            result.columns << rows->columnName(i);
        while (rows->next()) {
            QStringList values;
            for (int i = 0; i < rows->columnCount(); ++i)
                values << rows->value(i, false).toString();
            result.rows << values.join(u'|');
        }
        return result;
    }
};

TEST_F(Translation, GivesTheSameRowsAndColumnsOnBothKindsOfLedger) {
    struct Case {
        Statement statement;
        QStringList columns;
        QStringList rows;
    };
    const Case cases[] = {
        // Every table's columns, not only the first one's.
        {Statement("select * from 分店名称 a, 银行账户 b"), {"分店名称", "银行账户"}, {"总店|现金账户"}},
        {Statement("select * from 应收款 a join 商家 b on a.商家=b.商家名称 where b.类别='供应商'"),
         {"编号", "分店", "日期", "商家", "金额", "说明", "商家名称", "类别", "联系人", "联系电话", "地址", "备注"},
         {"2|总店|2026-03-02|乙公司|20000||乙公司|供应商||||"}},
        // An alias keeps its spelling; a bracketed true is a name.
        {Statement("select 1 as id, 2 as [true], 商家名称 as 客户id from 商家 where 商家名称='甲公司'"),
         {"id", "true", "客户id"},
         {"1|2|甲公司"}},
        {Statement("select count(*) as 条数 from 日常支出记录 where id>0"), {"条数"}, {"0"}},
        {Statement("select 编号 from 应收款 where 商家<>'{merchant}' order by 日期 desc for update")
             .text("merchant", "无"),
         {"编号"},
         {"2", "1"}},
        {Statement("select 商家 from 应收款 where 编号>0 and +商家='{merchant}'").text("merchant", "甲公司"),
         {"商家"},
         {"甲公司"}},
        // A quote in a comment starts no literal. (No value in it: the server connection still numbers values with a
        // reader of its own.)
        {Statement(
             "select 商家名称 from 商家 -- the customers' names\nwhere [类别]='供应商' /* it's */ order by 商家名称"),
         {"商家名称"},
         {"乙公司"}},
        // A typed text is a pattern as written: a backslash is itself, % and _ are the wildcards.
        {Statement("select 商家名称 from 商家 where 商家名称 like '%{text}%' order by 商家名称").text("text", "\\"),
         {"商家名称"},
         {"a\\b"}},
        {Statement("select 商家名称 from 商家 where 商家名称 like '%{text}%' order by 商家名称").text("text", "x_"),
         {"商家名称"},
         {"x_y", "xay"}},
        {Statement("select count(*) as 条数 from 商家 where 商家名称 like '%{text}%'").text("text", "50%"),
         {"条数"},
         {"1"}},
        {Statement("select count(*) as 条数 from 商家 where 商家名称 like '%{text}%'").text("text", "%"),
         {"条数"},
         {"6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement.templateText().toStdString());
        const Result result = resultOf(c.statement);
        EXPECT_EQ(result.columns, c.columns);
        EXPECT_EQ(result.rows, c.rows);
    }
}

} // namespace
