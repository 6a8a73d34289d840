#include "store/Engines.h"

#include "store/DbError.h"
#include "store/ErrorText.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace store {

namespace {

// SQLite's own interface: it steps rows without copying them first, which keeps grids and exports fast.
class EmbeddedCursor final : public Cursor {
public:
    EmbeddedCursor(sqlite3* db, const QString& sql)
        : db_(db) {
        if (!db_)
            throw DbError(QStringLiteral("数据库没有打开"));
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &stmt_, nullptr) != SQLITE_OK)
            fail();
    }
    ~EmbeddedCursor() override { sqlite3_finalize(stmt_); }
    EmbeddedCursor(const EmbeddedCursor&) = delete;
    EmbeddedCursor& operator=(const EmbeddedCursor&) = delete;

    void run(const QVariantList& bindings) override {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        for (int i = 0; i < bindings.size(); ++i)
            bind(i + 1, bindings[i]);
        // A statement without rows (insert, update, delete) does its work at its first step.
        pending_ = sqlite3_column_count(stmt_) == 0;
        if (pending_)
            step();
        changes_ = pending_ ? sqlite3_changes64(db_) : 0;
    }
    bool next() override {
        if (std::exchange(pending_, false))
            return false;
        return step();
    }
    int columnCount() const override { return sqlite3_column_count(stmt_); }
    QString columnName(int column) const override { return QString::fromUtf8(sqlite3_column_name(stmt_, column)); }
    QVariant value(int column, bool money) const override {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return money ? QVariant::fromValue(Money::fromUnits(sqlite3_column_int64(stmt_, column)))
                         : QVariant(qlonglong(sqlite3_column_int64(stmt_, column)));
        case SQLITE_FLOAT: {
            const double number = sqlite3_column_double(stmt_, column);
            return money ? QVariant::fromValue(Money::roundedFromYuan(number)) : QVariant(number);
        }
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                                     sqlite3_column_bytes(stmt_, column));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
                              sqlite3_column_bytes(stmt_, column));
        default:
            return {};
        }
    }
    void appendTo(PackedRows& rows, int column, bool money) const override {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            if (money)
                rows.appendMoney(Money::fromUnits(sqlite3_column_int64(stmt_, column)));
            else
                rows.appendInteger(sqlite3_column_int64(stmt_, column));
            break;
        case SQLITE_FLOAT:
            if (money)
                rows.appendMoney(Money::roundedFromYuan(sqlite3_column_double(stmt_, column)));
            else
                rows.appendReal(sqlite3_column_double(stmt_, column));
            break;
        case SQLITE_TEXT:
            rows.appendText(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                            sqlite3_column_bytes(stmt_, column));
            break;
        case SQLITE_BLOB:
            rows.appendBlob(sqlite3_column_blob(stmt_, column), sqlite3_column_bytes(stmt_, column));
            break;
        default:
            rows.appendNull();
        }
    }
    qint64 rowsAffected() const override { return changes_; }

