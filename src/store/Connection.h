#pragma once

#include "store/Cursor.h"
#include "store/DbError.h"
#include "store/Dialect.h"
#include "store/FileConnection.h"
#include "store/ServerConnection.h"
#include "store/Statement.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

struct sqlite3;

// The store's house words:
// - seat: one running program on a server ledger (a computer at a counter); a ledger file has one seat.
// - news: a seat's word to the others that it has committed, so their lists follow.
// - trip: one message to the server and its answer; on a far server each costs the round trip's time.
// - kept statement: one prepared once per connection and run again with new values.
// - witness: a statement that finds a row once a transaction has committed, asked when the commit's answer was
//   lost, to tell truthfully whether it was saved.

namespace store {

// What a server database holds, told apart before anything is written to it.
enum class ServerContent { Empty, Ledger, NotALedger, Newer };

// An empty server database: nothing was written; the caller asks whether to create the ledger there.
class EmptyServerDatabase : public DbError {
public:
    explicit EmptyServerDatabase(const QString& message)
        : DbError(message) {}
};

// The one connection to the ledger: the embedded file or a server database. It renders every statement for
// its engine, runs it and translates its failures; nothing above the store opens a database handle itself.
// Closed explicitly before the application object goes, since Qt's connection registry does not outlive it.
//
// Whoever reads the ledger over time (grid queries, shared ad-hoc queries) listens to closing() and opened():
// the ledger can be closed and opened again while windows exist (restore, initialisation, history deletion).
class Connection : public QObject {
    Q_OBJECT
public:
    Connection();
    // A connection of its own (a copy, a check) lets go of its ledger when it goes.
    ~Connection() override;

    // Waits this long for another program's short lock on the file before a statement gives up.
    static constexpr int busyTimeoutMs = 5000;
    // Gives up on a server that does not answer after this long.
    static constexpr int serverTimeoutSeconds = 5;

    // Opens the ledger at `path`. A missing or empty file becomes a new ledger (tables, indexes, seed rows),
    // built beside it and renamed into place only when complete. A file that cannot be used throws DbError
    // naming the file and the cause: no permission, not a ledger, damaged, made by a newer version, read-only
    // (the file or the folder that must hold its journal) or locked by another program. Nothing is written to
    // a file that is refused.
    void open(const QString& path);
    // Opens the ledger in a server database. An empty database throws EmptyServerDatabase unless
    // `createWhenEmpty`, when it gets the ledger's tables and seed rows in one transaction. A server that
    // cannot be reached, a refused login, a database that is no ledger or one of a newer version throw
    // DbError naming the server and the cause, with nothing written.
    // When the database is empty and made a ledger, `fillNewLedger` runs in the transaction that makes it, so the
    // tables and what fills them are there together or not at all.
    void openServer(const ServerLocation& location, bool createWhenEmpty = false,
                    const std::function<void()>& fillNewLedger = {});
    // What the server database holds, for a connection test before anything is saved; throws like openServer.
    static ServerContent inspectServer(const ServerLocation& location, int* version = nullptr);
    void close();
    // Closes the ledger and opens the same one again, e.g. after it was replaced.
    void reopen();
    // True also while a server ledger is away and waits to be connected again.
    bool isOpen() const;
    Dialect dialect() const { return dialect_; }
    bool isServer() const { return dialect_ == Dialect::Postgres; }
    // The embedded ledger's file; empty on a server.
    QString path() const;
    const ServerLocation& server() const { return server_; }
    // The ledger in a user's words: its file, or its server and database.
    QString describe() const;

    // Transactions nest: the outermost is a real transaction, inner ones are savepoints, so an operation can
    // be built from smaller ones. A failed commit rolls the whole transaction back and throws.
    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    bool inTransaction() const { return depth_ > 0; }
    // Names the outermost transaction this connection is in, unlike any other of the program: what cannot change
    // until a transaction ends is read once per transaction by it.
    quint64 transactionSerial() const { return transactionSerial_; }
    // Runs `work` between beginTrans and commitTrans; any exception rolls back and is passed on.
    void transaction(const std::function<void()>& work);
    // Tells the server who is logged in on this seat, for the other seats' list.
    void announce(const QString& operatorName);
    // The other connections to this server ledger, each as its seat names itself ("柜台（张三）"); none for a
    // ledger file, which the one-copy-per-computer rule keeps to one program.
    QStringList otherSeats();
    // Refuses `work` (a restore, say), naming the other seats, while any is connected.
    void requireNoOtherSeat(const QString& work);
    // Within a transaction: waits until no other seat's transaction holds `what`, then holds it until this one
    // ends, so two seats never take the same number from the ledger at once.
    void serialise(const QString& what);
    // Runs `work` on one consistent snapshot of the ledger, writing nothing.
    void readTransaction(const std::function<void()>& work);
    // Runs `step` once the outermost transaction has committed (at once outside a transaction); dropped when
    // it rolls back. For what must follow only a write that really happened, such as a grid dropping a row.
    void afterCommit(std::function<void()> step);
    // Runs `step` at the outermost commit, inside the transaction, just before it commits (at once outside a
    // transaction); dropped when it rolls back. A step that throws rolls the whole transaction back. For what
    // must be written last and under a lock held only briefly, such as the operation log's chain.
    void beforeCommit(std::function<void()> step);
    // Within a transaction: a statement in the engine's SQL that finds a row once this transaction has committed,
    // and not before. Asked after a commit whose answer was lost, in place of the server's transaction number, which
    // a server restarted after a crash may since have given to another seat's transaction.
    void witnessCommit(const QString& sql, const QVariantList& bindings);
    // In a before-commit step: a statement in the engine's SQL to run last, with the commit. The server is sent it
    // together with the commit, in one trip, so that a lock it holds (the log's head) is held for no further trip
    // of this seat's; the embedded ledger runs it at once. Its rows are not read; its failure fails the commit.
    void runWithCommit(const QString& sql, const QVariantList& bindings);

