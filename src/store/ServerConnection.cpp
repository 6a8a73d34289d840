#include "store/ServerConnection.h"

#include "store/ErrorText.h"
#include "store/SqlTokens.h"

#include <QByteArray>
#include <deque>
#include <libpq-fe.h>
#include <utility>

namespace store {

QString ServerLocation::describe() const {
    return QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(database);
}

DbError serverFailure(const PGresult* result, PGconn* connection) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* text = result ? PQresultErrorMessage(result) : connection ? PQerrorMessage(connection) : "";
    const bool broken = !connection || PQstatus(connection) == CONNECTION_BAD;
    return serverDatabaseError(state ? QString::fromLatin1(state) : QString(), QString::fromUtf8(text).trimmed(),
                               broken);
}

namespace {

// A connection libpq still calls open that has stopped answering part-way through.
DbError answerLost(PGconn* connection) {
    return serverDatabaseError({}, QString::fromUtf8(PQerrorMessage(connection)).trimmed(), true);
}

// Clears the answer of a command run on its own; throws its failure.
void requireDone(PGresult* answer, PGconn* connection) {
    const bool done = PQresultStatus(answer) == PGRES_COMMAND_OK;
    if (done) {
        PQclear(answer);
        return;
    }
    const DbError failure = serverFailure(answer, connection);
    PQclear(answer);
    throw failure;
}

// Lets go of what is left of the statement last sent, read or not.
void discardAnswers(PGconn* connection) {
    while (PGresult* rest = PQgetResult(connection))
        PQclear(rest);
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

} // namespace

// One trip per run, values always bound, rows read one at a time, sums of amounts as exact decimals.
class ServerCursor final : public Cursor {
public:
    ServerCursor(ServerConnection& server, const QString& sql)
        : Cursor(server.reads_)
        , server_(server)
        , sql_(sql)
        , text_(sql.toUtf8())
        , definition_(sql::isDefinition(sql)) {}
    ~ServerCursor() override {
        PQclear(row_);
        for (PGresult* result : kept_)
            PQclear(result);
        PGconn* const connection = server_.connection_;
        // A statement let go of before its end is read to it now, not when the next one is sent: news waiting
        // behind its answer would wait with it.
        if (connection && live_) {
            discardAnswers(connection);
            server_.passOnNews();
        }
        if (name_.isEmpty() || !connection || preparedIn_ != server_.generation_)
            return;
        // The server lets go of it without a trip of its own: the answer is read with the next statement's.
        const QByteArray unprepare = "deallocate " + name_;
        if (PQtransactionStatus(connection) == PQTRANS_ACTIVE || !PQsendQuery(connection, unprepare.constData()))
            server_.unprepare_ << unprepare;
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

protected:
    bool execute(const QVariantList& bindings) override {
        PQclear(std::exchange(row_, nullptr));
        for (PGresult* result : std::exchange(kept_, {}))
            PQclear(result);
        first_ = false;
        keptEndBroken_ = false;
        rowsAffected_ = 0;
        // A statement without values goes as it stands, so that a text of several statements (a schema step) runs
        // whole; it takes the transaction's "begin" along, saving that its own trip.
        const bool carriesBegin = bindings.isEmpty() && server_.beginPending_;
        PGconn* const connection = server_.startStatement(carriesBegin);
        sentAs_ = server_.statementsSent_;
        bool sent = false;
        if (bindings.isEmpty()) {
            sent = PQsendQuery(connection, ((carriesBegin ? "begin;" : "") + text_).constData());
        } else if (definition_) {
            sent = PQsendQuery(connection, inlined(connection, bindings).constData());
        } else {
            const TextValues values(bindings);
            if (runs_ == 0) {
                sent = PQsendQueryParams(connection, sql::numberedPlaceholders(sql_).toUtf8().constData(),
                                         values.count(), nullptr, values.pointers.data(), nullptr, nullptr, 0);
            } else {
                // Run again: planned once on the server from now on.
                if (name_.isEmpty() || preparedIn_ != server_.generation_)
                    prepare(connection, values.count());
                sent = PQsendQueryPrepared(connection, name_.constData(), values.count(), values.pointers.data(),
                                           nullptr, nullptr, 0);
            }
        }
        if (!sent)
            throw serverFailure(nullptr, connection);
        PQsetSingleRowMode(connection);
        ++runs_;
        live_ = true;
        described_ = false;
        names_.clear();
        types_.clear();
        readAhead();
        first_ = row_ != nullptr;
        return first_;
    }
    bool step() override {
        if (std::exchange(first_, false))
            return true;
        if (row_ && at_ + 1 < PQntuples(row_)) {
            ++at_;
            return true;
        }
        PQclear(std::exchange(row_, nullptr));
        if (!live_ && kept_.empty() && !keptEndBroken_)
            return false;
        // Every other statement waits for this read, or takes its rest first: the answer on the connection is ours.
        if (live_ && sentAs_ != server_.statementsSent_)
            throw DbError(QStringLiteral("程序错误：读取数据时，同一连接上又发出了别的语句。"));
        readAhead();
        return row_ != nullptr;
    }
    void keepRest() override {
        if (!live_)
            return;
        PGconn* const connection = server_.connection_;
        while (PGresult* result = PQgetResult(connection))
            kept_.push_back(result);
        live_ = false;
        keptEndBroken_ = PQstatus(connection) == CONNECTION_BAD;
        server_.passOnNews();
    }

private:
    void prepare(PGconn* connection, int valueCount) {
        const QByteArray name = server_.nextStatementName();
        requireDone(PQprepare(connection, name.constData(), sql::numberedPlaceholders(sql_).toUtf8().constData(),
                              valueCount, nullptr),
                    connection);
        name_ = name;
        preparedIn_ = server_.generation_;
    }

    // The next answer of the statement: from what was kept of it, or from the connection while it is read there.
    PGresult* nextResult() {
        if (!kept_.empty()) {
            PGresult* const result = kept_.front();
            kept_.pop_front();
            return result;
        }
        return live_ ? PQgetResult(server_.connection_) : nullptr;
    }

    // Reads up to the next row, or to the end of the statement; a failure is thrown once the statement has ended,
    // so that the connection is free for the next.
    void readAhead() {
        std::optional<DbError> failure;
        while (PGresult* result = nextResult()) {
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
                    failure = serverFailure(result, server_.connection_);
            }
            PQclear(result);
        }
        const bool wasLive = std::exchange(live_, false);
        PGconn* const connection = server_.connection_;
        if (wasLive)
            server_.passOnNews();
        if (failure)
            throw *failure;
        if (std::exchange(keptEndBroken_, false) || (wasLive && PQstatus(connection) == CONNECTION_BAD))
            throw answerLost(connection);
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
        return sql::replacePlaceholders(sql_,
                                        [&](int place) {
                                            if (place >= bindings.size())
                                                return QStringLiteral("?");
                                            const QVariant& value = bindings[place];
                                            if (value.isNull())
                                                return QStringLiteral("NULL");
                                            const QByteArray text = textOf(value);
                                            char* const quoted =
                                                PQescapeLiteral(connection, text.constData(), std::size_t(text.size()));
                                            if (!quoted)
                                                throw serverFailure(nullptr, connection);
                                            const QString literal = QString::fromUtf8(quoted);
                                            PQfreemem(quoted);
                                            return literal;
                                        })
            .toUtf8();
    }

