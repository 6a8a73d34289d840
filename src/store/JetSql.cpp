#include "store/JetSql.h"

#include "store/Schema.h"

#include <QDate>
#include <QList>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <optional>

namespace store::JetSql {

namespace {

// Applies `translate` to the parts of the statement outside single-quoted literals.
QString outsideLiterals(const QString& statement, const auto& translate) {
    QString result;
    qsizetype start = 0;
    while (start < statement.size()) {
        const qsizetype quote = statement.indexOf(u'\'', start);
        if (quote < 0) {
            result += translate(statement.mid(start));
            break;
        }
        result += translate(statement.mid(start, quote - start));
        qsizetype close = statement.indexOf(u'\'', quote + 1);
        if (close < 0)
            close = statement.size() - 1;
        result += statement.mid(quote, close - quote + 1);
        start = close + 1;
    }
    return result;
}

// Replaces every match of `pattern` in `text` by what `replacement` makes of it; an empty optional keeps the match.
QString replaceEach(const QString& text, const QRegularExpression& pattern,
                    const std::function<std::optional<QString>(const QRegularExpressionMatch&)>& replacement) {
    QString result;
    qsizetype last = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        const std::optional<QString> replaced = replacement(match);
        if (!replaced)
            continue;
        result += text.mid(last, match.capturedStart() - last) + *replaced;
        last = match.capturedEnd();
    }
    return result + text.mid(last);
}

QRegularExpression word(const char* pattern) {
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::CaseInsensitiveOption);
}

// What both engines need: the delete form, true/false and #date# literals.
QString common(const QString& statement, const auto& more) {
    static const QRegularExpression deleteFrom = word(R"(^(\s*delete)\s+(\S+)\s+(from\s+\2)(?=[\s;]|$))");
    static const QRegularExpression trueLiteral = word(R"((?<![\w\]"])true(?![\w\["]))");
    static const QRegularExpression falseLiteral = word(R"((?<![\w\]"])false(?![\w\["]))");
    static const QRegularExpression dateLiteral(QStringLiteral(R"(#(\d{4}-\d{1,2}-\d{1,2})#)"));

    QString sql = statement;
    sql.replace(deleteFrom, QStringLiteral("\\1 \\3"));
    return outsideLiterals(sql, [&](QString part) {
        part.replace(trueLiteral, QStringLiteral("1"));
        part.replace(falseLiteral, QStringLiteral("0"));
        // Dates are stored as ISO text, so a literal is padded to compare with them.
        return more(replaceEach(part, dateLiteral, [](const QRegularExpressionMatch& match) -> std::optional<QString> {
            const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyy-M-d"));
            return u'\'' + (date.isValid() ? date.toString(Qt::ISODate) : match.captured(1)) + u'\'';
        }));
    });
}

// SQLite sorts NULL before every value, the server after: each term of every "order by" says where NULL goes,
// so both engines list the same rows in the same order.
QString nullsAsSqlite(const QString& sql) {
    // The statement with literals and quoted names blanked, so keywords and commas found are the statement's own.
    QString masked = sql;
    QChar closing;
    for (qsizetype i = 0; i < masked.size(); ++i) {
        const QChar c = sql[i];
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
            masked[i] = u' ';
        } else if (c == u'\'' || c == u'"') {
            closing = c;
            masked[i] = u' ';
        }
    }
    static const QRegularExpression orderBy = word(R"(\border\s+by\b)");
    static const QRegularExpression clauseEnd = word(R"(^\s*(limit|offset)\b)");
    static const QRegularExpression descending = word(R"(\bdesc\s*$)");
    static const QRegularExpression hasNulls = word(R"(\bnulls\b)");
    // Where each term ends, and what it gets there, collected first and applied from the back.
    QList<std::pair<qsizetype, QString>> insertions;
    for (auto it = orderBy.globalMatch(masked); it.hasNext();) {
        const auto match = it.next();
        int depth = 0;
        qsizetype termStart = match.capturedEnd();
        auto endTerm = [&](qsizetype end) {
            const QString term = masked.mid(termStart, end - termStart);
            if (!term.trimmed().isEmpty() && !hasNulls.match(term).hasMatch()) {
                qsizetype at = end;
                while (at > termStart && sql[at - 1].isSpace())
                    --at;
                insertions.append({at, descending.match(term).hasMatch() ? QStringLiteral(" nulls last")
                                                                         : QStringLiteral(" nulls first")});
            }
            termStart = end + 1;
        };
        qsizetype i = match.capturedEnd();
        for (; i < masked.size(); ++i) {
            const QChar c = masked[i];
            if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                if (depth-- == 0)
                    break;
            } else if (depth == 0 && c == u',') {
                endTerm(i);
            } else if (depth == 0 && clauseEnd.match(masked.mid(i, 8)).hasMatch() && masked[i - 1].isSpace()) {
                break;
            }
        }
        endTerm(i);
    }
    std::sort(insertions.begin(), insertions.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QString result = sql;
    for (const auto& [at, text] : insertions)
        result.insert(at, text);
    return result;
}

} // namespace

