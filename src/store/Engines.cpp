#include "store/Engines.h"

#include "store/DbError.h"
#include "store/ErrorText.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <functional>
#include <libpq-fe.h>
#include <optional>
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

PGconn* serverHandle(const QSqlDatabase* db) {
    if (!db || !db->isOpen() || !db->driver())
        return nullptr;
    // Named as the driver's build spelled it.
    const QVariant handle = db->driver()->handle();
    const QByteArrayView type = handle.metaType().name();
    if (type != "pg_conn*" && type != "PGconn*")
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

// The statement's text with each "?" outside quoted text replaced by what `value` gives for its place (0, 1, …).
QByteArray withPlaceholders(const QString& sql, const std::function<QString(int place)>& value) {
    QString replaced;
    int next = 0;
    bool inLiteral = false;
    for (const QChar c : sql) {
        if (c == u'\'')
            inLiteral = !inLiteral;
        if (c == u'?' && !inLiteral)
            replaced += value(next++);
        else
            replaced += c;
    }
    return replaced.toUtf8();
}

// libpq numbers a statement's values: "?" becomes $1, $2, …
QByteArray numberedPlaceholders(const QString& sql) {
    return withPlaceholders(sql, [](int place) { return u'$' + QString::number(place + 1); });
}

// A failure as the driver would have reported it, so that it is explained and classified the same way.
QSqlError failureOf(const PGresult* result, PGconn* connection) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* text = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    const QSqlError::ErrorType type =
        PQstatus(connection) == CONNECTION_BAD ? QSqlError::ConnectionError : QSqlError::StatementError;
    return QSqlError(QStringLiteral("QPSQL"), QString::fromUtf8(text).trimmed(), type,
                     state ? QString::fromLatin1(state) : QString());
}

// Clears the answer of a command run on its own; throws its failure.
void requireDone(PGresult* answer, PGconn* connection) {
    const bool done = PQresultStatus(answer) == PGRES_COMMAND_OK;
    const QSqlError failure = done ? QSqlError() : failureOf(answer, connection);
    PQclear(answer);
    if (!done)
        throw databaseError(failure, Dialect::Postgres);
}

// Lets go of what is left of the statement last sent, read or not.
void discardAnswers(PGconn* connection) {
    while (PGresult* rest = PQgetResult(connection))
        PQclear(rest);
}

// A new name for a statement prepared on the server: unique on the connection.
QByteArray nextStatementName(ServerLink& link) {
    return "qandrel_" + QByteArray::number(++link.statementsNamed);
}

QSqlError noConnection() {
    return QSqlError(QStringLiteral("QPSQL"), QStringLiteral("no connection to the server"),
                     QSqlError::ConnectionError);
}

// A value as the server reads it in text form.
QByteArray textOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? "1" : "0";
    case QMetaType::Double:
        return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::ULongLong:
        return QByteArray::number(value.toLongLong());
    default:
        return value.toString().toUtf8();
    }
}

// The values of one run, kept alive while libpq reads them.
struct TextValues {
    explicit TextValues(const QVariantList& bindings) {
        texts.reserve(std::size_t(bindings.size()));
        for (const QVariant& value : bindings) {
            texts.push_back(value.isNull() ? QByteArray() : textOf(value));
            pointers.push_back(value.isNull() ? nullptr : texts.back().constData());
        }
    }
    int count() const { return int(pointers.size()); }
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;
};

// The connection free for a new statement: what is left of the last one is let go, as the driver does. A pending
// "begin" is sent first, unless the statement carries it. Null when there is no connection.
PGconn* startStatement(ServerLink& link, bool carriesBegin = false) {
    PGconn* const connection = serverHandle(link.db);
    if (!connection)
        return nullptr;
    discardAnswers(connection);
    if (!link.unprepare.isEmpty()) {
        PQclear(PQexec(connection, link.unprepare.join(';').constData()));
        link.unprepare.clear();
    }
    if (std::exchange(link.beginPending, false) && !carriesBegin) {
        ++link.statementsSent;
        requireDone(PQexec(connection, "begin"), connection);
    }
    ++link.statementsSent;
    return connection;
}

void passOnNews(ServerLink& link, PGconn* connection) {
    while (PGnotify* notice = PQnotifies(connection)) {
        if (notice->be_pid != PQbackendPID(connection) && link.heard)
            link.heard(QString::fromUtf8(notice->relname));
        PQfreemem(notice);
    }
}

