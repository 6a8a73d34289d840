#include "store/JetSql.h"

#include "store/Schema.h"
#include "store/SqlTokens.h"

#include <QDate>
#include <algorithm>

namespace store::JetSql {

namespace {

using sql::Token;
using sql::TokenKind;
using Tokens = QList<Token>;

bool isAnyOf(const Token& token, std::initializer_list<QStringView> words) {
    return std::any_of(words.begin(), words.end(), [&](QStringView word) { return token.is(word); });
}

// The significant token after (or before) the one at `at`, or a token that is none of them.
const Token& after(const Tokens& tokens, qsizetype at) {
    static const Token none;
    const qsizetype next = sql::nextSignificant(tokens, at + 1);
    return next < 0 ? none : tokens[next];
}

const Token& before(const Tokens& tokens, qsizetype at) {
    static const Token none;
    const qsizetype previous = sql::previousSignificant(tokens, at - 1);
    return previous < 0 ? none : tokens[previous];
}

// What both engines need: the delete form, true/false and #date# literals.
void common(Tokens& tokens) {
    // "delete T from T" deletes from T.
    const qsizetype first = sql::nextSignificant(tokens, 0);
    if (first >= 0 && tokens[first].is(u"delete")) {
        const qsizetype named = sql::nextSignificant(tokens, first + 1);
        const qsizetype from = sql::nextSignificant(tokens, named + 1);
        const qsizetype table = sql::nextSignificant(tokens, from + 1);
        if (named > 0 && from > 0 && table > 0 && tokens[named].isName() && tokens[from].is(u"from") &&
            tokens[table].text == tokens[named].text) {
            tokens.remove(first + 1, from - first - 1);
            tokens.insert(first + 1, Token{TokenKind::Space, QStringLiteral(" "), 0, 0});
        }
    }
    for (Token& token : tokens) {
        if (token.is(u"true")) {
            token.text = QStringLiteral("1");
        } else if (token.is(u"false")) {
            token.text = QStringLiteral("0");
        } else if (token.kind == TokenKind::DateLiteral) {
            // Dates are stored as ISO text, so a literal is padded to compare with them.
            const QString written = token.text.sliced(1, token.text.size() - 2);
            const QDate date = QDate::fromString(written, QStringLiteral("yyyy-M-d"));
            token.text = u'\'' + (date.isValid() ? date.toString(Qt::ISODate) : written) + u'\'';
        }
    }
}

// The words that end a table's place in a from list.
bool endsTableList(const Token& token) {
    return isAnyOf(token, {u"where",  u"group",     u"order", u"limit",  u"offset", u"having",  u"union",
                           u"except", u"intersect", u"for",   u"window", u"on",     u"using",   u"join",
                           u"inner",  u"left",      u"right", u"full",   u"cross",  u"natural", u"outer"});
}

// The ledger tables a "select *" reads from, each with the name its columns are qualified by; empty when the
// from list holds anything else (a subquery, a table of the engine's own).
struct ListedTable {
    QString table;
    QString qualifier;
};

QList<ListedTable> tablesListedAfter(const Tokens& tokens, qsizetype from) {
    QList<ListedTable> tables;
    const int depth = tokens[from].depth;
    qsizetype at = sql::nextSignificant(tokens, from + 1);
    while (at >= 0) {
        const Token& name = tokens[at];
        const Token& next = after(tokens, at);
        if (!name.isName() || name.depth != depth || endsTableList(name) || next.isSymbol(u".") ||
            Schema::columnsOf(name.value()).isEmpty())
            return {};
        // Qualified by the name it is listed under: its alias, or its own name as written.
        ListedTable listed{name.value(),
                           name.kind == TokenKind::BracketedName ? u'"' + name.value() + u'"' : name.text};
        at = sql::nextSignificant(tokens, at + 1);
        if (at >= 0 && tokens[at].is(u"as"))
            at = sql::nextSignificant(tokens, at + 1);
        if (at >= 0 && tokens[at].isName() && !endsTableList(tokens[at])) {
            listed.qualifier =
                tokens[at].kind == TokenKind::BracketedName ? u'"' + tokens[at].value() + u'"' : tokens[at].text;
            at = sql::nextSignificant(tokens, at + 1);
        }
        tables << listed;
        // A join's condition, up to whatever comes next in the list.
        if (at >= 0 && tokens[at].is(u"on")) {
            while (at >= 0 && tokens[at].depth >= depth &&
                   !(tokens[at].depth == depth && (tokens[at].isSymbol(u",") || tokens[at].isSymbol(u";") ||
                                                   (endsTableList(tokens[at]) && !tokens[at].is(u"on")))))
                at = sql::nextSignificant(tokens, at + 1);
        }
        if (at < 0 || tokens[at].depth != depth)
            break;
        if (tokens[at].isSymbol(u",")) {
            at = sql::nextSignificant(tokens, at + 1);
            continue;
        }
        if (!isAnyOf(tokens[at], {u"join", u"inner", u"left", u"right", u"full", u"cross", u"natural", u"outer"}))
            break;
        while (at >= 0 && !tokens[at].is(u"join"))
            at = sql::nextSignificant(tokens, at + 1);
        at = sql::nextSignificant(tokens, at + 1);
    }
    return tables;
}

// A ledger table's own columns only: the row key the server adds stays out of "select *".
void expandSelectAll(Tokens& tokens) {
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].is(u"select"))
            continue;
        const qsizetype star = sql::nextSignificant(tokens, i + 1);
        const qsizetype from = sql::nextSignificant(tokens, star + 1);
        if (star < 0 || from < 0 || !tokens[star].isSymbol(u"*") || !tokens[from].is(u"from"))
            continue;
        const QList<ListedTable> tables = tablesListedAfter(tokens, from);
        if (tables.isEmpty())
            continue;
        // One table alone is read by its columns' bare names, as it was always written.
        const bool qualified = tables.size() > 1;
        QStringList columns;
        for (const ListedTable& table : tables)
            for (const QString& column : Schema::columnsOf(table.table))
                columns << (qualified ? table.qualifier + u'.' : QString()) + u'"' + column + u'"';
        tokens[star].text = columns.join(u',');
    }
}

