#include "store/Connection.h"

#include "store/SqlTokens.h"

// News between seats: a seat tells the others of its commits on the ledger's channel and hears theirs, so the open
// lists follow.

namespace store {

namespace {

// A seat reads the others' news at most this often; it tells its own at most every newsIntervalMs, less, so that
// news owed at the end of a burst of commits arrives while the first news of it is still being gathered.
constexpr int gatherNewsMs = 150;

} // namespace

bool changesLedger(const QString& sql) {
    // Not this seat's own temporary tables, nor the sort keys it makes while reading.
    const std::optional<sql::RowChange> change = sql::rowChange(sql);
    return change && !change->table.startsWith(QLatin1String("pg_temp.")) &&
           !change->table.startsWith(QLatin1String("qandrel_sort_key"));
}

Connection::Connection() {
    // Commits elsewhere are read at most this often, and only between this seat's own transactions.
    changedElsewhereSoon_.setSingleShot(true);
    changedElsewhereSoon_.setInterval(gatherNewsMs);
    connect(&changedElsewhereSoon_, &QTimer::timeout, this, [this] {
        // The lists wait for this seat's own transaction and for a stream reading on the connection.
        if (depth_ > 0 || streaming())
            changedElsewhereSoon_.start();
        else
            emit changedElsewhere();
    });
    newsOwed_.setSingleShot(true);
    connect(&newsOwed_, &QTimer::timeout, this, &Connection::tellOtherSeats);
    // News read with the answers of this seat's own statements.
    serverConnection_.heard = [this](const QString& channel) {
        if (channel == changeChannel_)
            heardOtherSeat();
    };
}

void Connection::listenToOtherSeats() {
    // Named by the ledger's mark, as the seats' lock is: another ledger in the same database is not heard.
    const auto mark = prepare(QStringLiteral("select 'qandrel_ledger'::regclass::oid::bigint"));
    mark->run({});
    mark->next();
    changeChannel_ = QStringLiteral("qandrel_changed_%1").arg(mark->integer(0));
    run(QStringLiteral("listen ") + changeChannel_, {});
    // News that comes while this seat is idle; what comes with the answers to its own statements is read with them.
    newsArrives_ = std::make_unique<QSocketNotifier>(serverConnection_.socket(), QSocketNotifier::Read);
    connect(newsArrives_.get(), &QSocketNotifier::activated, this, [this] {
        // A connection that broke stays readable: it is left to the next statement to find.
        if (!serverConnection_.readNews())
            newsArrives_->setEnabled(false);
    });
}

void Connection::heardOtherSeat() {
    if (!changedElsewhereSoon_.isActive())
        changedElsewhereSoon_.start();
}

void Connection::noteChange(const QString& sql) {
    if (changeChannel_.isEmpty() || !changesLedger(sql))
        return;
    if (depth_ > 0) {
        changedInTransaction_ = true;
    } else if (!std::exchange(tellingOtherSeats_, true)) {
        // A change outside a transaction is committed once its statement has run: the news follows it.
        QMetaObject::invokeMethod(this, &Connection::tellOtherSeats, Qt::QueuedConnection);
    }
}

void Connection::tellOtherSeats() {
    tellingOtherSeats_ = false;
    if (changeChannel_.isEmpty())
        return;
    // A transaction's commit carries the news; a stream reading is not interrupted for it.
    if (depth_ > 0 || streaming()) {
        newsOwed_.start(newsIntervalMs);
        return;
    }
    newsOwed_.stop();
    toldOthers_.start();
    // Only news: a seat that cannot send it has lost the server, which its next statement reports.
    try {
        execute(QStringLiteral("notify ") + changeChannel_);
    } catch (const DbError&) {
    }
}

} // namespace store
