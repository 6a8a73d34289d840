#include "TestSupport.h"
#include "store/LedgerCopy.h"
#include "store/Schema.h"
#include "store/TDM1.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using store::DM1;
using store::Statement;

namespace {

// What only a server ledger has: how it is recognised, created, refused and lost.
class ServerLedger : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override {
        if (!testing_support::onServer())
            GTEST_SKIP() << "a server ledger only";
        ProgramFolderTest::SetUp();
    }
    // The message of the DbError that opening throws, or empty.
    static QString openingError(const store::ServerLocation& location, bool create = false) {
        try {
            DM1.ADOConnection1.openServer(location, create);
        } catch (const store::DbError& error) {
            return error.message();
        }
        return {};
    }
};

TEST_F(ServerLedger, ANewLedgerHoldsTheTablesWithTheirOwnColumnsTheSeedRowsAndTheMark) {
    for (const QString& table : store::Schema::tableNames()) {
        SCOPED_TRACE(table.toStdString());
        store::QueryModel all(DM1.ADOConnection1);
        all.open(Statement(QStringLiteral("select * from ") + table));
        // The row key the server adds never shows.
        EXPECT_EQ(all.fieldNames(), store::Schema::columnsOf(table));
    }
    EXPECT_EQ(column("select 银行账户 from 银行账户"), QStringList{"现金账户"});
    EXPECT_EQ(column("select 分店名称 from 分店名称"), QStringList{"总店"});
    EXPECT_EQ(column("select 用户名 || [1] || [13] from 人员"), QStringList{"系统管理员11"});
    EXPECT_EQ(column("select application_id || '/' || schema_version from qandrel_ledger"),
              QStringList{QStringLiteral("%1/%2").arg(store::Schema::applicationId).arg(store::Schema::userVersion)});
    EXPECT_EQ(store::Connection::inspectServer(testing_support::testServer()), store::ServerContent::Ledger);
}

// An empty database gets a ledger only when asked to; a database with other tables or of a newer version is
// refused with its cause, and nothing is written to any of them.
TEST_F(ServerLedger, OnlyAnEmptyDatabaseBecomesALedgerAndOnlyWhenAsked) {
    const store::ServerLocation server = testing_support::testServer();
    DM1.close();
    testing_support::freshServerSchema(server);
    EXPECT_EQ(store::Connection::inspectServer(server), store::ServerContent::Empty);
    EXPECT_THROW(DM1.ADOConnection1.openServer(server), store::EmptyServerDatabase);
    EXPECT_FALSE(DM1.ADOConnection1.isOpen());
    EXPECT_EQ(store::Connection::inspectServer(server), store::ServerContent::Empty);

    testing_support::runOnServer(server, {QStringLiteral("create table 别的表 (x integer)")});
    EXPECT_EQ(store::Connection::inspectServer(server), store::ServerContent::NotALedger);
    EXPECT_TRUE(openingError(server, true).contains(QStringLiteral("它不是本程序的账务数据库")));
    EXPECT_EQ(store::Connection::inspectServer(server), store::ServerContent::NotALedger);

    testing_support::freshServerSchema(server);
    DM1.ADOConnection1.openServer(server, true);
    DM1.close();
    testing_support::runOnServer(
        server, {QStringLiteral("update qandrel_ledger set schema_version = %1").arg(store::Schema::userVersion + 1)});
    int version = 0;
    EXPECT_EQ(store::Connection::inspectServer(server, &version), store::ServerContent::Newer);
    EXPECT_EQ(version, store::Schema::userVersion + 1);
    const QString newer = openingError(server);
    EXPECT_TRUE(newer.contains(QStringLiteral("更新版本"))) << newer.toStdString();
    EXPECT_TRUE(newer.contains(server.describe())) << newer.toStdString();
    EXPECT_FALSE(DM1.ADOConnection1.isOpen());
}

TEST_F(ServerLedger, AServerThatCannotBeReachedOrRefusesTheLoginSaysWhereAndWhy) {
    DM1.close();
    struct Case {
        const char* name;
        std::function<void(store::ServerLocation&)> change;
        const char* cause;
        const char* serverText;
    };
    const Case cases[] = {
        {"no server on the port", [](store::ServerLocation& l) { l.port = 1; }, "无法连接到账务服务器",
         "No such file or directory"},
        {"wrong password",
         [](store::ServerLocation& l) {
             l.user = QStringLiteral("qandrel_password");
             l.password = QStringLiteral("wrong");
         },
         "用户名或密码不对", "password authentication failed"},
        {"no such database", [](store::ServerLocation& l) { l.database = QStringLiteral("没有这个库"); },
         "没有这个数据库", "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store::ServerLocation location = testing_support::testServer();
        c.change(location);
        const QString message = openingError(location);
        EXPECT_TRUE(message.contains(location.describe())) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.cause))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.serverText))) << message.toStdString();
        EXPECT_FALSE(DM1.ADOConnection1.isOpen());
        EXPECT_THROW(store::Connection::inspectServer(location), store::DbError);
    }
    store::ServerLocation right = testing_support::testServer();
    right.user = QStringLiteral("qandrel_password");
    right.password = QStringLiteral("qandrel-secret");
    EXPECT_EQ(store::Connection::inspectServer(right), store::ServerContent::Ledger);
}