private:
    void bind(int position, const QVariant& value) {
        int rc = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Int:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(stmt_, position, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(stmt_, position, value.toDouble());
            break;
        default:
            if (value.isNull()) {
                rc = sqlite3_bind_null(stmt_, position);
            } else {
                const QByteArray text = value.toString().toUtf8();
                rc = sqlite3_bind_text(stmt_, position, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        if (rc != SQLITE_OK)
            fail();
    }
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }
    [[noreturn]] void fail() { throw databaseError(db_); }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool pending_ = false;
    qint64 changes_ = 0;
};

// The server through Qt's driver: rows come one at a time (forward only), sums of amounts as exact decimals.
class ServerCursor final : public Cursor {
public:
    ServerCursor(const QSqlDatabase& db, const QString& sql)
        : query_(db)
        , sql_(sql) {
        query_.setForwardOnly(true);
        query_.setNumericalPrecisionPolicy(QSql::HighPrecision);
    }

    void run(const QVariantList& bindings) override {
        // The server prepares only queries and changes of rows: a statement without values, such as a temporary
        // table being made, runs as it stands.
        static const QRegularExpression definition(QStringLiteral(R"(^\s*(create|alter|drop)\b)"),
                                                   QRegularExpression::CaseInsensitiveOption);
        bool ran = false;
        if (bindings.isEmpty() && !prepared_) {
            ran = query_.exec(sql_);
        } else if (definition.match(sql_).hasMatch()) {
            // Nor can it prepare a definition, such as a temporary table made from a query: its values are
            // written in as the driver escapes them.
            ran = query_.exec(inlined(bindings));
        } else {
            if (!prepared_ && !query_.prepare(sql_))
                throw databaseError(query_.lastError(), Dialect::Postgres);
            prepared_ = true;
            for (int i = 0; i < bindings.size(); ++i)
                query_.bindValue(i, bindings[i].typeId() == QMetaType::ULongLong ? QVariant(bindings[i].toLongLong())
                                                                                 : bindings[i]);
            ran = query_.exec();
        }
        if (!ran)
            throw databaseError(query_.lastError(), Dialect::Postgres);
        record_ = query_.record();
        // Once per run, not per cell: which columns the driver gives as decimals, and which as text.
        decimal_.assign(std::size_t(record_.count()), false);
        text_.assign(std::size_t(record_.count()), false);
        for (int i = 0; i < record_.count(); ++i) {
            const int type = record_.field(i).metaType().id();
            decimal_[std::size_t(i)] = type == QMetaType::Double;
            text_[std::size_t(i)] = type == QMetaType::QString;
        }
    }
    bool next() override {
        row_ = nullptr;
        if (query_.next()) {
            // Read one row at a time, the driver holds it as the only row of its current result (libpq's).
            const QVariant handle = query_.result()->handle();
            const QByteArrayView type = handle.metaType().name();
            if (type == "pg_result*" || type == "PGresult*")
                row_ = *static_cast<PGresult* const*>(handle.constData());
            return true;
        }
        // The driver reports a failed fetch only through its error.
        if (query_.lastError().isValid())
            throw databaseError(query_.lastError(), Dialect::Postgres);
        return false;
    }
    int columnCount() const override { return record_.count(); }
    QString columnName(int column) const override { return record_.fieldName(column); }
    QVariant value(int column, bool money) const override {
        const QVariant raw = query_.value(column);
        if (raw.isNull())
            return {};
        switch (raw.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::UInt:
            return money ? QVariant::fromValue(Money::fromUnits(raw.toLongLong())) : QVariant(raw.toLongLong());
        case QMetaType::Double:
            return money ? QVariant::fromValue(Money::roundedFromYuan(raw.toDouble())) : raw;
        case QMetaType::Bool:
            return QVariant(qlonglong(raw.toBool() ? 1 : 0));
        default:
            break;
        }
        // A decimal (the sum of an amount column) comes as its exact text.
        if (decimal_[std::size_t(column)]) {
            const QString text = raw.toString();
            bool whole = false;
            const qlonglong number = text.toLongLong(&whole);
            if (money)
                return QVariant::fromValue(whole ? Money::fromUnits(number) : Money::roundedFromYuan(text.toDouble()));
            return whole ? QVariant(number) : QVariant(text.toDouble());
        }
        if (raw.typeId() == QMetaType::QByteArray)
            return raw;
        return raw.toString();
    }
    void appendTo(PackedRows& rows, int column, bool money) const override {
        // Text goes from the server's UTF-8 straight into the rows, without a detour through QString.
        if (row_ && text_[std::size_t(column)]) {
            if (PQgetisnull(row_, 0, column))
                rows.appendNull();
            else
                rows.appendText(PQgetvalue(row_, 0, column), PQgetlength(row_, 0, column));
            return;
        }
        const QVariant cell = value(column, money);
        if (cell.isNull()) {
            rows.appendNull();
        } else if (cell.metaType() == QMetaType::fromType<Money>()) {
            rows.appendMoney(cell.value<Money>());
        } else if (cell.typeId() == QMetaType::LongLong) {
            rows.appendInteger(cell.toLongLong());
        } else if (cell.typeId() == QMetaType::Double) {
            rows.appendReal(cell.toDouble());
        } else if (cell.typeId() == QMetaType::QByteArray) {
            const QByteArray bytes = cell.toByteArray();
            rows.appendBlob(bytes.constData(), int(bytes.size()));
        } else {
            const QByteArray text = cell.toString().toUtf8();
            rows.appendText(text.constData(), int(text.size()));
        }
    }
    qint64 rowsAffected() const override { return query_.numRowsAffected(); }

private:
    QString inlined(const QVariantList& bindings) const {
        QString sql;
        qsizetype next = 0;
        bool inLiteral = false;
        for (const QChar c : sql_) {
            if (c == u'\'')
                inLiteral = !inLiteral;
            if (c != u'?' || inLiteral || next >= bindings.size()) {
                sql += c;
                continue;
            }
            const QVariant& value = bindings[next++];
            QSqlField field(QString(), value.isNull() ? QMetaType::fromType<QString>() : value.metaType());
            field.setValue(value);
            sql += query_.driver()->formatValue(field);
        }
        return sql;
    }

    QSqlQuery query_;
    QString sql_;
    bool prepared_ = false;
    QSqlRecord record_;
    std::vector<bool> decimal_;
    std::vector<bool> text_;
    const PGresult* row_ = nullptr;
};

} // namespace

std::unique_ptr<Cursor> embeddedCursor(sqlite3* db, const QString& sql) {
    return std::make_unique<EmbeddedCursor>(db, sql);
}

std::unique_ptr<Cursor> serverCursor(const QSqlDatabase& db, const QString& sql) {
    return std::make_unique<ServerCursor>(db, sql);
}

bool serverConnectionBroken(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver())
        return false;
    const QVariant handle = db.driver()->handle();
    if (handle.metaType().name() != QByteArrayView("PGconn*"))
        return false;
    const PGconn* connection = *static_cast<PGconn* const*>(handle.constData());
    return connection && PQstatus(connection) == CONNECTION_BAD;
}

} // namespace store
