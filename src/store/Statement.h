#pragma once

#include "store/Dialect.h"
#include "store/Money.h"
#include "store/SqlTokens.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace store {

// What a statement that writes rows changes, as its author declares it: the operation log reads it from here.
struct WriteTarget {
    sql::Change change = sql::Change::Insert;
    QString table;
    // For an update, its condition as the template writes it after "where" (the rows it reads before the change);
    // empty for every row of the table.
    QString keyCondition;

    bool operator==(const WriteTarget&) const = default;
};

// A statement written in the ledger's SQL dialect with named run-time values. In the template, '{name}' is
// a text or stored-date value, {name} a number and #{name}# a date condition; a placeholder may also sit
// inside a longer literal ('%{name}%'). When the statement runs every placeholder becomes a bound
// parameter, so no typed text is ever pasted into SQL.
class Statement {
public:
    Statement() = default;
    explicit Statement(QString templateText);

    Statement& text(const QString& name, const QString& value);
    // An amount as the user typed it; anything but a plain decimal number throws DbError.
    Statement& number(const QString& name, const QString& typed);
    Statement& money(const QString& name, Money value);
    Statement& integer(const QString& name, qint64 value);
    // Stored as ISO text; rendered as the short date in '{name}' and as yyyy-mm-dd in #{name}#.
    Statement& date(const QString& name, QDate value);
    // A column or table name chosen by the user: only a member of `allowed` is accepted, anything else
    // throws DbError.
    Statement& identifier(const QString& name, const QString& value, const QStringList& allowed);
    // A list of texts for "in ({name})"; an empty list matches nothing.
    Statement& texts(const QString& name, const QStringList& values);
    // A column of Chinese sort keys (store/ChineseOrder.h) ordered byte by byte, as both engines must compare
    // them: "order by {name}" with sortKeyOrder("name", "qandrel_sort_key").
    Statement& sortKeyOrder(const QString& name, const QString& column);

    // Another statement over the same values: a part of this one, say, that reads the rows it would change. What
    // this one writes is not carried over.
    Statement rephrased(QString templateText) const;

    // Declares the rows it writes, for the operation log.
    Statement& inserts(const QString& table);
    Statement& updates(const QString& table, const QString& keyCondition = {});
    Statement& deletes(const QString& table);
    const std::optional<WriteTarget>& writeTarget() const { return writeTarget_; }

    const QString& templateText() const { return template_; }
    // The statement with its values inlined, as the dialect writes it; for tests and error messages.
    QString jetText() const;
    // The statement as the engine runs it, with one `?` per value in bindings() (the same for both).
    QString textFor(Dialect dialect) const;
    QVariantList bindings() const;

private:
    enum class Kind { Text, Money, Integer, Date, Identifier, SortKey, TextList };
    struct Value {
        Kind kind = Kind::Text;
        QVariant value;
    };
    enum class Context { Quoted, Hashed, Bare, InLiteral };

    const Value& valueOf(const QString& name) const;
    QString jetValue(const QString& name, Context context) const;
    QVariant boundValue(const QString& name, Context context) const;
    // Walks the template once: with an engine, its text with `?` for every value (collected in `bindings`);
    // without one, the dialect's own text with the values inlined.
    QString render(std::optional<Dialect> engine, QVariantList* bindings) const;

    QString template_;
    QHash<QString, Value> values_;
    std::optional<WriteTarget> writeTarget_;
};

} // namespace store
