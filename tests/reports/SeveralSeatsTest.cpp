#include "OwnServer.h"
#include "TestSupport.h"
#include "ledger/Settlement.h"
#include "store/Schema.h"
#include "store/TDM1.h"

#include <QProcess>
#include <QThread>
#include <cstdio>
#include <map>

using store::Statement;

namespace {

// What the seats said they did, counted.
struct Outcomes {
    std::map<QString, int> saved; // "booking", "entry", "settlement full", …
    qint64 enteredUnits = 0;
    int unknown = 0;
    int refused = 0;

    void read(const QString& timedLine) {
        const QString line = timedLine.section(QStringLiteral(" @"), 0, 0);
        const QString kind = line.section(u' ', 0, 0);
        if (kind == QLatin1String("unknown")) {
            ++unknown;
            return;
        }
        if (kind != QLatin1String("saved")) {
            ++refused;
            return;
        }
        QString what = line.section(u' ', 1);
        if (what.startsWith(QLatin1String("entry "))) {
            enteredUnits += what.section(u' ', 1).toLongLong();
            what = QStringLiteral("entry");
        } else if (what.startsWith(QLatin1String("reversal recreated "))) {
            what = QStringLiteral("reversal recreated");
        }
        ++saved[what];
    }
    int count(const char* what) const {
        const auto found = saved.find(QString::fromUtf8(what));
        return found == saved.end() ? 0 : found->second;
    }
};

class SeveralSeats : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!testing_support::onServer())
            GTEST_SKIP() << "seats of a server ledger";
        // The ledger in the own server's database itself, not in a schema of the shared test server's kind.
        qunsetenv("PGOPTIONS");
        server = std::make_unique<testing_support::OwnServer>(55490);
        checker.openServer(server->location(), true);
        checker.transaction([&] {
            for (const char* sql :
                 {"insert into 银行账户 (银行账户) values ('现金')", "insert into 银行账户 (银行账户) values ('银行')"})
                checker.run(Statement(QString::fromUtf8(sql)));
        });
    }
    void TearDown() override {
        checker.close();
        server.reset();
    }
    qint64 number(const QString& sql) {
        const auto result = checker.run(Statement(sql));
        return result->next() ? result->integer(0) : -1;
    }

    // What a failure needs to be understood: what each seat said, and what the operation log kept of the entries.
    void explain(const std::vector<QStringList>& lines) {
        for (std::size_t seat = 0; seat < lines.size(); ++seat)
            for (const QString& line : lines[seat])
                std::fprintf(stderr, "seat %zu: %s\n", seat, line.toUtf8().constData());
        const auto logged = checker.run(Statement(
            "select 序号, 时间, 电脑, 操作, 行键, 改前, 改后 from 操作日志 where 数据表='应收款' order by 序号"));
        while (logged->next()) {
            QStringList fields;
            for (int i = 0; i < 7; ++i)
                fields << logged->value(i, false).toString();
            std::fprintf(stderr, "log: %s\n", fields.join(QStringLiteral(" | ")).toUtf8().constData());
        }
    }

    std::unique_ptr<testing_support::OwnServer> server;
    store::Connection checker;
};