QString toSqlite(const QString& statement) {
    // Row locks of the server: the embedded ledger's writing transaction already holds the whole file.
    static const QRegularExpression forUpdate = word(R"(\s+for\s+(update|share)\s*$)");
    return common(QString(statement).remove(forUpdate), [](const QString& part) { return part; });
}

QString toPostgres(const QString& statement) {
    static const QRegularExpression bracketed(QStringLiteral(R"(\[([^\]]+)\])"));
    // The cash book's number is the one upper-case name; the server folds bare names to lower case.
    static const QRegularExpression idColumn = word(R"((?<![\w"])id(?![\w"]))");
    static const QRegularExpression rowid = word(R"((?<![\w"])rowid(?![\w"]))");
    // Amounts in ten-thousandths outgrow the server's 32-bit integer.
    static const QRegularExpression integerType = word(R"((?<![\w"])integer(?![\w"]))");
    static const QRegularExpression tempSchema = word(R"((?<![\w"])temp\.)");
    static const QRegularExpression ifnull = word(R"((?<![\w"])ifnull\s*\()");
    static const QRegularExpression instr = word(R"((?<![\w"])instr\s*\()");
    static const QRegularExpression julianday = word(R"((?<![\w"])julianday\s*\(([^()]*)\))");
    // "and +t.x=…" keeps SQLite from an index; the server has no unary plus for text and plans on its own.
    static const QRegularExpression unaryPlus = word(R"(\b(and|or|where|not)\s+\+(?=[\w"]))");
    // The dialect's pattern search ignores case, as SQLite's does for Latin letters.
    static const QRegularExpression like = word(R"((?<![\w"])like(?![\w"]))");
    static const QRegularExpression selectAll =
        word(R"re((?<![\w"])select\s+\*\s+from\s+("?)([^\s,()"]+)\1(?=[\s)]|$))re");
    return common(statement, [&](QString part) {
        part.replace(bracketed, QStringLiteral("\"\\1\""));
        part.replace(idColumn, QStringLiteral("\"ID\""));
        part.replace(rowid, QStringLiteral("qandrel_key"));
        part.replace(integerType, QStringLiteral("bigint"));
        part.replace(tempSchema, QStringLiteral("pg_temp."));
        part.replace(ifnull, QStringLiteral("coalesce("));
        part.replace(instr, QStringLiteral("strpos("));
        part.replace(julianday, QStringLiteral("((\\1)::date - date '2000-01-01')"));
        part.replace(like, QStringLiteral("ilike"));
        part.replace(unaryPlus, QStringLiteral("\\1 "));
        // A ledger table's own columns only: the row key the server adds stays out of "select *".
        return replaceEach(part, selectAll, [](const QRegularExpressionMatch& match) -> std::optional<QString> {
            const QStringList columns = Schema::columnsOf(match.captured(2));
            if (columns.isEmpty())
                return std::nullopt;
            QStringList quotedColumns;
            for (const QString& column : columns)
                quotedColumns << u'"' + column + u'"';
            return QStringLiteral("select %1 from %2").arg(quotedColumns.join(u','), match.captured(2));
        });
    });
}

QString toDialect(const QString& statement, Dialect dialect) {
    return dialect == Dialect::Sqlite ? toSqlite(statement) : nullsAsSqlite(toPostgres(statement));
}

} // namespace store::JetSql