// The pattern after "like" is read literally by SQLite unless it names an escape character; the server takes a
// backslash as one unless told otherwise.
void noEscapeInPatterns(Tokens& tokens) {
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].is(u"like"))
            continue;
        // The pattern: one operand, or several joined by "||", which binds closer than "like" on both engines.
        qsizetype last = i;
        do {
            const qsizetype operand = sql::nextSignificant(tokens, last + 1);
            if (operand < 0)
                return;
            last = operand;
            if (tokens[operand].isSymbol(u"(")) {
                last = sql::closingParenthesis(tokens, operand);
            } else {
                // A name qualified by its table, or a function with its arguments.
                while (last >= 0 && (after(tokens, last).isSymbol(u".") || after(tokens, last).isSymbol(u"("))) {
                    const qsizetype next = sql::nextSignificant(tokens, last + 1);
                    last = tokens[next].isSymbol(u"(") ? sql::closingParenthesis(tokens, next)
                                                       : sql::nextSignificant(tokens, next + 1);
                }
            }
            if (last < 0)
                return;
        } while (after(tokens, last).isSymbol(u"||") && (last = sql::nextSignificant(tokens, last + 1)) >= 0);
        if (!after(tokens, last).is(u"escape"))
            tokens[last].text += QStringLiteral(" escape ''");
    }
}

} // namespace

QString toSqlite(const QString& statement) {
    Tokens tokens = sql::tokenize(statement);
    // Row locks of the server: the embedded ledger's writing transaction already holds the whole file.
    const qsizetype last = sql::previousSignificant(tokens, tokens.size() - 1);
    const qsizetype lockFor = sql::previousSignificant(tokens, last - 1);
    if (lockFor >= 0 && tokens[lockFor].is(u"for") && tokens[lockFor].depth == 0 &&
        isAnyOf(tokens[last], {u"update", u"share"})) {
        qsizetype from = lockFor;
        while (from > 0 && tokens[from - 1].kind == TokenKind::Space)
            --from;
        tokens.remove(from, last + 1 - from);
    }
    common(tokens);
    return sql::joined(tokens);
}

