#include "store/Connection.h"

#include <QThread>
#include <QUrl>

// Seat presence: which seats are connected to a server ledger, and under what name.

namespace store {

namespace {

// The key of the lock every seat of a server ledger holds: the object number of the ledger's mark table.
const char* const ledgerMarkObject = "'qandrel_ledger'::regclass::oid";

} // namespace

// How a seat names itself to the server: the seat, and who is logged in there. The server keeps 63 printable
// ASCII characters of it, so the name travels percent-encoded, cut after its last whole character that fits.
QString seatShownAs(const QString& seatName, const QString& operatorName) {
    QString name = seatName.isEmpty() ? QStringLiteral("Qandrel") : seatName;
    if (!operatorName.isEmpty())
        name += QStringLiteral("（%1）").arg(operatorName);
    QByteArray shown;
    for (const QChar c : std::as_const(name)) {
        const QByteArray encoded = QUrl::toPercentEncoding(QString(c));
        if (shown.size() + encoded.size() > 63)
            break;
        shown += encoded;
    }
    return QString::fromLatin1(shown);
}

void Connection::holdSeat() {
    // Every seat holds a shared lock named by this ledger's mark for as long as it is connected: the other seats of
    // the same ledger are found by it, and no other program's connections or ledgers are.
    execute(QStringLiteral("select pg_advisory_lock_shared(%1::bigint)").arg(QLatin1String(ledgerMarkObject)));
}

void Connection::announce(const QString& operatorName) {
    announcedOperator_ = operatorName;
    if (isServer())
        run(Statement(QStringLiteral("select set_config('application_name', '{name}', 'off'::boolean)"))
                .text(QStringLiteral("name"), seatShownAs(server_.seatName, operatorName)));
}

QStringList Connection::otherSeats() {
    QStringList seats;
    if (!isServer())
        return seats;
    const auto others = run(Statement(
        QStringLiteral("select a.application_name as 名称 from pg_locks l join pg_stat_activity a on a.pid = l.pid "
                       "where l.locktype = 'advisory' and l.classid = 0 and l.objid = %1 and l.objsubid = 1 and "
                       "l.pid <> pg_backend_pid() order by a.backend_start")
            .arg(QLatin1String(ledgerMarkObject))));
    while (others->next()) {
        const QString seat = QUrl::fromPercentEncoding(others->value(0, false).toString().toLatin1());
        seats << (seat.isEmpty() ? QStringLiteral("（未具名的电脑）") : seat);
    }
    return seats;
}

void Connection::requireNoOtherSeat(const QString& work) {
    // A connection just closed (a seat leaving, a check of this program's own) holds its lock until the server
    // has ended it: a little while is given for that.
    QStringList seats = otherSeats();
    for (int wait = 0; wait < 20 && !seats.isEmpty(); ++wait) {
        QThread::msleep(50);
        seats = otherSeats();
    }
    if (!seats.isEmpty())
        throw DbError(QStringLiteral("其他电脑正在使用这个账本：%1。\n请让这些电脑先退出本程序，再进行%2。")
                          .arg(seats.join(QStringLiteral("、")), work));
}

} // namespace store