    ServerConnection& server_;
    QString sql_;
    QByteArray text_;
    bool definition_;
    int runs_ = 0;
    // The server's name of the statement once it is run again, and the connection it was prepared on.
    QByteArray name_;
    quint64 preparedIn_ = 0;
    // Which statement on the connection this run was.
    quint64 sentAs_ = 0;
    // The connection's answer is this statement's, not yet read to its end.
    bool live_ = false;
    // The rest of the answer, taken off the connection for another statement; and whether the connection broke at
    // its end.
    std::deque<PGresult*> kept_;
    bool keptEndBroken_ = false;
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

void ServerConnection::open(const ServerLocation& location, const QString& applicationName, int timeoutSeconds) {
    close();
    // libpq reads its options as keyword and value, so no value needs quoting.
    std::vector<QByteArray> keys;
    std::vector<QByteArray> values;
    const auto option = [&](const char* key, const QString& value) {
        if (value.isEmpty())
            return;
        keys.emplace_back(key);
        values.push_back(value.toUtf8());
    };
    option("host", location.host);
    option("port", QString::number(location.port));
    option("dbname", location.database);
    option("user", location.user);
    option("password", location.password);
    option("connect_timeout", QString::number(timeoutSeconds));
    option("application_name", applicationName);
    option("client_encoding", QStringLiteral("UTF8"));
    // The server's notices (an index that already exists, say) are not for the user's terminal; said in the
    // start-up packet, it costs no trip of its own. Options of the user's environment still count.
    option("options",
           (qEnvironmentVariable("PGOPTIONS") + QStringLiteral(" -c client_min_messages=warning")).trimmed());
    std::vector<const char*> keyPointers;
    std::vector<const char*> valuePointers;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keyPointers.push_back(keys[i].constData());
        valuePointers.push_back(values[i].constData());
    }
    keyPointers.push_back(nullptr);
    valuePointers.push_back(nullptr);
    PGconn* const connection = PQconnectdbParams(keyPointers.data(), valuePointers.data(), 0);
    if (!connection)
        throw DbError(QStringLiteral("内存不足，无法连接账务服务器"));
    if (PQstatus(connection) != CONNECTION_OK) {
        const QString text = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
        PQfinish(connection);
        throw DbError(text, DbError::Cause::ConnectionLost);
    }
    connection_ = connection;
    ++generation_;
}

void ServerConnection::close() {
    reads_.clear();
    unprepare_.clear();
    preparedForCommit_.clear();
    beginPending_ = false;
    if (connection_)
        PQfinish(std::exchange(connection_, nullptr));
}

bool ServerConnection::broken() {
    // What came while the seat was idle is read first: a server that ended the connection has said so.
    return connection_ && !readNews();
}

int ServerConnection::socket() const {
    return connection_ ? PQsocket(connection_) : -1;
}

bool ServerConnection::readNews() {
    if (!connection_ || !PQconsumeInput(connection_) || PQstatus(connection_) == CONNECTION_BAD)
        return false;
    passOnNews();
    return true;
}

void ServerConnection::passOnNews() {
    while (PGnotify* notice = PQnotifies(connection_)) {
        if (notice->be_pid != PQbackendPID(connection_) && heard)
            heard(QString::fromUtf8(notice->relname));
        PQfreemem(notice);
    }
}

QByteArray ServerConnection::nextStatementName() {
    return "qandrel_" + QByteArray::number(++statementsNamed_);
}

PGconn* ServerConnection::startStatement(bool carriesBegin) {
    if (!connection_)
        throw serverFailure(nullptr, nullptr);
    discardAnswers(connection_);
    if (!unprepare_.isEmpty()) {
        PQclear(PQexec(connection_, unprepare_.join(';').constData()));
        unprepare_.clear();
    }
    if (std::exchange(beginPending_, false) && !carriesBegin) {
        ++statementsSent_;
        requireDone(PQexec(connection_, "begin"), connection_);
    }
    ++statementsSent_;
    return connection_;
}

std::unique_ptr<Cursor> ServerConnection::prepare(const QString& sql) {
    return std::make_unique<ServerCursor>(*this, sql);
}

void ServerConnection::execute(const QString& sql) {
    reads_.starting(nullptr);
    const bool carriesBegin = beginPending_;
    PGconn* const connection = startStatement(carriesBegin);
    if (!PQsendQuery(connection, ((carriesBegin ? QByteArray("begin;") : QByteArray()) + sql.toUtf8()).constData()))
        throw serverFailure(nullptr, connection);
    std::optional<DbError> failure;
    while (PGresult* result = PQgetResult(connection)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && !failure)
            failure = serverFailure(result, connection);
        PQclear(result);
    }
    passOnNews();
    if (failure)
        throw *failure;
    if (PQstatus(connection) == CONNECTION_BAD)
        throw serverFailure(nullptr, connection);
}

