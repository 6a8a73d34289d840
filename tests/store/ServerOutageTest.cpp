#include "OwnServer.h"
#include "TestSupport.h"
#include "store/LedgerCopy.h"
#include "store/OperationLog.h"
#include "store/TDM1.h"

#include <QTemporaryDir>
#include <thread>

using store::Statement;

namespace {

// A server of the test's own goes away under a seat and comes back: the seat says what happened, truthfully, and
// its next command works.
class ServerOutage : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing_support::onServer())
            GTEST_SKIP() << "a server ledger only";
        // The ledger in the own server's database itself, not in a schema of the shared test server's kind.
        qunsetenv("PGOPTIONS");
    }
    static QString messageOf(const std::function<void()>& work) {
        try {
            work();
        } catch (const store::DbError& error) {
            return error.message();
        }
        return {};
    }
    static qint64 count(store::Connection& ledger, const QString& sql) {
        const auto result = ledger.run(Statement(sql));
        return result->next() ? result->integer(0) : -1;
    }
};

// Over TLS a lost connection says only "SSL SYSCALL error: EOF detected", without a code: it is known by the
// connection's state. A commit that reached the server and whose answer the network lost is asked after, and the
// seat says it was saved; where nothing can tell, the seat says it cannot tell rather than "undone".
TEST_F(ServerOutage, ACommitWhoseAnswerWasLostOverTlsIsReportedTruthfully) {
    testing_support::OwnServer server(55491, testing_support::OwnServer::Kind::Tls);
    testing_support::CuttableRelay relay(55492, 55491);
    store::ServerLocation seat = server.location();
    seat.port = 55492;
    store::Connection ledger;
    ledger.openServer(seat, true);
    ASSERT_EQ(count(ledger, "select count(*) from pg_stat_ssl where pid = pg_backend_pid() and ssl"), 1);

    const auto commitCutOff = [&](const QString& branch, bool logged) {
        return messageOf([&] {
            ledger.transaction([&] {
                const Statement insert = Statement("insert into 分店名称 (分店名称) values ('{name}')")
                                             .text(QStringLiteral("name"), branch)
                                             .inserts(QStringLiteral("分店名称"));
                if (logged) {
                    const store::LoggedOperation operation(QStringLiteral("设置分店"));
                    store::writeLogged(ledger, insert);
                } else {
                    ledger.run(insert);
                }
                // Last before the commit goes out: the answers to the commit are the ones lost.
                ledger.beforeCommit([&relay] {
                    relay.holdAnswers();
                    std::thread([&relay] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(500));
                        relay.cut();
                    }).detach();
                });
            });
        });
    };
    // The program's own saves are logged: the log's new last row tells that the commit was done.
    EXPECT_EQ(commitCutOff(QStringLiteral("东店"), true), QString());
    EXPECT_EQ(count(ledger, "select count(*) from 分店名称 where 分店名称 = '东店'"), 1);

    const QString unknown = commitCutOff(QStringLiteral("西店"), false);
    EXPECT_TRUE(unknown.startsWith(QStringLiteral("与账务服务器的连接在保存时断开，无法确认刚才的操作是否已经保存。")))
        << unknown.toStdString();
    EXPECT_EQ(count(ledger, "select count(*) from 分店名称 where 分店名称 = '西店'"), 1);
}

// The server stops and starts again under a seat that was idle, reading and writing. Each time the seat says the
// connection was lost and whether the work was saved, never ends a read as if it were complete, and its next command
// connects again by itself.
TEST_F(ServerOutage, ASeatComesBackByItselfWhateverItWasDoing) {
    testing_support::OwnServer server(55493);
    store::Connection ledger;
    ledger.openServer(server.location(), true);
    const QString lost = QStringLiteral("与账务服务器的连接已断开，刚才的操作没有保存。");

    // Idle.
    server.stopAtOnce();
    const QString away = messageOf([&] { count(ledger, "select count(*) from 分店名称"); });
    EXPECT_TRUE(away.startsWith(lost)) << away.toStdString();
    server.startAgain();
    EXPECT_EQ(count(ledger, "select count(*) from 分店名称"), 1);

    // Reading: far more rows than the network holds at once, and the server goes part-way through.
    const auto manyRows =
        ledger.stream(QStringLiteral("select i, repeat('x', 1000) from generate_series(1, 100000) i"), {});
    ASSERT_TRUE(manyRows->next());
    server.stopAtOnce();
    int rows = 1;
    const QString cutShort = messageOf([&] {
        while (manyRows->next())
            ++rows;
    });
    EXPECT_TRUE(cutShort.startsWith(lost)) << cutShort.toStdString();
    EXPECT_LT(rows, 100000);
    server.startAgain();
    EXPECT_EQ(count(ledger, "select count(*) from 分店名称"), 1);

    // Writing: the server goes between two statements of one transaction; nothing of it is kept.
    const QString undone = messageOf([&] {
        ledger.transaction([&] {
            ledger.run(Statement("insert into 分店名称 (分店名称) values ('东店')"));
            server.stopAtOnce();
            ledger.run(Statement("insert into 分店名称 (分店名称) values ('西店')"));
        });
    });
    EXPECT_TRUE(undone.startsWith(lost)) << undone.toStdString();
    server.startAgain();
    EXPECT_EQ(count(ledger, "select count(*) from 分店名称"), 1);
    ledger.transaction([&] { ledger.run(Statement("insert into 分店名称 (分店名称) values ('东店')")); });
    EXPECT_EQ(count(ledger, "select count(*) from 分店名称"), 2);
}

// A copy of the books to an empty server database is all or nothing, its tables included: cut off part-way, it leaves
// the database as empty as it found it, and the copy can simply be made again.
TEST_F(ServerOutage, ACopyToAServerCutOffLeavesTheDatabaseEmpty) {
    testing_support::OwnServer server(55494, testing_support::OwnServer::Kind::Tls);
    testing_support::CuttableRelay relay(55495, 55494);
    store::ServerLocation throughRelay = server.location();
    throughRelay.port = 55495;
    QTemporaryDir folder;
    store::Connection books;
    books.open(folder.filePath(QStringLiteral("zhangwu.mdb")));
    books.run(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 30000) "
                             "insert into 应收款 (分店, 日期, 商家, 金额) select '总店', '2026-01-01', '商家' || i, i "
                             "from n"),
              {});

    std::thread([&relay] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        relay.cut();
    }).detach();
    const QString cutOff = messageOf([&] { store::copyLedgerToEmptyServer(books, throughRelay); });
    EXPECT_TRUE(cutOff.contains(QStringLiteral("与账务服务器的连接已断开"))) << cutOff.toStdString();
    EXPECT_EQ(store::Connection::inspectServer(server.location()), store::ServerContent::Empty);

    store::copyLedgerToEmptyServer(books, throughRelay);
    store::Connection copied;
    copied.openServer(server.location());
    EXPECT_EQ(count(copied, "select count(*) from 应收款"), 30000);
}

} // namespace
