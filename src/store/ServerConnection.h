#pragma once

#include "store/Cursor.h"
#include "store/DbError.h"

#include <QByteArrayList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace store {

// Where a server ledger lives. The password is never kept with the rest: it is typed at start, or libpq
// finds it in the user's own password file.
struct ServerLocation {
    QString host; // a name, an address or the folder of a Unix socket
    int port = 5432;
    QString database;
    QString user;
    QString password;
    // How this seat shows itself to the server (its list of connections).
    QString seatName;

    // "host:port/database" for messages.
    QString describe() const;
};

// A statement in the server's SQL, "?" standing for each of its values.
struct ServerStatement {
    QString sql;
    QVariantList bindings;
};

// What came back from statements sent together with their transaction's commit.
struct OneTripCommit {
    // The first failure, the commit's own included; the transaction is then left to be rolled back.
    std::optional<DbError> error;
    // The first value of each statement's first row, for the statements that ran, in their order.
    QStringList firstValues;
    // Whether the commit went out to the server: one that did not was certainly not done.
    bool sent = false;
};

// A server ledger's database through libpq, the one owner of its connection. Statements go one trip each (values
// bound, rows read one at a time); a transaction's "begin" rides with its first statement and its commit with the
// statements sent last (pipeline mode); news from other seats is read with every answer and whenever the socket
// has something while the seat is idle.
class ServerConnection {
public:
    ServerConnection() = default;
    ~ServerConnection() { close(); }
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    // Connects, the seat showing itself as `applicationName`; settings of the session travel in the start-up
    // packet. Throws DbError with libpq's own text.
    void open(const ServerLocation& location, const QString& applicationName, int timeoutSeconds);
    void close();
    bool isOpen() const { return connection_ != nullptr; }
    // Whether the connection is known to be gone: what came while the seat was idle is read first.
    bool broken();
    // The socket, to hear when news comes while the seat is idle; -1 without a connection.
    int socket() const;
    // Reads what has come and passes on the news in it; false when the connection is broken.
    bool readNews();

    // Runs a command (or a text of several) without values; throws DbError.
    void execute(const QString& sql);
    std::unique_ptr<Cursor> prepare(const QString& sql);
    ReadsInProgress& reads() { return reads_; }
    // A transaction begun: the server hears of it with the next statement.
    void beginLater() { beginPending_ = true; }
    bool beginPending() const { return beginPending_; }
    // A transaction the server had not heard of is simply forgotten; one it had is rolled back.
    void rollback();
    // Runs the statements and then commits, all sent at once (libpq's pipeline mode): one trip to the server however
    // many they are. The connection must be inside a transaction.
    OneTripCommit commitInOneTrip(const std::vector<ServerStatement>& statements);

    // Told of each channel another server process notified, as it is read.
    std::function<void(const QString& channel)> heard;
    // Counts the statements sent.
    quint64 statementsSent() const { return statementsSent_; }

private:
    friend class ServerCursor;
    // The connection free for a new statement: what is left of the last one is let go. A pending "begin" is sent
    // first, unless the statement carries it. Throws without a connection.
    PGconn* startStatement(bool carriesBegin = false);
    void passOnNews();
    QByteArray nextStatementName();

    PGconn* connection_ = nullptr;
    ReadsInProgress reads_;
    // Counts the connections made: a statement prepared on an earlier one is gone with it.
    quint64 generation_ = 0;
    quint64 statementsSent_ = 0;
    quint64 statementsNamed_ = 0;
    // Prepared statements to let go of with the next statement.
    QByteArrayList unprepare_;
    // The statements sent with the commit, by their text, as prepared on this connection.
    std::map<QString, QByteArray> preparedForCommit_;
    bool beginPending_ = false;
};

// A failure the server or libpq reported (`result` may be null); a lost connection is known by the connection's
// state.
DbError serverFailure(const PGresult* result, PGconn* connection);

} // namespace store
