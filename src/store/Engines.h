#pragma once

#include "store/Cursor.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;

namespace store {

// The server connection as its statements share it: the driver's, whose handle they use.
struct ServerLink {
    const QSqlDatabase* db = nullptr;
    // Told of each channel another server process notified, as it is read.
    std::function<void(const QString& channel)> heard;
    // Counts the statements sent: a statement's rows end when a later one is sent.
    quint64 statementsSent = 0;
    // Numbers the statements prepared by name on the server.
    quint64 statementsNamed = 0;
    // Prepared statements to let go of with the next statement.
    QByteArrayList unprepare;
    // The statements sent with the commit, by their text, as prepared on this connection.
    std::map<QString, QByteArray> preparedForCommit;
    // Set while the connection closes: its prepared statements go with it.
    bool closing = false;
    // A transaction begun and not yet told to the server: its "begin" goes with the first statement.
    bool beginPending = false;
};

// A statement in the server's SQL, "?" standing for each of its values.
struct ServerStatement {
    QString sql;
    QVariantList bindings;
};

// The two engines' cursors; only the connection makes them.
std::unique_ptr<Cursor> embeddedCursor(sqlite3* db, const QString& sql);
std::unique_ptr<Cursor> serverCursor(ServerLink& link, const QString& sql);
// The server connection's socket, to hear when news comes while the seat is idle; -1 without a connection.
int serverSocket(const ServerLink& link);
// Reads what has come on the connection and passes on the news in it; false when the connection is broken.
bool readNews(ServerLink& link);
// Tells the server of a transaction begun, when it has not heard of it yet: before a statement sent otherwise.
void sendPendingBegin(ServerLink& link);
// Whether the server's connection is known to be gone: a statement on it failed for that, or the server said so
// meanwhile.
bool serverConnectionBroken(ServerLink& link);

// What came back from statements sent together with their transaction's commit.
struct OneTripCommit {
    // The first failure, the commit's own included; the transaction is then left to be rolled back.
    QSqlError error;
    // The first value of each statement's first row, for the statements that ran, in their order.
    QStringList firstValues;
};

// Runs the statements and then commits, all sent at once (libpq's pipeline mode): one trip to the server however
// many they are. The connection must be inside a transaction.
OneTripCommit commitInOneTrip(ServerLink& link, const std::vector<ServerStatement>& statements);

} // namespace store
