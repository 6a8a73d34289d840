/*
 * Tests the SQL tokenizer and the helpers built on it, together with the translation of the
 * ledger's dialect for SQLite and PostgreSQL. shown() flattens tokens into kind:text strings so
 * each case reads as one list. The cases cover token boundaries and nesting depth, lossless
 * rejoining, the unquoted value of a token, placeholder numbering and replacement, and spotting
 * definitions and row writes with their table and top-level condition. They also cover how a
 * Statement template binds its values.
 */
#include "store/SqlTokens.h"
#include "store/JetSql.h"
#include "store/Statement.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using store::sql::TokenKind;

// Each token as kind:text, or kind:text@depth where the depth is asked for.
QStringList shown(const QString& sql, bool withDepth = false) {
    // Quoted and bracketed names share the label "name", so a case does not care which quoting was
    // used.
    static const QHash<TokenKind, QString> kinds{
        {TokenKind::Space, "_"},         {TokenKind::Comment, "comment"},    {TokenKind::Literal, "literal"},
        {TokenKind::QuotedName, "name"}, {TokenKind::BracketedName, "name"}, {TokenKind::Word, "word"},
        {TokenKind::Number, "number"},   {TokenKind::DateLiteral, "date"},   {TokenKind::Placeholder, "value"},
        {TokenKind::Template, "named"},  {TokenKind::Symbol, "symbol"},
    };
    QStringList tokens;
    // Only significant tokens and comments are kept, so a case shows where a comment starts and
    // ends without listing the whitespace between tokens.
    for (const store::sql::Token& token : store::sql::tokenize(sql))
        if (token.significant() || token.kind == TokenKind::Comment)
            tokens << kinds.value(token.kind) + u':' + token.text +
                          (withDepth ? u'@' + QString::number(token.depth) : QString());
    return tokens;
}

TEST(SqlTokens, ReadsEachPartOfAStatementOnce) {
    // One case shows that two dashes start a comment even right after an operator and before
    // digits: 金额=金额--50 ends at the second 金额. An unclosed literal or block comment takes the rest
    // of the text.
    const std::pair<const char*, QStringList> cases[] = {
        // Chinese letters belong to the word they stand in, Latin ones beside them too.
        {"select 客户id,[1] from \"人 员\"",
         {"word:select", "word:客户id", "symbol:,", "name:[1]", "word:from", "name:\"人 员\""}},
        // A quote in a comment or doubled in a literal starts nothing.
        {"x='it''s' -- it's\n and y=? /* don't */ or z",
         {"word:x", "symbol:=", "literal:'it''s'", "comment:-- it's", "word:and", "word:y", "symbol:=", "value:?",
          "comment:/* don't */", "word:or", "word:z"}},
        {"a<=b||c::text<>-1.5",
         {"word:a", "symbol:<=", "word:b", "symbol:||", "word:c", "symbol:::", "word:text", "symbol:<>", "symbol:-",
          "number:1.5"}},
        {"金额=金额--50", {"word:金额", "symbol:=", "word:金额", "comment:--50"}},
        {"日期 between #2015-3-4# and #{to}# or {old name} = #12#",
         {"word:日期", "word:between", "date:#2015-3-4#", "word:and", "named:#{to}#", "word:or", "named:{old name}",
          "symbol:=", "symbol:#", "number:12", "symbol:#"}},
        // Unclosed, a literal or a comment runs to the end; a brace is just a brace.
        {"{ x 'abc", {"symbol:{", "word:x", "literal:'abc"}},
        {"/* x", {"comment:/* x"}},
        // A name may hold a character beyond the basic plane.
        {"select 𠀋名 from t", {"word:select", "word:𠀋名", "word:from", "word:t"}},
    };
    // Each failing case prints its SQL.
    for (const auto& [sql, tokens] : cases)
        EXPECT_EQ(shown(QString::fromUtf8(sql)), tokens) << sql;

    // A ( carries the depth outside it, tokens inside it one more, and a ) drops back to the outer
    // depth: in f(g(1),2) the 1 sits at 2. A stray ) at depth 0 stays at 0.
    EXPECT_EQ(shown("f(g(1),2) )", true),
              (QStringList{"word:f@0", "symbol:(@0", "word:g@1", "symbol:(@1", "number:1@2", "symbol:)@1", "symbol:,@1",
                           "number:2@1", "symbol:)@0", "symbol:)@0"}));
    // Double spaces, a comment and a newline must all come back unchanged when the tokens are
    // joined, so tokenizing loses no character.
    const QString statement = QStringLiteral("select 'a'  -- x\n, [b]");
    EXPECT_EQ(store::sql::joined(store::sql::tokenize(statement)), statement);
}

