#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

// The one reader of SQL text. Every part of the store that needs to know what a statement says (the
// translators, a template's placeholders, the grid model, the engines) reads it as these tokens, so a quote in
// a comment, a Chinese letter next to a Latin one or a "?" inside a literal means the same thing everywhere.
namespace store::sql {

enum class TokenKind {
    Space,         // blanks and line ends
    Comment,       // -- to the end of the line, or /* … */
    Literal,       // '…', a quote inside written twice
    QuotedName,    // "…", a quote inside written twice
    BracketedName, // […], as the ledger's dialect writes a name
    Word,          // a keyword or a bare name: letters (Chinese ones too), digits and _, not starting with a digit
    Number,        // digits, with at most one decimal point
    DateLiteral,   // #yyyy-m-d#, as the ledger's dialect writes a date
    Placeholder,   // ?, a bound value
    Template,      // {name} or #{name}#, a named value of a statement template
    Symbol,        // anything else: an operator (|| <= >= <> != :: count as one), a comma, a parenthesis
};

struct Token {
    TokenKind kind = TokenKind::Symbol;
    QString text; // as written
    qsizetype at = 0;
    // The parentheses around it; a parenthesis itself counts as outside the pair it opens or closes.
    int depth = 0;

    bool significant() const { return kind != TokenKind::Space && kind != TokenKind::Comment; }
    // A word spelled so, in any case.
    bool is(QStringView word) const;
    bool isSymbol(QStringView symbol) const { return kind == TokenKind::Symbol && text == symbol; }
    bool isName() const;
    // A name without its quotes or brackets; a literal's value; a template's value name; otherwise the text.
    QString value() const;
};

QList<Token> tokenize(const QString& sql);
// The tokens' texts put back together.
QString joined(const QList<Token>& tokens);
// The place of the first significant token at or after `from` (before `from`, going back), or -1.
qsizetype nextSignificant(const QList<Token>& tokens, qsizetype from);
qsizetype previousSignificant(const QList<Token>& tokens, qsizetype from);
// The place of the parenthesis closing the one opened at `open`, or -1.
qsizetype closingParenthesis(const QList<Token>& tokens, qsizetype open);

// The statement with each "?" value replaced by what `value` gives for its place (0, 1, …); one in a literal, a
// quoted name or a comment is no value.
QString replacePlaceholders(const QString& sql, const std::function<QString(int place)>& value);
// The values numbered as libpq wants them: $1, $2, …
QString numberedPlaceholders(const QString& sql);
// Whether the statement defines something (create, alter, drop) rather than reading or changing rows.
bool isDefinition(const QString& sql);

enum class Change { Insert, Update, Delete };
struct RowChange {
    Change change = Change::Insert;
    QString table; // without quotes or brackets; a schema ("temp.") stays in front
};
// What an insert, update or delete statement changes; nothing for any other statement. Both "delete from T" and
// the dialect's "delete T from T" name T.
std::optional<RowChange> rowChange(const QString& sql);
// What follows the statement's own "where" (outside parentheses), trimmed; empty when it has none.
QString topLevelCondition(const QString& sql);

} // namespace store::sql
