/*
 * Splits SQL text into kinded tokens that cover every character in order, each carrying its start
 * offset and parenthesis depth. tokenize caches those lists per thread, and the navigation helpers
 * (next/previous significant token, matching parenthesis) walk them. replacePlaceholders,
 * isDefinition, rowChange and topLevelCondition are all built on tokenize, so text inside
 * literals, quoted names and comments is never mistaken for keywords, placeholders or a where
 * clause.
 */
#include "store/SqlTokens.h"

#include <QHash>
#include <algorithm>

namespace store::sql {

namespace {

// A character of a name. Letters beyond the basic plane come as pairs of halves, which count as letters too: a
// rare Chinese character in a name must not end it.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c.isSurrogate();
}

// A digit cannot start a word, so "2x" reads as the Number "2" followed by the Word "x".
bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_' || c.isSurrogate();
}

// The end of a quoted part starting at `start` (at its opening quote) and closed by `closing`, where a closing
// quote written twice stands for itself; the whole rest when it never closes.
qsizetype quotedEnd(const QString& sql, qsizetype start, QChar closing, bool doubledEscapes) {
    // Example 'it''s' (quote at 0): at 3 the next character is also a quote, so i jumps to 5; at 6
    // the quote is not doubled, so it returns 7, just past it. Brackets pass false, so [a]]b] ends
    // at the first ].
    qsizetype i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == closing) {
            if (doubledEscapes && i + 1 < sql.size() && sql[i + 1] == closing) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

// #2015-3-4#: four digits, a hyphen, one or two digits, a hyphen, one or two digits.
qsizetype dateLiteralEnd(const QString& sql, qsizetype start) {
    // The first part must have exactly 4 digits and the others 1 or 2; only ASCII digits count,
    // because isDigit also accepts other scripts' digits. For #2015-3-4# it returns the index just
    // past the last #; any mismatch gives -1 and the # is read some other way.
    const int widths[] = {4, 2, 2};
    qsizetype i = start + 1;
    for (int part = 0; part < 3; ++part) {
        if (part > 0) {
            if (i >= sql.size() || sql[i] != u'-')
                return -1;
            ++i;
        }
        const qsizetype digitsFrom = i;
        while (i < sql.size() && sql[i].isDigit() && sql[i].unicode() < 128)
            ++i;
        const qsizetype digits = i - digitsFrom;
        if (digits == 0 || digits > widths[part] || (part == 0 && digits != 4))
            return -1;
    }
    return i < sql.size() && sql[i] == u'#' ? i + 1 : -1;
}

// {name}, closed on the same line and before any quote.
qsizetype templateEnd(const QString& sql, qsizetype start) {
    // An empty {} is rejected; on success the result is just past the }.
    for (qsizetype i = start + 1; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'}')
            return i > start + 1 ? i + 1 : -1;
        if (c == u'{' || c == u'\'' || c == u'\n')
            return -1;
    }
    return -1;
}

QString unquoted(QStringView inner, QChar quote) {
    QString value = inner.toString();
    // Undoes the doubling: '' becomes ' inside a literal and "" becomes " inside a quoted name.
    return value.replace(QString(2, quote), QString(quote));
}

// The inside of a token opened by one character and closed by another, which may be missing at the very end.
QStringView inside(const QString& text, QChar closing) {
    // An unclosed token at the end of the text, such as 'abc, yields abc rather than losing its
    // last character.
    const bool closed = text.size() >= 2 && text.back() == closing;
    return QStringView(text).sliced(1, text.size() - (closed ? 2 : 1));
}

} // namespace

bool Token::is(QStringView word) const {
    return kind == TokenKind::Word && text.compare(word, Qt::CaseInsensitive) == 0;
}

bool Token::isName() const {
    return kind == TokenKind::Word || kind == TokenKind::QuotedName || kind == TokenKind::BracketedName;
}

QString Token::value() const {
    switch (kind) {
    case TokenKind::Literal:
        return unquoted(inside(text, u'\''), u'\'');
    case TokenKind::QuotedName:
        return unquoted(inside(text, u'"'), u'"');
    case TokenKind::BracketedName:
        return inside(text, u']').toString();
    case TokenKind::Template: {
        // #{d}# first loses its # on both ends, leaving {d}; then the braces go, leaving d.
        const QStringView bare = text.startsWith(u'#') ? QStringView(text).sliced(1, text.size() - 2) : text;
        return bare.sliced(1, bare.size() - 2).toString();
    }
    default:
        return text;
    }
}