// Four seats book, transfer, add entries, settle, reverse and delete at once, for a bounded number of operations
// each; with the server stopped without warning and started again in the middle, too. Afterwards the ledger
// holds exactly what the seats said they saved: nothing counted twice, nothing lost, nothing half-written, no
// number taken twice, no entry settled beyond its amount, every account's kept balance the sum of its journal;
// and every seat worked again after the server came back.
TEST_P(SeveralSeats, AMixedLoadKeepsTheLedgerExact) {
    const bool serverStops = GetParam();
    constexpr int seats = 4;
    constexpr int operationsEach = 150;
    std::vector<std::unique_ptr<QProcess>> workers;
    std::vector<QStringList> lines(seats);
    for (int seat = 0; seat < seats; ++seat) {
        auto worker = std::make_unique<QProcess>();
        worker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=" LEAK_SUPPRESSIONS));
        worker->setProcessEnvironment(environment);
        worker->start(QStringLiteral(SEAT_WORKER),
                      {server->location().host, QString::number(server->location().port),
                       QStringLiteral("座位%1").arg(seat), QString::number(operationsEach)});
        ASSERT_TRUE(worker->waitForStarted());
        workers.push_back(std::move(worker));
    }
    const auto readLines = [&] {
        int total = 0;
        for (int seat = 0; seat < seats; ++seat) {
            while (workers[std::size_t(seat)]->canReadLine())
                lines[std::size_t(seat)] << QString::fromUtf8(workers[std::size_t(seat)]->readLine()).trimmed();
            total += int(lines[std::size_t(seat)].size());
        }
        return total;
    };
    std::vector<qsizetype> beforeRestart(seats, 0);
    if (serverStops) {
        for (int wait = 0; wait < 1200 && readLines() < seats * operationsEach / 10; ++wait)
            workers.front()->waitForReadyRead(100);
        checker.close();
        server->stopAtOnce();
        QThread::msleep(800);
        server->startAgain();
        readLines();
        for (int seat = 0; seat < seats; ++seat)
            beforeRestart[std::size_t(seat)] = lines[std::size_t(seat)].size();
        checker.openServer(server->location());
    }
    for (auto& worker : workers) {
        ASSERT_TRUE(worker->state() == QProcess::NotRunning || worker->waitForFinished(240000));
        EXPECT_EQ(worker->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(worker->exitCode(), 0);
    }
    readLines();

    Outcomes outcomes;
    for (int seat = 0; seat < seats; ++seat) {
        const QStringList& said = lines[std::size_t(seat)];
        EXPECT_EQ(said.size(), operationsEach) << "seat " << seat;
        for (const QString& line : said)
            outcomes.read(line);
        // Every seat saved something after the server came back, without being started again.
        EXPECT_TRUE(std::any_of(said.cbegin() + beforeRestart[std::size_t(seat)], said.cend(),
                                [](const QString& line) { return line.startsWith(QLatin1String("saved")); }))
            << "seat " << seat;
    }
    // A save whose outcome the seat could not tell is the one thing that may or may not be there.
    const int unknown = outcomes.unknown;
    EXPECT_LE(unknown, 2);
    const auto expectAbout = [&](qint64 found, qint64 expected, const char* what) {
        EXPECT_TRUE(found >= expected && found <= expected + 2 * unknown)
            << what << ": " << found << " in the ledger, " << expected << " said saved";
    };
    const int settlements = outcomes.count("settlement full") + outcomes.count("settlement partial");
    const int reversals = outcomes.count("reversal raised") + outcomes.count("reversal recreated");
    const int bookings = outcomes.count("booking");
    const int deletions = outcomes.count("deletion");
    EXPECT_GT(bookings + settlements + reversals + deletions + outcomes.count("transfer"), 0);
    if (unknown == 0) {
        EXPECT_EQ(number(QStringLiteral("select count(*) from 日常支出记录")), bookings - deletions);
        EXPECT_EQ(number(QStringLiteral("select count(*) from 应收款还款记录")),
                  bookings + 2 * outcomes.count("transfer") + settlements - reversals - deletions);
        EXPECT_EQ(number(QStringLiteral("select count(*) from 应收款")),
                  outcomes.count("entry") - outcomes.count("settlement full") + outcomes.count("reversal recreated"));
        // What was ever owed is still owed or was settled into an account (a reversal moves it back, onto an entry
        // made afresh when the old one was paid off): no entry was settled twice.
        const QString category = ledger::receivables().category;
        EXPECT_EQ(
            number(QStringLiteral("select coalesce(sum(金额),0) from 应收款")) +
                number(
                    QStringLiteral("select coalesce(sum(金额),0) from 应收款还款记录 where 类别='%1'").arg(category)),
            outcomes.enteredUnits);
    } else {
        expectAbout(number(QStringLiteral("select count(*) from 日常支出记录")), bookings - deletions, "bookings");
    }
    EXPECT_EQ(number(QStringLiteral("select count(*) from 应收款 where 金额 <= 0")), 0) << "settled beyond its amount";
    EXPECT_EQ(
        number(QStringLiteral("select count(*) from (select ID from 日常支出记录 group by ID having count(*) > 1) "
                              "as twice")),
        0)
        << "a cash-book number taken twice";
    EXPECT_EQ(
        number(QStringLiteral("select count(*) from (select 银行账户, sum(金额) as 金额 from 应收款还款记录 group "
                              "by 银行账户) as j full join %1 k on coalesce(k.银行账户,'') = "
                              "coalesce(j.银行账户,'') where coalesce(k.金额,0) <> coalesce(j.金额,0)")
                   .arg(QString::fromUtf8(store::Schema::keptBalancesTable))),
        0)
        << "an account's kept balance differs from its journal";
    if (HasFailure())
        explain(lines);
}

INSTANTIATE_TEST_SUITE_P(Server, SeveralSeats, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("StoppedAndStartedAgainMidway") : std::string("Running");
                         });

} // namespace
