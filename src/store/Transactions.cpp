#include "store/Connection.h"

#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <sqlite3.h>

// Transactions: nesting through savepoints, steps before and after the commit, the commit in one trip on a server
// and the truth about a commit whose answer was lost.

namespace store {

namespace {

DbError unconfirmedCommit() {
    return DbError(QStringLiteral("与账务服务器的连接在保存时断开，无法确认刚才的操作是否已经保存。\n"
                                  "请在服务器恢复后查看数据，确认没有保存再重做。"));
}

} // namespace

void Connection::readTransaction(const std::function<void()>& work) {
    if (depth_ > 0)
        throw DbError(QStringLiteral("读取一致的快照必须在事务之外开始"));
    reconnectWhenLost();
    // Every statement of the work sees the ledger as it was at its first one.
    execute(isServer() ? QStringLiteral("begin isolation level repeatable read read only") : QStringLiteral("begin"));
    ++depth_;
    try {
        work();
    } catch (...) {
        rollbackTrans();
        throw;
    }
    rollbackTrans();
}

void Connection::beginTrans() {
    reconnectWhenLost();
    if (depth_ > 0) {
        execute(QStringLiteral("savepoint nested%1").arg(depth_));
    } else if (isServer()) {
        // The server locks row by row: it hears of the transaction with its first statement, not on a trip of its
        // own.
        serverConnection_.beginLater();
        sentBeforeTransaction_ = serverConnection_.statementsSent();
    } else {
        // The embedded ledger's outermost transaction takes the write lock at once, so a busy file is found
        // before any work is done.
        execute(QStringLiteral("begin immediate"));
    }
    if (depth_ == 0) {
        static quint64 transactionsBegun = 0;
        transactionSerial_ = ++transactionsBegun;
    }
    ++depth_;
}

void Connection::commitTrans() {
    if (depth_ == 0)
        throw DbError(QStringLiteral("没有可提交的事务"));
    if (depth_ > 1) {
        execute(QStringLiteral("release nested%1").arg(depth_ - 1));
        --depth_;
        return;
    }
    try {
        // A step may add steps of its own; they run after those already waiting.
        for (std::size_t i = 0; i < beforeCommit_.size(); ++i) {
            const auto step = std::move(beforeCommit_[i]);
            step();
        }
    } catch (...) {
        rollbackTrans();
        throw;
    }
    beforeCommit_.clear();
    commitOutermost();
}

void Connection::commitOutermost() {
    std::optional<DbError> reason;
    qint64 serverTransaction = 0;
    bool commitSent = false;
    if (isServer()) {
        std::vector<ServerStatement> statements = std::exchange(withCommit_, {});
        // The news for the other seats goes out with the commit and not at all when it fails; the server's number of
        // this transaction is to ask after it when the connection breaks during the commit.
        const bool news = (changedInTransaction_ || newsOwed_.isActive()) && !changeChannel_.isEmpty();
        const bool tell = news && (!toldOthers_.isValid() || toldOthers_.elapsed() >= newsIntervalMs);
        if (tell)
            statements.push_back({QStringLiteral("select txid_current(), pg_notify(?, '')"), {changeChannel_}});
        else if (changedInTransaction_)
            statements.push_back({QStringLiteral("select txid_current()"), {}});
        const OneTripCommit outcome = serverConnection_.commitInOneTrip(statements);
        reason = outcome.error;
        commitSent = outcome.sent;
        if (changedInTransaction_ && outcome.firstValues.size() == qsizetype(statements.size()))
            serverTransaction = outcome.firstValues.back().toLongLong();
        if (!reason && tell) {
            toldOthers_.start();
            newsOwed_.stop();
        } else if (!reason && news && !newsOwed_.isActive()) {
            newsOwed_.start(std::max(0, newsIntervalMs - int(toldOthers_.elapsed())));
        }
    } else {
        try {
            file_.execute(QStringLiteral("commit"));
        } catch (const DbError& error) {
            reason = error;
        }
    }
    if (reason) {
        std::vector<std::function<void()>> steps;
        steps.swap(afterCommit_);
        const std::optional<ServerStatement> witness = std::exchange(commitWitness_, std::nullopt);
        const bool changed = changedInTransaction_;
        // A commit that failed (the file locked by another program, a full disk) leaves the transaction open:
        // end it, or every later statement would run inside it and be lost.
        rollbackTrans();
        if (reason->isConnectionLost() && commitSent && changed) {
            // The commit may have been done before its answer was lost: only the server can tell.
            if (!witness && serverTransaction == 0)
                throw unconfirmedCommit();
            if (committedAfterAll(serverTransaction, witness)) {
                afterCommit_.swap(steps);
                finishCommit();
                return;
            }
        }
        throw DbError(QStringLiteral("数据未能保存，本次操作已全部撤销。\n%1").arg(reason->message()));
    }
    finishCommit();
}

void Connection::finishCommit() {
    std::vector<std::function<void()>> steps;
    steps.swap(afterCommit_);
    forgetTransaction();
    // The work is saved: a step after it that cannot read (a grid dropping its row while the server goes away)
    // must not make it look unsaved. The step's own list stays empty until it is read again.
    for (const auto& step : steps) {
        try {
            step();
        } catch (const DbError&) {
        }
    }
}

void Connection::forgetTransaction() {
    depth_ = 0;
    afterCommit_.clear();
    beforeCommit_.clear();
    commitWitness_.reset();
    withCommit_.clear();
    changedInTransaction_ = false;
}

bool Connection::committedAfterAll(qint64 serverTransaction, const std::optional<ServerStatement>& witness) {
    // The commit may have been done before the answer was lost: the server, once back, knows. A server that
    // restarts is given a few seconds; one away for longer leaves the outcome open, and the user is told so.
    for (int attempt = 0; attempt < 30; ++attempt) {
        if (attempt > 0)
            QThread::msleep(100);
        if (!reconnected())
            continue;
        try {
            if (witness)
                return run(witness->sql, witness->bindings)->next();
            const auto status = run(QStringLiteral("select txid_status(?)"), {serverTransaction});
            return status->next() && status->value(0, false).toString() == QLatin1String("committed");
        } catch (const DbError&) {
        }
    }
    throw unconfirmedCommit();
}

void Connection::rollbackTrans() {
    if (depth_ == 0)
        return;
    if (depth_ > 1) {
        const QString savepoint = QStringLiteral("nested%1").arg(depth_ - 1);
        try {
            reads().interrupt();
            execute(QStringLiteral("rollback to %1; release %1").arg(savepoint));
            --depth_;
            return;
        } catch (const DbError&) {
        }
        // The connection broke under the savepoint: the server has ended the whole transaction, and so does this
        // seat, so that no later statement takes itself to be inside it.
    }
    forgetTransaction();
    if (isServer()) {
        serverConnection_.rollback();
    } else if (file_.isOpen()) {
        file_.reads().interrupt();
        sqlite3_exec(file_.handle(), "rollback", nullptr, nullptr, nullptr);
    }
}

void Connection::transaction(const std::function<void()>& work) {
    // The server may give up a transaction for another seat's; the whole of it is run again a few times, each
    // time from the start, before the user hears of it. A nested one leaves that to the outermost.
    const bool outermostOnServer = depth_ == 0 && isServer();
    const int attempts = outermostOnServer ? 4 : 1;
    for (int attempt = 1;; ++attempt) {
        beginTrans();
        try {
            work();
        } catch (const DbError& error) {
            // A connection that broke while the seat was idle (the server restarted) is found by the transaction's
            // first trip, before anything ran: this seat connects again and runs it again. One lost part-way
            // through the work is reported instead, and the next command connects again.
            const bool lostOnFirstTrip = outermostOnServer && error.isConnectionLost() &&
                                         serverConnection_.statementsSent() <= sentBeforeTransaction_ + 1;
            rollbackTrans();
            if (lostOnFirstTrip && attempt == 1 && reconnected())
                continue;
            lost_ = lost_ || (depth_ == 0 && error.isConnectionLost());
            if (!error.isConflict() || attempt == attempts)
                throw;
            QThread::msleep(QRandomGenerator::global()->bounded(20u, 60u) * unsigned(attempt));
            continue;
        } catch (...) {
            rollbackTrans();
            throw;
        }
        commitTrans();
        return;
    }
}

void Connection::serialise(const QString& what) {
    // The embedded ledger's writing transaction already holds the whole file.
    if (isServer())
        runKept(Statement(QStringLiteral("select pg_advisory_xact_lock(hashtext('{what}'))"))
                    .text(QStringLiteral("what"), what));
}

void Connection::witnessCommit(const QString& sql, const QVariantList& bindings) {
    if (depth_ > 0)
        commitWitness_ = ServerStatement{sql, bindings};
}

void Connection::runWithCommit(const QString& sql, const QVariantList& bindings) {
    if (depth_ > 0 && isServer()) {
        noteChange(sql);
        withCommit_.push_back({sql, bindings});
    } else {
        run(sql, bindings);
    }
}

void Connection::afterCommit(std::function<void()> step) {
    if (depth_ == 0)
        step();
    else
        afterCommit_.push_back(std::move(step));
}

void Connection::beforeCommit(std::function<void()> step) {
    if (depth_ == 0)
        step();
    else
        beforeCommit_.push_back(std::move(step));
}

} // namespace store