    // A statement in the engine's own SQL, prepared; run() it with its values.
    std::unique_ptr<Cursor> prepare(const QString& sql);
    // The same, kept on this connection for the next call with the same text, so a statement an operation writes
    // again and again is prepared once. The cursor serves until the next call: read it to its end before then.
    Cursor& prepareKept(const QString& sql);
    // A statement of the ledger's dialect, rendered for the engine and run with its values.
    std::unique_ptr<Cursor> run(const Statement& statement);
    // The same on a statement kept as prepareKept() keeps it.
    Cursor& runKept(const Statement& statement);
    // A statement in the engine's own SQL, run with its values.
    std::unique_ptr<Cursor> run(const QString& sql, const QVariantList& bindings);
    // The same as a stream, for a read too large to hold (an export, a print, a copy, a check): it owns the
    // connection until its last row is read or it goes (see ReadsInProgress).
    std::unique_ptr<Cursor> stream(const QString& sql, const QVariantList& bindings);
    // The names of the columns a statement in the engine's SQL gives, without reading its rows.
    QStringList columnNames(const QString& sql, const QVariantList& bindings);
    // Column names of a table, for checking a column chosen by the user.
    QStringList columnsOf(const QString& table);
    // The expression of a table row's stable key in this engine's SQL.
    QString rowKey() const;

    // The embedded ledger's own handle, for its backup; null on a server.
    sqlite3* handle() const;
    // Whether a stream reads on this connection now (see ReadsInProgress): what can wait, waits for it.
    bool streaming();

signals:
    // The ledger is about to close: let go of every statement on it.
    void closing();
    // The ledger is open again (or for the first time): run again what was shown before.
    void opened();
    // Another seat has committed a change to this server ledger; a burst of them comes as one, and never while
    // this seat is inside a transaction of its own.
    void changedElsewhere();

private:
    // Under a stream of commits the others are told at most this often.
    static constexpr int newsIntervalMs = 50;

    void execute(const QString& sql);
    ReadsInProgress& reads();
    // Runs a statement as `how` says; a read on a connection that broke while idle is run again once connected.
    std::unique_ptr<Cursor> start(const QString& sql, const QVariantList& bindings,
                                  void (Cursor::*how)(const QVariantList&));
    void openFile(const QString& path);
    void connectServer(const ServerLocation& location, bool createWhenEmpty,
                       const std::function<void()>& fillNewLedger);
    // Holds the lock by which the other seats of this ledger find this one.
    void holdSeat();
    // Hears the other seats' commits on this ledger's own channel.
    void listenToOtherSeats();
    // Notes a statement that changes the ledger, so the other seats hear of it once it is committed.
    void noteChange(const QString& sql);
    void tellOtherSeats();
    // Closes the handle without telling anyone: for one that was never announced as opened.
    void release();
    // Outside a transaction, connects to the server again when the connection was lost (the server restarted,
    // the network came back). Throws the server's error when it still cannot be reached.
    void reconnectWhenLost();
    // The end of a commit: after-commit steps run.
    void finishCommit();
    // Leaves the transaction behind on this side: no depth, no steps waiting, nothing to send with a commit.
    void forgetTransaction();
    // Commits the outermost transaction, its before-commit steps done; throws when it did not commit.
    void commitOutermost();
    // Whether the server transaction whose commit lost its answer was committed all the same, told by its witness
    // when it has one; throws when the server stays away too long to tell.
    bool committedAfterAll(qint64 serverTransaction, const std::optional<ServerStatement>& witness);
    // Another seat has committed: the lists hear of it once this seat is between transactions.
    void heardOtherSeat();
    // Connects again after a failure that broke the connection; false when the server is still away.
    bool reconnected();
    // Whether a statement that failed with `error` may run again, on a connection made again.
    bool mayRunAgain(const DbError& error, const QString& sql);

    FileConnection file_;
    ServerConnection serverConnection_;
    // What prepareKept() made, until the handle goes.
    std::unordered_map<QString, std::unique_ptr<Cursor>> kept_;
    Dialect dialect_ = Dialect::Sqlite;
    QString path_;
    ServerLocation server_;
    int depth_ = 0;
    quint64 transactionSerial_ = 0;
    // The server statements sent when the outermost transaction began: its first trip is the next.
    quint64 sentBeforeTransaction_ = 0;
    std::vector<std::function<void()>> afterCommit_;
    std::vector<std::function<void()>> beforeCommit_;
    // A statement that finds a row once the transaction has committed.
    std::optional<ServerStatement> commitWitness_;
    std::vector<ServerStatement> withCommit_;
    // Set while the server is away: the next statement connects again first.
    bool lost_ = false;
    QString announcedOperator_;
    // This ledger's channel on the server for news of commits; empty on a ledger file.
    QString changeChannel_;
    std::unique_ptr<QSocketNotifier> newsArrives_;
    bool changedInTransaction_ = false;
    bool tellingOtherSeats_ = false;
    // Under a stream of commits the others are told at most this often: news owed meanwhile goes with a later
    // commit or, when none comes, on its own.
    QElapsedTimer toldOthers_;
    QTimer newsOwed_;
    QTimer changedElsewhereSoon_;
};

// Whether a statement in the engine's SQL changes rows of the ledger (not this seat's temporary tables or sort keys).
bool changesLedger(const QString& sql);
// How a seat names itself to the server: the seat, and who is logged in there.
QString seatShownAs(const QString& seatName, const QString& operatorName);

} // namespace store