// The server through libpq on the driver's connection: one trip per run (the driver's own prepared statements
// cost three for a statement run once), values always bound, rows read one at a time, sums of amounts as exact
// decimals.
class ServerCursor final : public Cursor {
public:
    ServerCursor(ServerLink& link, const QString& sql)
        : link_(link)
        , sql_(sql)
        , text_(sql.toUtf8())
        , definition_(isDefinition(sql)) {}
    ~ServerCursor() override {
        PQclear(row_);
        PGconn* const connection = serverHandle(link_.db);
        // A statement let go of before its end is read to it now, not when the next one is sent: news waiting
        // behind its answer would wait with it.
        if (connection && reading_ && sentAs_ == link_.statementsSent) {
            discardAnswers(connection);
            passOnNews(link_, connection);
        }
        if (name_.isEmpty() || link_.closing || connection != preparedOn_)
            return;
        // The server lets go of it without a trip of its own: the answer is read with the next statement's.
        const QByteArray unprepare = "deallocate " + name_;
        if (PQtransactionStatus(connection) == PQTRANS_ACTIVE || !PQsendQuery(connection, unprepare.constData()))
            link_.unprepare << unprepare;
    }
    ServerCursor(const ServerCursor&) = delete;
    ServerCursor& operator=(const ServerCursor&) = delete;