// The server ends this seat's connection in the middle of a transaction: the step is refused in words that say
// the connection was lost, and nothing of the transaction is kept.
TEST_F(ServerLedger, ALostConnectionMidTransactionKeepsNothingAndSaysSo) {
    QString message;
    try {
        DM1.transaction([] {
            testing_support::execute("insert into 分店名称 (分店名称) values ('东店')");
            testing_support::runOnServer(testing_support::testServer(),
                                         {QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                                         "where application_name = '%1'")
                                              .arg(testing_support::testServer().seatName)});
            store::Query next(DM1.ADOConnection1);
            next.setSql(Statement("insert into 分店名称 (分店名称) values ('西店')"));
            next.execSql();
        });
    } catch (const store::DbError& error) {
        message = error.message();
    }
    EXPECT_TRUE(message.contains(QStringLiteral("与账务服务器的连接已断开"))) << message.toStdString();
    // The next command connects again by itself.
    EXPECT_EQ(column("select 分店名称 from 分店名称"), QStringList{"总店"});
}

// A seat whose connection the server ended while it was idle (the server restarted, the network came back)
// connects again with its next command, reading or writing, and is again a seat the others can see and hear.
TEST_F(ServerLedger, ASeatConnectsAgainByItselfAfterTheServerEndedItsConnection) {
    DM1.ADOConnection1.announce(QStringLiteral("张三"));
    store::Connection otherSeat;
    otherSeat.openServer(testing_support::testServer());
    const auto endThisSeat = [] {
        testing_support::runOnServer(testing_support::testServer(),
                                     {QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where "
                                                     "application_name like '%1%%' and pid <> pg_backend_pid()")
                                          .arg(testing_support::testServer().seatName)});
    };
    endThisSeat();
    EXPECT_EQ(DM1.ADOall.values(Statement(QStringLiteral("select 分店名称 from 分店名称")), QStringLiteral("分店名称")),
              QStringList{"总店"});
    endThisSeat();
    // Its first trip may find the connection gone before anything ran: the whole of it runs again on a new one.
    DM1.transaction(
        [] { DM1.ADOConnection1.run(Statement(QStringLiteral("insert into 分店名称 (分店名称) values ('东店')"))); });
    EXPECT_EQ(column("select count(*) from 分店名称"), QStringList{"2"});
    EXPECT_TRUE(otherSeat.otherSeats().join(u',').contains(QStringLiteral("张三")));
    QTest::qWait(300); // the lists' own reading after connecting again
    QSignalSpy heard(&DM1.ADOConnection1, &store::Connection::changedElsewhere);
    otherSeat.transaction(
        [&] { otherSeat.run(Statement(QStringLiteral("delete from 分店名称 where 分店名称='东店'"))); });
    EXPECT_TRUE(heard.wait(2000));
}

