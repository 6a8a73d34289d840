/*
 * Holds a template plus named typed values, and turns them into SQL only in render. render walks
 * the template's tokens once and either emits ? for each value and appends it to a bindings list,
 * or inlines the values as the dialect writes them. textFor passes the placeholder form through
 * JetSql::toDialect, while bindings() renders again only to collect the values. The dialect
 * affects only the collate clause of a sort key, which adds no binding, so both dialects get the
 * same binding sequence. The declared write target is kept apart from the values and plays no part
 * in rendering.
 */
#include "store/Statement.h"

#include "store/DbError.h"
#include "store/JetSql.h"
#include "store/SqlTokens.h"

namespace store {

Statement::Statement(QString templateText)
    : template_(std::move(templateText)) {}

Statement Statement::rephrased(QString templateText) const {
    // Only values_ is copied, so the new statement starts without a write target.
    Statement other(std::move(templateText));
    other.values_ = values_;
    return other;
}

Statement& Statement::inserts(const QString& table) {
    // Each declaration replaces any earlier one; the last call wins.
    writeTarget_ = WriteTarget{sql::Change::Insert, table, {}};
    return *this;
}

Statement& Statement::updates(const QString& table, const QString& keyCondition) {
    writeTarget_ = WriteTarget{sql::Change::Update, table, keyCondition};
    return *this;
}

Statement& Statement::deletes(const QString& table) {
    writeTarget_ = WriteTarget{sql::Change::Delete, table, {}};
    return *this;
}

Statement& Statement::text(const QString& name, const QString& value) {
    // A later value under the same name replaces the earlier one.
    values_.insert(name, {Kind::Text, value});
    return *this;
}

Statement& Statement::number(const QString& name, const QString& typed) {
    // Parsing happens here, so a bad amount throws before the statement is ever rendered.
    return money(name, Money::parseOrThrow(typed));
}

Statement& Statement::money(const QString& name, Money value) {
    values_.insert(name, {Kind::Money, QVariant::fromValue(value)});
    return *this;
}

Statement& Statement::integer(const QString& name, qint64 value) {
    values_.insert(name, {Kind::Integer, value});
    return *this;
}

Statement& Statement::date(const QString& name, QDate value) {
    values_.insert(name, {Kind::Date, value});
    return *this;
}

Statement& Statement::identifier(const QString& name, const QString& value, const QStringList& allowed) {
    // The value must match a member of allowed exactly, case included.
    if (!allowed.contains(value))
        throw UserError(QStringLiteral("“%1”不是可以查询的栏目！请从列表中选择。").arg(value));
    values_.insert(name, {Kind::Identifier, value});
    return *this;
}

Statement& Statement::texts(const QString& name, const QStringList& values) {
    values_.insert(name, {Kind::TextList, values});
    return *this;
}

Statement& Statement::sortKeyOrder(const QString& name, const QString& column) {
    values_.insert(name, {Kind::SortKey, column});
    return *this;
}

const Statement::Value& Statement::valueOf(const QString& name) const {
    const auto it = values_.constFind(name);
    // Asking for a name no builder set throws, naming both the value and the template.
    if (it == values_.cend())
        throw DbError(QStringLiteral("语句缺少数值 {%1}：%2").arg(name, template_));
    return *it;
}

QString Statement::jetValue(const QString& name, Context context) const {
    const Value& v = valueOf(name);
    switch (v.kind) {
    case Kind::Money:
        return v.value.value<Money>().toString();
    case Kind::Date:
        // A date of the 4th of March 2015 gives 2015-03-04 between #…#, and 2015-3-4 elsewhere.
        return v.value.toDate().toString(context == Context::Hashed ? QStringLiteral("yyyy-MM-dd")
                                                                    : QStringLiteral("yyyy-M-d"));
    default:
        return v.value.toString();
    }
}

QVariant Statement::boundValue(const QString& name, Context context) const {
    const Value& v = valueOf(name);
    switch (v.kind) {
    // An amount is bound as its integer units, or as text inside a concatenated literal.
    case Kind::Money:
        // Inside a longer literal the amount is text; everywhere else the stored integer units.
        return context == Context::InLiteral ? QVariant(v.value.value<Money>().toString())
                                             : QVariant(qlonglong(v.value.value<Money>().units()));
    case Kind::Date:
        // A date is bound as ISO text, for example 2015-03-04.
        return v.value.toDate().toString(Qt::ISODate);
    default:
        // A NULL piece would make the whole concatenation NULL; in the dialect an empty value is just absent.
        if (context == Context::InLiteral && v.value.typeId() == QMetaType::QString && v.value.toString().isNull())
            return QStringLiteral("");
        return v.value;
    }
}

QString Statement::render(std::optional<Dialect> engine, QVariantList* bindings) const {
    const bool bound = engine.has_value();
    auto placeholder = [&](const QString& name, Context context) -> QString {
        const Value& value = valueOf(name);
        // A sort key adds no binding: without an engine it renders the bare column name, otherwise
        // the quoted name, with a "C" collation on the server.
        if (value.kind == Kind::SortKey) {
            const QString column = u'"' + value.value.toString() + u'"';
            if (!engine)
                return value.value.toString();
            // SQLite compares text byte by byte unless told otherwise; the server only in its "C" collation.
            return *engine == Dialect::Sqlite ? column : column + QStringLiteral(" collate \"C\"");
        }
        if (value.kind == Kind::TextList) {
            const QStringList list = value.value.toStringList();
            // An empty list renders null, so "in (null)" matches no row, because comparing with
            // NULL is never true.
            if (list.isEmpty())
                return QStringLiteral("null");
            if (!bound)
                return u'\'' + list.join(QStringLiteral("','")) + u'\'';
            for (const QString& item : list)
                bindings->append(item);
            // Three items give "?,?,?", with the three texts appended to bindings in order.
            return QStringList(list.size(), QStringLiteral("?")).join(u',');
        }
        if (!bound)
            return jetValue(name, context);
        // A name cannot be a bound parameter, so an identifier is written into the text as a
        // quoted name.
        if (value.kind == Kind::Identifier)
            return u'"' + value.value.toString() + u'"';
        bindings->append(boundValue(name, context));
        return QStringLiteral("?");
    };

    QString out;
    for (const sql::Token& token : sql::tokenize(template_)) {
        if (token.kind == sql::TokenKind::Template) {
            const bool hashed = token.text.startsWith(u'#');
            const QString value = placeholder(token.value(), hashed ? Context::Hashed : Context::Bare);
            // With an engine the value becomes a ? and the # marks are dropped; inline, they are
            // kept around the date.
            out += bound || !hashed ? value : u'#' + value + u'#';
            continue;
        }
        // Everything except Template tokens and literals is copied unchanged.
        if (token.kind != sql::TokenKind::Literal) {
            out += token.text;
            continue;
        }
        // The literal as written, its inner quotes still doubled: the pieces around a value stay literals.
        const bool closed = token.text.size() >= 2 && token.text.endsWith(u'\'');
        const QString literal = token.text.sliced(1, token.text.size() - (closed ? 2 : 1));
        qsizetype open = literal.indexOf(u'{');
        qsizetype nameEnd = literal.indexOf(u'}', open);
        // A literal with no {…} inside is copied unchanged.
        if (open < 0 || nameEnd < 0) {
            out += u'\'' + literal + u'\'';
            continue;
        }
        // A literal that is only '{name}' becomes a bare ? when bound, and the quoted value when
        // inlined.
        if (open == 0 && nameEnd == literal.size() - 1) {
            const QString name = literal.mid(1, literal.size() - 2);
            out += bound ? placeholder(name, Context::Quoted) : u'\'' + placeholder(name, Context::Quoted) + u'\'';
            continue;
        }
        // A placeholder inside a longer literal ('%{text}%') becomes a concatenation in SQLite.
        QStringList pieces;
        QString jet;
        qsizetype at = 0;
        while (open >= 0 && nameEnd >= 0) {
            const QString before = literal.mid(at, open - at);
            const QString name = literal.mid(open + 1, nameEnd - open - 1);
            if (!before.isEmpty())
                pieces << u'\'' + before + u'\'';
            pieces << placeholder(name, Context::InLiteral);
            // The inline text gathers each piece before a value plus the value itself; when bound,
            // only the literal pieces are kept.
            jet += before + (bound ? QString() : pieces.last());
            at = nameEnd + 1;
            open = literal.indexOf(u'{', at);
            nameEnd = literal.indexOf(u'}', open);
        }
        // Text after the last value becomes a final quoted piece.
        if (at < literal.size())
            pieces << u'\'' + literal.mid(at) + u'\'';
        jet += literal.mid(at);
        out += bound ? u'(' + pieces.join(QStringLiteral(" || ")) + u')' : u'\'' + jet + u'\'';
    }
    return out;
}

QString Statement::jetText() const {
    // With no engine render never touches bindings, so a null pointer is enough.
    return render(std::nullopt, nullptr);
}

QString Statement::textFor(Dialect dialect) const {
    QVariantList ignored;
    // The bindings collected here are thrown away; bindings() produces the same list on its own.
    return JetSql::toDialect(render(dialect, &ignored), dialect);
}

QVariantList Statement::bindings() const {
    QVariantList result;
    // Sqlite stands for either engine here, since the dialect changes no binding.
    render(Dialect::Sqlite, &result);
    return result;
}

} // namespace store