void ServerConnection::rollback() {
    // A transaction the server never heard of has nothing there to undo.
    if (std::exchange(beginPending_, false) || !connection_)
        return;
    reads_.interrupt();
    discardAnswers(connection_);
    PQclear(PQexec(connection_, "rollback"));
}

OneTripCommit ServerConnection::commitInOneTrip(const std::vector<ServerStatement>& statements) {
    OneTripCommit outcome;
    // A transaction that sent nothing has nothing to commit.
    if (beginPending_ && statements.empty()) {
        beginPending_ = false;
        return outcome;
    }
    reads_.starting(nullptr);
    const bool carriesBegin = beginPending_;
    PGconn* connection = nullptr;
    try {
        connection = startStatement(carriesBegin);
    } catch (const DbError& error) {
        outcome.error = error;
        return outcome;
    }
    if (PQstatus(connection) == CONNECTION_BAD || !PQenterPipelineMode(connection)) {
        outcome.error = serverFailure(nullptr, connection);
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
        auto name = preparedForCommit_.find(statement.sql);
        if (name == preparedForCommit_.end()) {
            const QByteArray newName = nextStatementName();
            sent = sent && PQsendPrepare(connection, newName.constData(),
                                         sql::numberedPlaceholders(statement.sql).toUtf8().constData(),
                                         int(statement.bindings.size()), nullptr);
            expected.push_back({&statement, false});
            name = preparedForCommit_.emplace(statement.sql, newName).first;
        }
        const TextValues values(statement.bindings);
        sent = sent && PQsendQueryPrepared(connection, name->second.constData(), values.count(), values.pointers.data(),
                                           nullptr, nullptr, 0);
        expected.push_back({nullptr, true});
    }
    sent = sent && PQsendQueryParams(connection, "commit", 0, nullptr, nullptr, nullptr, nullptr, 0) &&
           PQpipelineSync(connection);
    expected.push_back({nullptr, false});
    outcome.sent = sent;
    if (!sent)
        outcome.error = serverFailure(nullptr, connection);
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
                if (!outcome.error || !outcome.error->isConnectionLost())
                    outcome.error = answerLost(connection);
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
            if (!done && !outcome.error)
                outcome.error = serverFailure(result, connection); // a failure, or what was skipped after one
            if (about.preparing && !done)
                preparedForCommit_.erase(about.preparing->sql);
            if (about.run && done)
                outcome.firstValues << (status == PGRES_TUPLES_OK && PQntuples(result) > 0
                                            ? QString::fromUtf8(PQgetvalue(result, 0, 0))
                                            : firstRow);
            firstRow = QString();
        }
        PQclear(result);
    }
    if (!outcome.error && !(sent && answered == expected.size()))
        outcome.error = answerLost(connection);
    PQexitPipelineMode(connection);
    PQconsumeInput(connection);
    passOnNews();
    // A connection that broke at the commit is known as lost, whatever libpq's words (TLS gives no SQLSTATE).
    if (outcome.error && PQstatus(connection) == CONNECTION_BAD && !outcome.error->isConnectionLost())
        outcome.error = serverFailure(nullptr, connection);
    return outcome;
}

} // namespace store