// Another seat's commit is heard, a burst of them as one; not a change rolled back, not this seat's own, not the
// temporary tables a seat fills for its own lists. An open list reads what it heard of where the user is.
TEST_F(ServerLedger, AnotherSeatsCommitsAreHeardAndTheOpenListsFollow) {
    store::Connection otherSeat;
    otherSeat.openServer(testing_support::testServer());
    const auto otherSeatWrites = [&](const QString& sql) { otherSeat.run(Statement(sql)); };
    DM1.ADOQuery11.open(Statement(QStringLiteral("select * from 分店名称 order by 分店名称")));
    QSignalSpy heard(&DM1.ADOConnection1, &store::Connection::changedElsewhere);
    const struct {
        const char* what;
        std::function<void()> change;
        int timesHeard;
    } cases[] = {
        {"a commit",
         [&] { otherSeat.transaction([&] { otherSeatWrites("insert into 分店名称 (分店名称) values ('东店')"); }); },
         1},
        {"a burst of commits",
         [&] {
             for (const char* branch : {"南店", "西店", "北店"})
                 otherSeat.transaction([&] {
                     otherSeatWrites(QStringLiteral("insert into 分店名称 (分店名称) values ('%1')").arg(branch));
                 });
         },
         1},
        {"a change outside a transaction", [&] { otherSeatWrites("delete from 分店名称 where 分店名称='北店'"); }, 1},
        {"a change rolled back",
         [&] {
             EXPECT_THROW(otherSeat.transaction([&] {
                 otherSeatWrites("insert into 分店名称 (分店名称) values ('中店')");
                 throw store::UserError(QStringLiteral("取消"));
             }),
                          store::UserError);
         },
         0},
        {"a temporary table",
         [&] {
             otherSeat.transaction([&] {
                 otherSeatWrites("create temp table 草稿 (a integer)");
                 otherSeatWrites("insert into temp.草稿 values (1)");
             });
         },
         0},
        {"a commit read with this seat's own statement",
         [&] {
             otherSeat.transaction([&] { otherSeatWrites("insert into 分店名称 (分店名称) values ('东南店')"); });
             // The news is there before this seat's next statement, which reads it with its own answer.
             QThread::msleep(200);
             DM1.ADOConnection1.run(Statement(QStringLiteral("select count(*) from 分店名称")))->next();
         },
         1},
        {"this seat's own commit",
         [] { DM1.transaction([] { testing_support::execute("insert into 分店名称 (分店名称) values ('本店')"); }); },
         0},
    };
    for (const auto& c : cases) {
        heard.clear();
        c.change();
        QTest::qWait(500);
        EXPECT_EQ(heard.count(), c.timesHeard) << c.what;
    }
    EXPECT_EQ(DM1.ADOQuery11.rowCount(), 5); // 总店 and the four that stayed; this seat's own is read when it asks
    DM1.ADOQuery11.close();
}

// A statement run more than once is planned once on the server; letting go of it lets go of its plan, so a long
// session does not pile plans up there.
TEST_F(ServerLedger, StatementsRunAgainLeaveNoPlansBehind) {
    for (int i = 0; i < 20; ++i) {
        const auto read =
            DM1.ADOConnection1.prepare(QStringLiteral("select count(*) from 分店名称 where 分店名称 <> ?"));
        for (const char* branch : {"甲店", "乙店"}) {
            read->run({QString::fromUtf8(branch)});
            ASSERT_TRUE(read->next());
            EXPECT_EQ(read->integer(0), 1);
        }
    }
    const auto plans = DM1.ADOConnection1.run(
        Statement(QStringLiteral("select count(*) from pg_prepared_statements where statement like '%<> $1%'")));
    ASSERT_TRUE(plans->next());
    EXPECT_EQ(plans->integer(0), 0);
}

// A server ledger from before paid-off entries were kept gets their tables; their history starts on the server's
// day of the upgrade, as nothing tells which entries were paid off before.
TEST_F(ServerLedger, AnOlderLedgerKeepsPaidOffEntriesFromTheDayOfItsUpgrade) {
    const store::ServerLocation server = testing_support::testServer();
    testing_support::execute(
        "insert into 应收款 (分店,日期,商家,金额,说明) values ('总店','2026-01-05','甲',10000,'')");
    DM1.close();
    testing_support::runOnServer(server,
                                 {QStringLiteral("drop table 已结账款"), QStringLiteral("drop table 已结账款起点"),
                                  QStringLiteral("update qandrel_ledger set schema_version = 3")});
    DM1.ADOConnection1.openServer(server);
    EXPECT_EQ(column("select schema_version from qandrel_ledger"),
              QStringList{QString::number(store::Schema::userVersion)});
    EXPECT_EQ(column("select 日期 from 已结账款起点"), column("select to_char(current_date, 'YYYY-MM-DD')"));
    EXPECT_EQ(column("select count(*) from 已结账款"), QStringList{"0"});
    EXPECT_EQ(column("select 商家 from 应收款"), QStringList{"甲"});
}

// The server gives up a transaction for another seat's with a serialization failure or a deadlock: the whole
// transaction runs again, and is saved once; other failures, and a conflict that keeps coming, reach the user.
TEST_F(ServerLedger, ATransactionTheServerGaveUpForAnotherSeatsIsRunAgain) {
    const auto conflictUnless = [](bool lastTime) {
        DM1.ADOall.setSql(Statement(QStringLiteral("insert into 分店名称 ([分店名称]) values ('东店')")));
        DM1.ADOall.execSql();
        if (!lastTime) {
            DM1.ADOall.setSql(
                Statement(QStringLiteral("do $$ begin raise exception 'gave up' using errcode = '40001'; end $$")));
            DM1.ADOall.execSql();
        }
    };
    int attempts = 0;
    DM1.transaction([&] { conflictUnless(++attempts == 2); });
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(column("select count(*) from 分店名称 where 分店名称='东店'"), QStringList{"1"});

    attempts = 0;
    try {
        DM1.transaction([&] {
            ++attempts;
            conflictUnless(false);
        });
        ADD_FAILURE() << "a conflict that keeps coming was not reported";
    } catch (const store::DbError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("其他电脑正在修改同样的数据")))
            << error.message().toStdString();
    }
    EXPECT_EQ(attempts, 4);

    attempts = 0;
    EXPECT_THROW(DM1.transaction([&] {
        ++attempts;
        DM1.ADOall.setSql(Statement(QStringLiteral("insert into 没有这张表 values (1)")));
        DM1.ADOall.execSql();
    }),
                 store::DbError);
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(column("select count(*) from 分店名称 where 分店名称='东店'"), QStringList{"1"});
}