    void run(const QVariantList& bindings) override {
        PQclear(std::exchange(row_, nullptr));
        first_ = false;
        rowsAffected_ = 0;
        // A statement without values goes as it stands, so that a text of several statements (a schema step) runs
        // whole; it takes the transaction's "begin" along, saving that its own trip.
        const bool carriesBegin = bindings.isEmpty() && link_.beginPending;
        PGconn* const connection = startStatement(link_, carriesBegin);
        if (!connection)
            throw databaseError(noConnection(), Dialect::Postgres);
        sentAs_ = link_.statementsSent;
        bool sent = false;
        if (bindings.isEmpty()) {
            sent = PQsendQuery(connection, ((carriesBegin ? "begin;" : "") + text_).constData());
        } else if (definition_) {
            sent = PQsendQuery(connection, inlined(connection, bindings).constData());
        } else {
            const TextValues values(bindings);
            if (runs_ == 0) {
                sent = PQsendQueryParams(connection, numberedPlaceholders(sql_).constData(), values.count(), nullptr,
                                         values.pointers.data(), nullptr, nullptr, 0);
            } else {
                // Run again: planned once on the server from now on.
                if (name_.isEmpty() || preparedOn_ != connection)
                    prepare(connection, values.count());
                sent = PQsendQueryPrepared(connection, name_.constData(), values.count(), values.pointers.data(),
                                           nullptr, nullptr, 0);
            }
        }
        if (!sent)
            throw databaseError(failureOf(nullptr, connection), Dialect::Postgres);
        PQsetSingleRowMode(connection);
        ++runs_;
        reading_ = true;
        described_ = false;
        names_.clear();
        types_.clear();
        readAhead(connection);
        first_ = row_ != nullptr;
    }
    bool next() override {
        if (std::exchange(first_, false))
            return true;
        if (row_ && at_ + 1 < PQntuples(row_)) {
            ++at_;
            return true;
        }
        PQclear(std::exchange(row_, nullptr));
        PGconn* const connection = serverHandle(link_.db);
        if (!reading_ || sentAs_ != link_.statementsSent || !connection)
            return false;
        readAhead(connection);
        return row_ != nullptr;
    }
    int columnCount() const override { return int(types_.size()); }
    QString columnName(int column) const override { return names_[std::size_t(column)]; }
    QVariant value(int column, bool money) const override {
        if (!row_ || PQgetisnull(row_, at_, column))
            return {};
        const char* const text = PQgetvalue(row_, at_, column);
        switch (types_[std::size_t(column)]) {
        case 16: // bool
            return QVariant(qlonglong(text[0] == 't' ? 1 : 0));
        case 20:   // int8
        case 21:   // int2
        case 23:   // int4
        case 26: { // oid
            const qlonglong number = QByteArray(text).toLongLong();
            return money ? QVariant::fromValue(Money::fromUnits(number)) : QVariant(number);
        }
        case 700:   // float4
        case 701: { // float8
            const double number = QByteArray(text).toDouble();
            return money ? QVariant::fromValue(Money::roundedFromYuan(number)) : QVariant(number);
        }
        case 1700: { // numeric: a sum of an amount column, exact
            bool whole = false;
            const qlonglong number = QByteArray(text).toLongLong(&whole);
            if (money)
                return QVariant::fromValue(whole ? Money::fromUnits(number)
                                                 : Money::roundedFromYuan(QByteArray(text).toDouble()));
            return whole ? QVariant(number) : QVariant(QByteArray(text).toDouble());
        }
        case 17: { // bytea
            std::size_t length = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
            const QByteArray blob(reinterpret_cast<const char*>(bytes), qsizetype(length));
            PQfreemem(bytes);
            return blob;
        }
        default:
            return QString::fromUtf8(text, PQgetlength(row_, at_, column));
        }
    }
    void appendTo(PackedRows& rows, int column, bool money) const override {
        const Oid type = types_[std::size_t(column)];
        // Text goes from the server's UTF-8 straight into the rows, without a detour through QString.
        if (row_ && (type == 25 || type == 1043 || type == 19 || type == 705)) { // text, varchar, name, unknown
            if (PQgetisnull(row_, at_, column))
                rows.appendNull();
            else
                rows.appendText(PQgetvalue(row_, at_, column), PQgetlength(row_, at_, column));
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
    qint64 rowsAffected() const override { return rowsAffected_; }

private:
    void prepare(PGconn* connection, int valueCount) {
        const QByteArray name = nextStatementName(link_);
        requireDone(
            PQprepare(connection, name.constData(), numberedPlaceholders(sql_).constData(), valueCount, nullptr),
            connection);
        name_ = name;
        preparedOn_ = connection;
    }

    // Reads up to the next row, or to the end of the statement; a failure is thrown once the statement has ended,
    // so that the connection is free for the next.
    void readAhead(PGconn* connection) {
        std::optional<QSqlError> failure;
        while (PGresult* result = PQgetResult(connection)) {
            const ExecStatusType status = PQresultStatus(result);
            if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
                if (!described_)
                    describe(result);
                // A row at a time; all rows at once from a later statement of a text of several.
                if (!failure && PQntuples(result) > 0) {
                    row_ = result;
                    at_ = 0;
                    return;
                }
            }
            switch (status) {
            case PGRES_SINGLE_TUPLE:
                break;
            case PGRES_TUPLES_OK:
            case PGRES_COMMAND_OK:
                rowsAffected_ += QByteArray(PQcmdTuples(result)).toLongLong();
                break;
            default:
                if (!failure)
                    failure = failureOf(result, connection);
            }
            PQclear(result);
        }
        reading_ = false;
        passOnNews(link_, connection);
        if (failure || PQstatus(connection) == CONNECTION_BAD)
            throw databaseError(failure.value_or(failureOf(nullptr, connection)), Dialect::Postgres);
    }

    // The columns' names and types, once per run.
    void describe(const PGresult* result) {
        described_ = true;
        names_.clear();
        types_.clear();
        for (int i = 0; i < PQnfields(result); ++i) {
            names_ << QString::fromUtf8(PQfname(result, i));
            types_.push_back(PQftype(result, i));
        }
    }

    QByteArray inlined(PGconn* connection, const QVariantList& bindings) const {
        return withPlaceholders(sql_, [&](int place) {
            if (place >= bindings.size())
                return QStringLiteral("?");
            const QVariant& value = bindings[place];
            if (value.isNull())
                return QStringLiteral("NULL");
            const QByteArray text = textOf(value);
            char* const quoted = PQescapeLiteral(connection, text.constData(), std::size_t(text.size()));
            if (!quoted)
                throw databaseError(failureOf(nullptr, connection), Dialect::Postgres);
            const QString literal = QString::fromUtf8(quoted);
            PQfreemem(quoted);
            return literal;
        });
    }

    // The server plans only queries and changes of rows with values: a definition, such as a temporary table made
    // from a query, gets its values written in as libpq escapes them.
    static bool isDefinition(const QString& sql) {
        static const QRegularExpression definition(QStringLiteral(R"(^\s*(create|alter|drop)\b)"),
                                                   QRegularExpression::CaseInsensitiveOption);
        return definition.match(sql).hasMatch();
    }

    ServerLink& link_;
    QString sql_;
    QByteArray text_;
    bool definition_;
    int runs_ = 0;
    // The server's name of the statement once it is run again, and the connection it was prepared on.
    QByteArray name_;
    const PGconn* preparedOn_ = nullptr;
    // Which statement on the connection this run was: a later one ends its reading.
    quint64 sentAs_ = 0;
    bool reading_ = false;
    bool described_ = false;
    // The row read ahead by run(), not yet passed by next().
    bool first_ = false;
    // The answer holding the current row, and the row's place in it.
    PGresult* row_ = nullptr;
    int at_ = 0;
    QStringList names_;
    std::vector<Oid> types_;
    qint64 rowsAffected_ = 0;
};

} // namespace

std::unique_ptr<Cursor> embeddedCursor(sqlite3* db, const QString& sql) {
    return std::make_unique<EmbeddedCursor>(db, sql);
}

std::unique_ptr<Cursor> serverCursor(ServerLink& link, const QString& sql) {
    return std::make_unique<ServerCursor>(link, sql);
}

bool serverConnectionBroken(ServerLink& link) {
    // What came while the seat was idle is read first: a server that ended the connection has said so.
    return serverHandle(link.db) && !readNews(link);
}