// value() undoes the quoting: a doubled quote becomes one, brackets, braces and #{ }# are
// stripped, an unclosed literal loses only its opening quote, and a plain word is itself.
TEST(SqlTokens, GivesTheValueOfLiteralsNamesAndTemplates) {
    const std::pair<const char*, const char*> cases[] = {
        {"'it''s'", "it's"}, {"'open", "open"},    {"\"a\"\"b\"", "a\"b"}, {"[1]", "1"},
        {"{name}", "name"},  {"#{from}#", "from"}, {"Word", "Word"},
    };
    for (const auto& [sql, value] : cases)
        EXPECT_EQ(store::sql::tokenize(QString::fromUtf8(sql)).value(0).value(), QString::fromUtf8(value)) << sql;
}

TEST(SqlTokens, NumbersAndReplacesOnlyTheStatementsOwnValues) {
    // Only the two bare ? marks are numbered, $1 then $2. Those inside a literal, a quoted or
    // bracketed name, or a comment stay as written.
    EXPECT_EQ(store::sql::numberedPlaceholders("select '?', \"?\", ? -- ?\n, [?], ?"),
              QStringLiteral("select '?', \"?\", $1 -- ?\n, [?], $2"));
    const QStringList values{"'a'", "NULL"};
    // The callback gets a 0-based place: the first bare ? takes values[0], the quoted '?' is
    // skipped, and the last takes values[1], which is NULL.
    EXPECT_EQ(store::sql::replacePlaceholders("x=? and y='?' and z=?", [&](int place) { return values[place]; }),
              QStringLiteral("x='a' and y='?' and z=NULL"));
}

TEST(SqlTokens, TellsDefinitionsAndWhatAStatementWrites) {
    // Leading comments and blanks are skipped and case is ignored, but the keyword must be a whole
    // word, so "createx" is not a definition. Empty text is not one either.
    const std::pair<const char*, bool> definitions[] = {
        {"/* made */ create table t (x)", true},
        {"  Drop index i", true},
        {"ALTER table t", true},
        {"select 1", false},
        {"createx", false},
        {"", false},
    };
    for (const auto& [sql, definition] : definitions)
        EXPECT_EQ(store::sql::isDefinition(QString::fromUtf8(sql)), definition) << sql;

    using store::sql::Change;
    // An empty change means the statement writes no rows.
    struct Case {
        const char* sql;
        std::optional<Change> change;
        const char* table;
    };
    // The table comes back without brackets or quotes, from the "delete X from X" form too. A
    // schema prefix stays attached. A select, or an insert without into, gives nothing.
    const Case writes[] = {
        {"insert into [应收款]([分店]) values(?)", Change::Insert, "应收款"},
        {" update \"商家\" set 备注=?", Change::Update, "商家"},
        {"delete 人员 from 人员 where 用户名=?", Change::Delete, "人员"},
        {"delete  from temp.qandrel_x", Change::Delete, "temp.qandrel_x"},
        {"-- a note\ninsert into 关账 values(null)", Change::Insert, "关账"},
        {"select * from 应收款", std::nullopt, ""},
        {"insert 应收款", std::nullopt, ""},
    };
    for (const Case& c : writes) {
        const auto found = store::sql::rowChange(QString::fromUtf8(c.sql));
        // Wrapping the found kind in an optional lets one comparison catch both a missing result
        // and a wrong kind.
        EXPECT_EQ(found ? std::optional<Change>(found->change) : std::nullopt, c.change) << c.sql;
        EXPECT_EQ(found ? found->table : QString(), QString::fromUtf8(c.table)) << c.sql;
    }

    // Only a where at depth 0 counts, so the subquery's where is ignored. A trailing semicolon and
    // blanks are dropped, and a statement without a where gives empty text.
    const std::pair<const char*, const char*> conditions[] = {
        {"update 应收款 set 说明=(select 备注 from 商家 where 商家名称='x') where 编号={n};", "编号={n}"},
        {"update 关账 set 关账日期=null", ""},
        {"delete from 应收款 where (类别='a') or (类别='b') ", "(类别='a') or (类别='b')"},
    };
    for (const auto& [sql, condition] : conditions)
        EXPECT_EQ(store::sql::topLevelCondition(QString::fromUtf8(sql)), QString::fromUtf8(condition)) << sql;
}