// Taking a number from the ledger is one seat at a time: another seat waits until the first one's transaction
// ends.
TEST_F(ServerLedger, OneSeatAtATimeTakesANumber) {
    store::Connection otherSeat;
    otherSeat.openServer(testing_support::testServer());
    const auto otherSeatMayTakeIt = [&] {
        bool free = false;
        otherSeat.transaction([&] {
            const auto attempt = otherSeat.run(
                Statement(QStringLiteral("select pg_try_advisory_xact_lock(hashtext('收据编号')) as 可以")));
            free = attempt->next() && attempt->value(0, false).toBool();
        });
        return free;
    };
    DM1.transaction([&] {
        DM1.ADOConnection1.serialise(QStringLiteral("收据编号"));
        EXPECT_FALSE(otherSeatMayTakeIt());
    });
    EXPECT_TRUE(otherSeatMayTakeIt());
}

// Lists order with NULL first on both engines: the server's indexes keep NULL first too, also those a ledger made
// before, so a list is read along its index instead of sorting the whole table for its first page.
TEST_F(ServerLedger, IndexesKeepNullFirstAsTheListsOrderIt) {
    const store::ServerLocation server = testing_support::testServer();
    DM1.close();
    testing_support::runOnServer(
        server, {QStringLiteral("drop index 日记账_账户日期"),
                 QStringLiteral("create index 日记账_账户日期 on 应收款还款记录 (银行账户, 日期, 金额)"),
                 QStringLiteral("update qandrel_ledger set schema_version = 6")});
    DM1.ADOConnection1.openServer(server);
    const QString nullFirstColumns = QStringLiteral(
        "select (length(indexdef) - length(replace(indexdef, 'NULLS FIRST', ''))) / 11 from pg_indexes where "
        "schemaname = current_schema() and indexname = '%1'");
    EXPECT_EQ(column(nullFirstColumns.arg(QStringLiteral("日记账_账户日期"))), QStringList{"3"});
    EXPECT_EQ(column(nullFirstColumns.arg(QStringLiteral("日记账_商家类别日期"))), QStringList{"3"});
}

// The kept copies of paid-off entries and the day they start travel with a copy, to the server and back.
TEST_F(ServerLedger, ACopyCarriesThePaidOffEntriesAndTheDayTheirHistoryStarts) {
    const QString keptRows =
        QStringLiteral("select 类别 || '|' || 编号 || '|' || 日期 || '|' || 商家 || '|' || 金额 || "
                       "'|' || 说明 as 行 from 已结账款 order by 类别, 编号");
    const QString start = QStringLiteral("select 日期 as 行 from 已结账款起点");
    auto rows = [](store::Connection& ledger, const QString& sql) {
        return store::Query(ledger).values(Statement(sql), QStringLiteral("行"));
    };
    const QStringList kept{"应付款|12|2026-02-01|乙|-10000|运费", "应收款|7|2026-01-05|甲|2500000|货款"};
    store::Connection local;
    local.open(path(QStringLiteral("local/zhangwu.mdb")));
    local.run(Statement("insert into 已结账款 (编号,分店,日期,商家,金额,说明,类别) values "
                        "('7','总店','2026-01-05','甲',2500000,'货款','应收款'), "
                        "('12','总店','2026-02-01','乙',-10000,'运费','应付款')"));
    local.run(Statement("insert into 已结账款起点 (日期) values ('2025-12-01')"));
    store::copyLedger(local, DM1.ADOConnection1);
    EXPECT_EQ(column(keptRows), kept);
    EXPECT_EQ(column(start), QStringList{"2025-12-01"});

    store::Connection back;
    back.open(path(QStringLiteral("back/zhangwu.mdb")));
    store::copyLedger(DM1.ADOConnection1, back);
    EXPECT_EQ(rows(back, keptRows), kept);
    EXPECT_EQ(rows(back, start), QStringList{"2025-12-01"});
}

} // namespace