int serverSocket(const ServerLink& link) {
    const PGconn* connection = serverHandle(link.db);
    return connection ? PQsocket(connection) : -1;
}

bool readNews(ServerLink& link) {
    PGconn* const connection = serverHandle(link.db);
    if (!connection || !PQconsumeInput(connection) || PQstatus(connection) == CONNECTION_BAD)
        return false;
    passOnNews(link, connection);
    return true;
}

void sendPendingBegin(ServerLink& link) {
    if (link.beginPending && !startStatement(link))
        throw databaseError(noConnection(), Dialect::Postgres);
}

OneTripCommit commitInOneTrip(ServerLink& link, const std::vector<ServerStatement>& statements) {
    OneTripCommit outcome;
    // A transaction that sent nothing has nothing to commit.
    if (link.beginPending && statements.empty()) {
        link.beginPending = false;
        return outcome;
    }
    const bool carriesBegin = link.beginPending;
    PGconn* const connection = startStatement(link, carriesBegin);
    if (!connection || PQstatus(connection) == CONNECTION_BAD) {
        outcome.error = noConnection();
        return outcome;
    }
    if (!PQenterPipelineMode(connection)) {
        outcome.error = failureOf(nullptr, connection);
        return outcome;
    }
    // What each answer will be about, in the order sent: a statement prepared on its first use (planned once per
    // connection), a statement's run, the commit.
    struct Expected {
        const ServerStatement* preparing = nullptr;
        bool run = false;
    };
    std::vector<Expected> expected;
    bool sent = true;
    if (carriesBegin) {
        sent = PQsendQueryParams(connection, "begin", 0, nullptr, nullptr, nullptr, nullptr, 0);
        expected.push_back({nullptr, false});
    }
    for (const ServerStatement& statement : statements) {
        auto name = link.preparedForCommit.find(statement.sql);
        if (name == link.preparedForCommit.end()) {
            const QByteArray newName = nextStatementName(link);
            sent =
                sent && PQsendPrepare(connection, newName.constData(), numberedPlaceholders(statement.sql).constData(),
                                      int(statement.bindings.size()), nullptr);
            expected.push_back({&statement, false});
            name = link.preparedForCommit.emplace(statement.sql, newName).first;
        }
        const TextValues values(statement.bindings);
        sent = sent && PQsendQueryPrepared(connection, name->second.constData(), values.count(), values.pointers.data(),
                                           nullptr, nullptr, 0);
        expected.push_back({nullptr, true});
    }
    sent = sent && PQsendQueryParams(connection, "commit", 0, nullptr, nullptr, nullptr, nullptr, 0) &&
           PQpipelineSync(connection);
    expected.push_back({nullptr, false});
    if (!sent)
        outcome.error = failureOf(nullptr, connection);
    // Every answer up to the end of the pipeline is read, or the connection could not be used again.
    std::size_t answered = 0;
    QString firstRow;
    bool answerEnded = false;
    for (bool synced = !sent; !synced;) {
        PGresult* const result = PQgetResult(connection);
        if (!result) {
            // The end of one answer. A broken connection has no more to give; nor has one that ends an answer twice
            // in a row, as libpq does when the server went away part-way through (still calling it connected).
            if (PQstatus(connection) == CONNECTION_BAD || std::exchange(answerEnded, true)) {
                if (!outcome.error.isValid())
                    outcome.error = noConnection();
                break;
            }
            continue;
        }
        answerEnded = false;
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_PIPELINE_SYNC) {
            synced = true;
        } else if (status == PGRES_SINGLE_TUPLE) {
            // A row of a statement's answer, as a connection in single-row mode gives it; the answer ends later.
            if (firstRow.isNull())
                firstRow = QString::fromUtf8(PQgetvalue(result, 0, 0));
        } else if (answered < expected.size()) {
            const Expected& about = expected[answered++];
            const bool done = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
            if (!done && !outcome.error.isValid())
                outcome.error = failureOf(result, connection); // a failure, or what was skipped after one
            if (about.preparing && !done)
                link.preparedForCommit.erase(about.preparing->sql);
            if (about.run && done)
                outcome.firstValues << (status == PGRES_TUPLES_OK && PQntuples(result) > 0
                                            ? QString::fromUtf8(PQgetvalue(result, 0, 0))
                                            : firstRow);
            firstRow = QString();
        }
        PQclear(result);
    }
    if (!outcome.error.isValid() && !(sent && answered == expected.size()))
        outcome.error = failureOf(nullptr, connection);
    PQexitPipelineMode(connection);
    PQconsumeInput(connection);
    passOnNews(link, connection);
    return outcome;
}

} // namespace store
