#include "store/JetSql.h"

#include <QDate>
#include <QRegularExpression>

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

} // namespace

QString toSqlite(const QString& statement) {
    static const QRegularExpression deleteFrom(QStringLiteral(R"(^(\s*delete)\s+(\S+)\s+(from\s+\2)(?=[\s;]|$))"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trueLiteral(QStringLiteral(R"((?<![\w\]])true(?![\w\[]))"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression falseLiteral(QStringLiteral(R"((?<![\w\]])false(?![\w\[]))"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dateLiteral(QStringLiteral(R"(#(\d{4}-\d{1,2}-\d{1,2})#)"));

    QString sql = statement;
    sql.replace(deleteFrom, QStringLiteral("\\1 \\3"));
    return outsideLiterals(sql, [](QString part) {
        part.replace(trueLiteral, QStringLiteral("1"));
        part.replace(falseLiteral, QStringLiteral("0"));
        // Dates are stored as ISO text, so a literal is padded to compare with them.
        QString result;
        qsizetype last = 0;
        for (auto it = dateLiteral.globalMatch(part); it.hasNext();) {
            const auto match = it.next();
            const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyy-M-d"));
            result += part.mid(last, match.capturedStart() - last);
            result += u'\'' + (date.isValid() ? date.toString(Qt::ISODate) : match.captured(1)) + u'\'';
            last = match.capturedEnd();
        }
        return result + part.mid(last);
    });
}

} // namespace store::JetSql
