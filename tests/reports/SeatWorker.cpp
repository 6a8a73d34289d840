// One seat of a server ledger doing a mixed load of the program's own operations, for the test of several seats
// at once. Each operation's outcome is printed as one line:
//   saved booking|transfer|entry <units>|settlement full|partial|reversal raised|recreated|deletion
//   refused <message>   (the ledger said no: gone, changed by another seat)
//   unknown <message>   (the connection broke while saving and the outcome could not be told)
// each followed by " @<microseconds>" the save took, as the user waits for it: what the window shows first (the entry
// or row picked) is read before the clock starts. An operation that finds the server away is tried again a little
// later, up to a point.
#include "funds/CashBook.h"
#include "funds/Transfers.h"
#include "ledger/Entries.h"
#include "ledger/RegisterKinds.h"
#include "ledger/Settlement.h"
#include "reports/CashBookDeletion.h"
#include "reports/Reversal.h"
#include "store/DbError.h"
#include "store/TDM1.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>
#include <map>

using store::DM1;
using store::Money;
using store::Statement;

namespace {

QRandomGenerator* chance;

void say(const QString& line) {
    std::puts(line.toUtf8().constData());
    std::fflush(stdout);
}

Money someAmount(int fromYuan, int toYuan) {
    return Money::fromUnits(qint64(chance->bounded(fromYuan, toYuan + 1)) * Money::unitsPerYuan +
                            chance->bounded(0, 100) * 100);
}

QString anAccount() {
    return chance->bounded(2) ? QStringLiteral("现金") : QStringLiteral("银行");
}

// A row key between the table's first and last, so that a pick costs one index read also on a large ledger. The
// range is read again now and then, as the seats add and remove rows.
qint64 aKeyOf(const QString& table, const QString& key) {
    struct Range {
        qint64 lo = 0;
        qint64 hi = 0;
        int picks = 0;
    };
    static std::map<QString, Range> ranges;
    Range& range = ranges[table];
    if (range.picks++ % 32 == 0) {
        store::Query query(DM1.ADOConnection1);
        query.setSql(Statement(QStringLiteral("select min(%1) as lo, max(%1) as hi from %2").arg(key, table)));
        query.open();
        range.lo = query.integer(QStringLiteral("lo"));
        range.hi = query.integer(QStringLiteral("hi"));
    }
    return range.lo + qint64(chance->bounded(quint64(range.hi - range.lo + 1)));
}

QString book() {
    funds::CashBooking booking;
    booking.type = chance->bounded(2) ? funds::BookingType::Income : funds::BookingType::Expenditure;
    booking.amount = someAmount(1, 50);
    booking.account = anAccount();
    booking.branch = QStringLiteral("总店");
    booking.handler = QStringLiteral("座位");
    booking.at = QDateTime::currentDateTime();
    funds::bookCashEntry(booking);
    return QStringLiteral("booking");
}

QString transfer() {
    const bool toBank = chance->bounded(2);
    funds::transferBetweenAccounts({.from = toBank ? QStringLiteral("现金") : QStringLiteral("银行"),
                                    .to = toBank ? QStringLiteral("银行") : QStringLiteral("现金"),
                                    .amount = someAmount(1, 20),
                                    .remark = {},
                                    .day = QDate::currentDate(),
                                    .operatorName = QStringLiteral("座位")});
    return QStringLiteral("transfer");
}

QString addEntry() {
    const Money amount = someAmount(50, 200);
    ledger::addEntry(ledger::receivablesRegister,
                     {QStringLiteral("总店"), QDate::currentDate(), QStringLiteral("商家%1").arg(chance->bounded(5)),
                      amount.toString(), QStringLiteral("货款")});
    return QStringLiteral("entry %1").arg(amount.units());
}

// One open entry picked at random, as the settlement window would show it; none when there is none.
std::optional<ledger::ChosenEntry> anOpenEntry() {
    store::Query query(DM1.ADOConnection1);
    // The key is never NULL: ordered as the server's key index is, the pick reads that index.
    query.setSql(Statement(QStringLiteral("select * from 应收款 where 编号 >= {pick} order by 编号 nulls last limit 1"))
                     .integer(QStringLiteral("pick"), aKeyOf(QStringLiteral("应收款"), QStringLiteral("编号"))));
    query.open();
    if (query.eof())
        return std::nullopt;
    return ledger::ChosenEntry{query.text(QStringLiteral("编号")), query.text(QStringLiteral("分店")),
                               query.text(QStringLiteral("商家")), query.money(QStringLiteral("金额")),
                               query.text(QStringLiteral("说明"))};
}

// What the user saves, once the window shows what it is about.
using Save = std::function<QString()>;

Save settle() {
    const auto entry = anOpenEntry();
    if (!entry)
        return book;
    return [entry = *entry] {
        const bool full = chance->bounded(2) || entry.openAmount <= Money::fromUnits(Money::unitsPerYuan);
        const Money amount = full ? entry.openAmount : Money::fromUnits(entry.openAmount.units() / 2);
        ledger::settleEntry(ledger::receivables(), entry,
                            {.amount = amount,
                             .account = anAccount(),
                             .date = QDate::currentDate(),
                             .remark = QStringLiteral("收"),
                             .operatorName = QStringLiteral("座位")});
        return full ? QStringLiteral("settlement full") : QStringLiteral("settlement partial");
    };
}

// A random row of the journal or of the cash book in a grid query, as a history window would hold it; -1 for none.
int aRowOf(store::QueryModel& list, const QString& table, const QString& where) {
    const QString key = DM1.ADOConnection1.rowKey();
    list.open(Statement(QStringLiteral("select * from %1 where %2 >= {pick} and %3 order by %2 nulls last limit 1")
                            .arg(table, key, where))
                  .integer(QStringLiteral("pick"), aKeyOf(table, key)));
    return list.rowCount() == 1 ? 0 : -1;
}

Save reverse() {
    const int row = aRowOf(DM1.ADOQuery4, QStringLiteral("应收款还款记录"),
                           QStringLiteral("类别='%1'").arg(ledger::receivables().category));
    if (row < 0)
        return settle();
    return [row] {
        const auto outcome =
            reports::reverseSettlement(ledger::receivables(), DM1.ADOQuery4, row, QDate::currentDate());
        return outcome == reports::ReversalOutcome::EntryRecreated ? QStringLiteral("reversal recreated")
                                                                   : QStringLiteral("reversal raised");
    };
}

Save deleteBooking() {
    const int row = aRowOf(DM1.ADOQuery15, QStringLiteral("日常支出记录"), QStringLiteral("1=1"));
    if (row < 0)
        return book;
    return [row] {
        reports::deleteBooking(DM1.ADOQuery15, row);
        return QStringLiteral("deletion");
    };
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s <socket folder> <port> <seat> <operations> [database]\n", argv[0]);
        return 2;
    }
    QRandomGenerator generator(quint32(QCoreApplication::applicationPid()));
    chance = &generator;
    store::ServerLocation server;
    server.host = QString::fromLocal8Bit(argv[1]);
    server.port = QString::fromLocal8Bit(argv[2]).toInt();
    server.database = argc == 6 ? QString::fromLocal8Bit(argv[5]) : QStringLiteral("postgres");
    server.user = QStringLiteral("qandrel");
    server.seatName = QString::fromLocal8Bit(argv[3]);
    const int operations = QString::fromLocal8Bit(argv[4]).toInt();
    try {
        DM1.ADOConnection1.openServer(server);
    } catch (const store::DbError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    // A booking, transfer or new entry has nothing to show before it is saved.
    const auto straightAway = [](const Save& save) { return [save] { return save; }; };
    const std::function<Save()> kinds[] = {straightAway(book),
                                           straightAway(transfer),
                                           straightAway(addEntry),
                                           straightAway(addEntry),
                                           settle,
                                           settle,
                                           reverse,
                                           deleteBooking};
    int awayInARow = 0;
    for (int done = 0; done < operations;) {
        const auto& operation = kinds[chance->bounded(int(std::size(kinds)))];
        QElapsedTimer clock;
        clock.start();
        const auto took = [&] { return QStringLiteral(" @%1").arg(clock.nsecsElapsed() / 1000); };
        try {
            const Save save = operation();
            clock.restart();
            const QString what = save();
            say(QStringLiteral("saved ") + what + took());
            awayInARow = 0;
        } catch (const store::DbError& error) {
            if (error.isConnectionLost() || error.message().startsWith(QStringLiteral("账务服务器："))) {
                // The server is away: the same kind of work is tried again once it is back.
                if (++awayInARow > 300)
                    return 1;
                QThread::msleep(50);
                continue;
            }
            say((error.message().contains(QStringLiteral("无法确认")) ? QStringLiteral("unknown ")
                                                                      : QStringLiteral("refused ")) +
                error.message().section(u'\n', 0, 0).remove(u' ') + took());
        }
        ++done;
    }
    DM1.close();
    return 0;
}