namespace {

// Each branch moves i forward by at least one character, so the loop ends, and joined(tokens)
// gives back the exact text.
QList<Token> tokensOf(const QString& sql) {
    QList<Token> tokens;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype size = sql.size();
    // Records the token from the current i up to end at the current offset, then moves i on to
    // end.
    auto add = [&](TokenKind kind, qsizetype end, int tokenDepth) {
        tokens.append({kind, sql.sliced(i, end - i), i, tokenDepth});
        i = end;
    };
    while (i < size) {
        const QChar c = sql[i];
        // A null QChar at the end of the text, so two-character openers like -- never match there.
        const QChar after = i + 1 < size ? sql[i + 1] : QChar();
        qsizetype end = i + 1;
        if (c.isSpace()) {
            while (end < size && sql[end].isSpace())
                ++end;
            add(TokenKind::Space, end, depth);
        } else if (c == u'-' && after == u'-') {
            // The line end is left out of the comment and becomes a following Space token.
            end = sql.indexOf(u'\n', i);
            add(TokenKind::Comment, end < 0 ? size : end, depth);
        } else if (c == u'/' && after == u'*') {
            end = sql.indexOf(QStringLiteral("*/"), i + 2);
            add(TokenKind::Comment, end < 0 ? size : end + 2, depth);
        } else if (c == u'\'') {
            add(TokenKind::Literal, quotedEnd(sql, i, u'\'', true), depth);
        } else if (c == u'"') {
            add(TokenKind::QuotedName, quotedEnd(sql, i, u'"', true), depth);
        } else if (c == u'[') {
            add(TokenKind::BracketedName, quotedEnd(sql, i, u']', false), depth);
        } else if (isWordStart(c)) {
            while (end < size && isWordChar(sql[end]))
                ++end;
            add(TokenKind::Word, end, depth);
        } else if (c.isDigit() && c.unicode() < 128) {
            bool point = false;
            // Only the first point is taken: "1.2.3" reads as Number "1.2", Symbol ".", Number
            // "3".
            while (end < size && ((sql[end].isDigit() && sql[end].unicode() < 128) || (sql[end] == u'.' && !point))) {
                point = point || sql[end] == u'.';
                ++end;
            }
            add(TokenKind::Number, end, depth);
        } else if (c == u'?') {
            add(TokenKind::Placeholder, end, depth);
        } else if (c == u'{' && templateEnd(sql, i) > 0) {
            add(TokenKind::Template, templateEnd(sql, i), depth);
        } else if (c == u'#' && after == u'{' && templateEnd(sql, i + 1) > 0 && templateEnd(sql, i + 1) < size &&
                   sql[templateEnd(sql, i + 1)] == u'#') {
            add(TokenKind::Template, templateEnd(sql, i + 1) + 1, depth);
        } else if (c == u'#' && dateLiteralEnd(sql, i) > 0) {
            add(TokenKind::DateLiteral, dateLiteralEnd(sql, i), depth);
        } else if (c == u'(') {
            // Post-increment: the ( keeps the outer depth and what follows is one deeper. In
            // "f(a)", f and ( are at 0, a at 1, and ) back at 0.
            add(TokenKind::Symbol, end, depth++);
        } else if (c == u')') {
            // Clamped, so a stray ) cannot push later depths below zero.
            depth = std::max(depth - 1, 0);
            add(TokenKind::Symbol, end, depth);
        } else {
            // These two-character operators become one token; any other symbol character, < alone
            // for instance, is a token of its own.
            static const QStringView pairs[] = {u"||", u"<=", u">=", u"<>", u"!=", u"==", u"::"};
            for (const QStringView pair : pairs)
                if (QStringView(sql).sliced(i).startsWith(pair))
                    end = i + 2;
            add(TokenKind::Symbol, end, depth);
        }
    }
    return tokens;
}

} // namespace

QList<Token> tokenize(const QString& sql) {
    // Every statement is read by several of the store's parts, and the same few statements are run again and again:
    // each text is read once (per thread) while it is among the last ones read.
    constexpr qsizetype mostKept = 512;
    // thread_local, so no locking is needed. When 512 texts are held the whole table is emptied
    // rather than evicting one, and callers always get a copy of the list.
    thread_local QHash<QString, QList<Token>> read;
    const auto found = read.constFind(sql);
    if (found != read.cend())
        return *found;
    if (read.size() >= mostKept)
        read.clear();
    return *read.insert(sql, tokensOf(sql));
}

QString joined(const QList<Token>& tokens) {
    QString text;
    for (const Token& token : tokens)
        text += token.text;
    return text;
}