QString toPostgres(const QString& statement) {
    Tokens tokens = sql::tokenize(statement);
    common(tokens);
    expandSelectAll(tokens);
    noEscapeInPatterns(tokens);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        Token& token = tokens[i];
        const Token& next = after(tokens, i);
        const Token& previous = before(tokens, i);
        if (token.kind == TokenKind::BracketedName) {
            token.text = u'"' + token.value().replace(u'"', QStringLiteral("\"\"")) + u'"';
        } else if (token.is(u"id")) {
            // The cash book's number is the one upper-case name, and the server folds bare names to lower case;
            // a column named so by "as" keeps the spelling it was given, as SQLite keeps it.
            token.text = previous.is(u"as") ? u'"' + token.text + u'"' : QStringLiteral("\"ID\"");
        } else if (token.is(u"rowid")) {
            token.text = QStringLiteral("qandrel_key");
        } else if (token.is(u"integer")) {
            // Amounts in ten-thousandths outgrow the server's 32-bit integer.
            token.text = QStringLiteral("bigint");
        } else if (token.is(u"temp") && next.isSymbol(u".")) {
            token.text = QStringLiteral("pg_temp");
        } else if (token.is(u"ifnull") && next.isSymbol(u"(")) {
            token.text = QStringLiteral("coalesce");
        } else if (token.is(u"instr") && next.isSymbol(u"(")) {
            token.text = QStringLiteral("strpos");
        } else if (token.is(u"like")) {
            // The dialect's pattern search ignores case, as SQLite's does for Latin letters.
            token.text = QStringLiteral("ilike");
        } else if (token.isSymbol(u"+") && isAnyOf(previous, {u"and", u"or", u"where", u"not"}) && next.isName()) {
            // "and +t.x=…" keeps SQLite from an index; the server has no unary plus for text and plans on its own.
            token.text.clear();
        }
    }
    // Over the translated argument.
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].is(u"julianday") || !after(tokens, i).isSymbol(u"("))
            continue;
        const qsizetype open = sql::nextSignificant(tokens, i + 1);
        const qsizetype close = sql::closingParenthesis(tokens, open);
        if (close < 0)
            continue;
        const QString argument = sql::joined(tokens.mid(open + 1, close - open - 1));
        tokens.remove(i + 1, close - i);
        tokens[i].text = QStringLiteral("((%1)::date - date '2000-01-01')").arg(argument);
    }
    return sql::joined(tokens);
}

namespace {

// SQLite sorts NULL before every value, the server after: each term of every "order by" says where NULL goes,
// so both engines list the same rows in the same order.
QString nullsAsSqlite(const QString& statement) {
    Tokens tokens = sql::tokenize(statement);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].is(u"order") || !after(tokens, i).is(u"by"))
            continue;
        const int depth = tokens[i].depth;
        qsizetype at = sql::nextSignificant(tokens, sql::nextSignificant(tokens, i + 1) + 1);
        qsizetype termLast = -1;
        bool saysWhere = false;
        auto endTerm = [&] {
            if (termLast >= 0 && !saysWhere)
                tokens[termLast].text +=
                    tokens[termLast].is(u"desc") ? QStringLiteral(" nulls last") : QStringLiteral(" nulls first");
            termLast = -1;
            saysWhere = false;
        };
        for (; at >= 0; at = sql::nextSignificant(tokens, at + 1)) {
            const Token& token = tokens[at];
            if (token.depth < depth ||
                (token.depth == depth && (token.isSymbol(u";") || isAnyOf(token, {u"limit", u"offset", u"for"}))))
                break;
            if (token.depth == depth && token.isSymbol(u",")) {
                endTerm();
                continue;
            }
            saysWhere = saysWhere || token.is(u"nulls");
            termLast = at;
        }
        endTerm();
    }
    return sql::joined(tokens);
}

} // namespace

QString toDialect(const QString& statement, Dialect dialect) {
    return dialect == Dialect::Sqlite ? toSqlite(statement) : nullsAsSqlite(toPostgres(statement));
}

} // namespace store::JetSql
