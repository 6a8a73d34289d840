/*
 * Tests Statement templates, whose {name} placeholders are filled by typed setters. jetText()
 * writes the values into the text, while textFor(Sqlite) turns each placeholder into ? and
 * bindings() lists the values in order. Bad values are refused by the setter that receives them.
 */
#include "store/Statement.h"
#include "store/DbError.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using store::Statement;

namespace {

TEST(Statement, JetTextRendersValuesAsTheDialectWritesThem) {
    struct Case {
        Statement statement;
        const char* jet;
    };
    // In jetText a text value goes in as typed and a number as written. A date is unpadded inside
    // quotes (2015-3-4) but zero-padded between # marks. An identifier must be one of the listed
    // names. A negative number after a minus yields "金额--50".
    const Case cases[] = {
        {Statement("select * from 应收款 where 商家='{merchant}' order by 商家,日期 ").text("merchant", "张三"),
         "select * from 应收款 where 商家='张三' order by 商家,日期 "},
        {Statement("update 应收款 set 金额=金额-'{amount}' where 编号={id}").number("amount", "200").integer("id", 7),
         "update 应收款 set 金额=金额-'200' where 编号=7"},
        {Statement("insert into 应收款([分店],[日期]) values('{branch}','{date}')")
             .text("branch", "总店")
             .date("date", QDate(2015, 3, 4)),
         "insert into 应收款([分店],[日期]) values('总店','2015-3-4')"},
        {Statement("select * from 应收款还款记录 where 日期 between #{from}# and #{to}#")
             .date("from", QDate(2015, 3, 4))
             .date("to", QDate(2015, 12, 31)),
         "select * from 应收款还款记录 where 日期 between #2015-03-04# and #2015-12-31#"},
        {Statement("select * from 商家 where {column} like '%{text}%'")
             .identifier("column", "联系人", {"商家名称", "联系人"})
             .text("text", "李"),
         "select * from 商家 where 联系人 like '%李%'"},
        {Statement("update 应付款 set 金额=金额-{amount} where 编号={id}").number("amount", "-50").integer("id", 3),
         "update 应付款 set 金额=金额--50 where 编号=3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.statement.jetText(), QString::fromUtf8(c.jet));
}

TEST(Statement, SqliteTextBindsEveryValue) {
    const Statement s =
        Statement("update 应付款 set 金额=金额-{amount},说明='{remark}' where 编号={id} and 日期<#{day}#")
            .number("amount", "-50")
            .text("remark", "O'Brien -- x")
            .integer("id", 3)
            .date("day", QDate(2015, 3, 4));
    // The quotes and # marks around a placeholder go with it, so each value becomes a bare ?.
    EXPECT_EQ(s.textFor(store::Dialect::Sqlite), QStringLiteral("update 应付款 set 金额=金额-?,说明=? where 编号=? and 日期<?"));
    // The number -50 is bound as -500000, that is scaled by 10000, and the date as zero-padded ISO
    // text.
    EXPECT_EQ(s.bindings(), (QVariantList{qlonglong(-500000), QStringLiteral("O'Brien -- x"), qlonglong(3),
                                          QStringLiteral("2015-03-04")}));

    const Statement like = Statement("select * from 商家 where 商家名称 like '%{text}%'").text("text", "a'b");
    // The wildcards of '%{text}%' are moved around the bound value, so the quote in a'b needs no
    // escaping.
    EXPECT_EQ(like.textFor(store::Dialect::Sqlite), QStringLiteral("select * from 商家 where 商家名称 like ('%' || ? || '%')"));
    EXPECT_EQ(like.bindings(), QVariantList{QStringLiteral("a'b")});
}

// An expression, a lone sign, two decimal points and five decimal places are all refused at
// number(). So is an identifier outside the allowed list. A missing value goes unnoticed until the
// text is asked for.
TEST(Statement, RefusesBadValuesBeforeAnythingRuns) {
    // A mistyped value is the user's to mend; a statement missing a value is the program's own fault.
    EXPECT_THROW(Statement("x={a}").number("a", "1-2"), store::UserError);
    EXPECT_THROW(Statement("x={a}").number("a", "-"), store::UserError);
    EXPECT_THROW(Statement("x={a}").number("a", "1.2.3"), store::UserError);
    EXPECT_THROW(Statement("x={a}").number("a", "0.00001"), store::UserError);
    EXPECT_THROW(Statement("select * from 商家 where {c} like 'x'").identifier("c", "1=1 or 商家名称", {"商家名称"}),
                 store::UserError);
    EXPECT_THROW(Statement("x='{missing}'").textFor(store::Dialect::Sqlite), store::DbError);
}

} // namespace