// Braces inside a comment are not placeholders. A quoted '{name}' becomes a bare ?, and '%{text}%'
// becomes a concatenation around ?, so a quote in the value is bound rather than pasted into the
// text.
TEST(SqlTokens, PlaceholdersOfATemplateAreReadOutsideComments) {
    const store::Statement statement =
        store::Statement("select * from 商家 -- it's {not a value}\n where 商家名称='{name}' and 备注 like '%{text}%'")
            .text("name", "O'Brien")
            .text("text", "a");
    EXPECT_EQ(
        statement.textFor(store::Dialect::Sqlite),
        QStringLiteral("select * from 商家 -- it's {not a value}\n where 商家名称=? and 备注 like ('%' || ? || '%')"));
    // Bindings follow the placeholders' order of appearance.
    EXPECT_EQ(statement.bindings(), (QVariantList{QStringLiteral("O'Brien"), QStringLiteral("a")}));
}

// Each statement of the ledger's dialect as SQLite runs it and as the server runs it.
TEST(JetSql, TranslatesForEachEngine) {
    struct Case {
        const char* jet;
        const char* sqlite;
        const char* postgres;
    };
    // On PostgreSQL, brackets become double quotes and true or false become 1 or 0 outside
    // literals. A star over a ledger table expands to its quoted columns, while subqueries and
    // other tables keep the star. Top-level descending and ascending orders get nulls last and
    // nulls first. like becomes ilike with escape '' unless an escape is given. ifnull, instr,
    // julianday and rowid are rewritten, and temp. becomes pg_temp. On both engines "delete X from
    // X" loses its first X and #2015-3-4# becomes '2015-03-04'. SQLite also drops for update.
    const Case cases[] = {
        {"delete 应收款 from 应收款 where 编号=?", "delete from 应收款 where 编号=?",
         "delete from 应收款 where 编号=?"},
        {"insert into 人员([用户名],[1]) values('true',true)", "insert into 人员([用户名],[1]) values('true',1)",
         "insert into 人员(\"用户名\",\"1\") values('true',1)"},
        {"select 1 as id, [true], 客户id, t.id, ID from t", "select 1 as id, [true], 客户id, t.id, ID from t",
         "select 1 as \"id\", \"true\", 客户id, t.\"ID\", \"ID\" from t"},
        {"select * from 分店名称", "select * from 分店名称", "select \"分店名称\" from 分店名称"},
        {"select * from 分店名称 a, [银行账户] join 人员 p on (p.用户名=a.分店名称) where 1=1",
         "select * from 分店名称 a, [银行账户] join 人员 p on (p.用户名=a.分店名称) where 1=1",
         "select "
         "a.\"分店名称\",\"银行账户\".\"银行账户\",p.\"用户名\",p.\"密码\",p.\"1\",p.\"2\",p.\"3\",p.\"4\",p.\"5\","
         "p.\"6\",p.\"7\",p.\"8\",p.\"9\",p.\"10\",p.\"11\",p.\"12\",p.\"13\" from 分店名称 a, \"银行账户\" join 人员 "
         "p "
         "on (p.用户名=a.分店名称) where 1=1"},
        // What is not a ledger table keeps its star.
        {"select * from (select 1) x", "select * from (select 1) x", "select * from (select 1) x"},
        {"select * from 分店名称, qandrel_ledger", "select * from 分店名称, qandrel_ledger",
         "select * from 分店名称, qandrel_ledger"},
        {"select 编号 from 应收款 order by 日期 desc, 编号 for update",
         "select 编号 from 应收款 order by 日期 desc, 编号",
         "select 编号 from 应收款 order by 日期 desc nulls last, 编号 nulls first for update"},
        {"select x from (select y from t order by y nulls last) s order by max(x, 1) desc limit 3",
         "select x from (select y from t order by y nulls last) s order by max(x, 1) desc limit 3",
         "select x from (select y from t order by y nulls last) s order by max(x, 1) desc nulls last limit 3"},
        {"select 1 from 商家 where 类别='x' and +商家名称=? or not +[备注]=?",
         "select 1 from 商家 where 类别='x' and +商家名称=? or not +[备注]=?",
         "select 1 from 商家 where 类别='x' and 商家名称=? or not \"备注\"=?"},
        {"select 1 -- it's\nfrom t where a='true' /* ' */ and b=false",
         "select 1 -- it's\nfrom t where a='true' /* ' */ and b=0",
         "select 1 -- it's\nfrom t where a='true' /* ' */ and b=0"},
        {"select 1 from t where a like ('%' || ? || '%') and b not like ? and c like 'x\\%' escape '\\'",
         "select 1 from t where a like ('%' || ? || '%') and b not like ? and c like 'x\\%' escape '\\'",
         "select 1 from t where a ilike ('%' || ? || '%') escape '' and b not ilike ? escape '' and c ilike 'x\\%' "
         "escape '\\'"},
        {"select 1 from t where a like '%' || lower(b) || t.c", "select 1 from t where a like '%' || lower(b) || t.c",
         "select 1 from t where a ilike '%' || lower(b) || t.c escape ''"},
        {"select ifnull(x,''), instr(a,b), julianday([日期]) - julianday('2015-01-01') from t where rowid=?",
         "select ifnull(x,''), instr(a,b), julianday([日期]) - julianday('2015-01-01') from t where rowid=?",
         "select coalesce(x,''), strpos(a,b), ((\"日期\")::date - date '2000-01-01') - (('2015-01-01')::date - date "
         "'2000-01-01') from t where qandrel_key=?"},
        {"create temp table x (n integer); insert into temp.x values (1)",
         "create temp table x (n integer); insert into temp.x values (1)",
         "create temp table x (n bigint); insert into pg_temp.x values (1)"},
        {"delete  from 应付款还款记录 where 日期<#2015-3-4#", "delete  from 应付款还款记录 where 日期<'2015-03-04'",
         "delete  from 应付款还款记录 where 日期<'2015-03-04'"},
    };
    // Each statement is translated for both engines and checked against its own expectation.
    for (const Case& c : cases) {
        const QString jet = QString::fromUtf8(c.jet);
        EXPECT_EQ(store::JetSql::toDialect(jet, store::Dialect::Sqlite), QString::fromUtf8(c.sqlite)) << c.jet;
        EXPECT_EQ(store::JetSql::toDialect(jet, store::Dialect::Postgres), QString::fromUtf8(c.postgres)) << c.jet;
    }
}

} // namespace