qsizetype nextSignificant(const QList<Token>& tokens, qsizetype from) {
    // A negative from starts at 0; -1 means no significant token remains.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < tokens.size(); ++i)
        if (tokens[i].significant())
            return i;
    return -1;
}

qsizetype previousSignificant(const QList<Token>& tokens, qsizetype from) {
    // A from past the end starts at the last token.
    for (qsizetype i = std::min(from, tokens.size() - 1); i >= 0; --i)
        if (tokens[i].significant())
            return i;
    return -1;
}

qsizetype closingParenthesis(const QList<Token>& tokens, qsizetype open) {
    // A parenthesis carries the depth outside its pair, so the first ) after open at open's depth
    // is its partner; open must be a valid index.
    for (qsizetype i = open + 1; i < tokens.size(); ++i)
        if (tokens[i].depth == tokens[open].depth && tokens[i].isSymbol(u")"))
            return i;
    return -1;
}

QString replacePlaceholders(const QString& sql, const std::function<QString(int place)>& value) {
    QString replaced;
    int next = 0;
    for (const Token& token : tokenize(sql))
        replaced += token.kind == TokenKind::Placeholder ? value(next++) : token.text;
    return replaced;
}

QString numberedPlaceholders(const QString& sql) {
    // "a = ? and b = ?" becomes "a = $1 and b = $2".
    return replacePlaceholders(sql, [](int place) { return u'$' + QString::number(place + 1); });
}

bool isDefinition(const QString& sql) {
    const QList<Token> tokens = tokenize(sql);
    const qsizetype first = nextSignificant(tokens, 0);
    // Looks at the first significant token, so leading comments and blanks do not hide the
    // keyword.
    return first >= 0 && (tokens[first].is(u"create") || tokens[first].is(u"alter") || tokens[first].is(u"drop"));
}

std::optional<RowChange> rowChange(const QString& sql) {
    const QList<Token> tokens = tokenize(sql);
    const qsizetype first = nextSignificant(tokens, 0);
    if (first < 0)
        return std::nullopt;
    // The table's name, with a schema in front ("temp.x") kept in front.
    auto nameAt = [&](qsizetype at) -> std::optional<QString> {
        if (at < 0 || !tokens[at].isName())
            return std::nullopt;
        // The name's value drops its quotes or brackets.
        QString name = tokens[at].value();
        const qsizetype dot = nextSignificant(tokens, at + 1);
        if (dot >= 0 && tokens[dot].isSymbol(u".")) {
            const qsizetype member = nextSignificant(tokens, dot + 1);
            if (member >= 0 && tokens[member].isName())
                name += u'.' + tokens[member].value();
        }
        return name;
    };
    const qsizetype second = nextSignificant(tokens, first + 1);
    std::optional<QString> table;
    // Stays Insert only when the insert branch is taken; the other branches set their own change.
    Change change = Change::Insert;
    // Only "insert into T" is recognised; "insert T" yields nothing.
    if (tokens[first].is(u"insert") && second >= 0 && tokens[second].is(u"into")) {
        table = nameAt(nextSignificant(tokens, second + 1));
    } else if (tokens[first].is(u"update")) {
        change = Change::Update;
        table = nameAt(second);
    } else if (tokens[first].is(u"delete") && second >= 0) {
        change = Change::Delete;
        // "delete from T", or the dialect's "delete T from T".
        qsizetype from = second;
        // In "delete T from T" the second token is T, so the from is looked for one significant
        // token later.
        if (!tokens[from].is(u"from"))
            from = nextSignificant(tokens, from + 1);
        if (from >= 0 && tokens[from].is(u"from"))
            table = nameAt(nextSignificant(tokens, from + 1));
    }
    if (!table)
        return std::nullopt;
    return RowChange{change, *table};
}

QString topLevelCondition(const QString& sql) {
    const QList<Token> tokens = tokenize(sql);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        // A where at depth 0 belongs to the statement itself; one inside a subquery has depth 1 or
        // more.
        if (tokens[i].depth != 0 || !tokens[i].is(u"where"))
            continue;
        qsizetype end = tokens.size();
        const qsizetype last = previousSignificant(tokens, end - 1);
        // A trailing semicolon is left out of the condition.
        if (last > i && tokens[last].isSymbol(u";"))
            end = last;
        QString condition;
        for (qsizetype j = i + 1; j < end; ++j)
            condition += tokens[j].text;
        return condition.trimmed();
    }
    return {};
}

} // namespace store::sql
