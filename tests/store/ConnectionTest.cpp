/*
 * Exercises store::Connection through the DM1 data module on the ledger the fixture opens, where
 * each new ledger starts with the single branch 总店. Nested DM1.transaction calls act as
 * savepoints. A read survives other statements, while a stream holds the connection alone until it
 * is exhausted. Kept statements rerun with their own values, and a commit blocked by another
 * SQLite handle rolls back. Grids follow commits and reopens, and unusable files are refused or
 * replaced. addBranch inserts through a Query with a Statement template, and branches lists the
 * rows in insertion order.
 */
#include "TestSupport.h"

#include "store/DbError.h"
#include "store/QueryModel.h"
#include "store/Schema.h"
#include "store/TDM1.h"

#include <QFile>
#include <sqlite3.h>

using store::DM1;
using store::Statement;

namespace {

class Connection : public testing_support::ProgramFolderTest {
protected:
    void addBranch(const QString& name) {
        store::Query insert(DM1.ADOConnection1);
        // The name reaches the SQL through the {n} placeholder of Statement::text.
        insert.setSql(Statement("insert into 分店名称([分店名称]) values('{n}')").text("n", name));
        insert.execSql();
    }
    // Ordered by rowid, so the list follows insertion order.
    QStringList branches() const { return column("select 分店名称 from 分店名称 order by rowid"); }
};

TEST_F(Connection, InnerTransactionsAreSavepointsOfTheOuterOne) {
    DM1.transaction([&] {
        addBranch("东店");
        // The inner failure undoes only its own savepoint: 西店 is gone, 东店 stays, and the outer
        // work goes on.
        EXPECT_THROW(DM1.transaction([&] {
            addBranch("西店");
            throw store::DbError("inner fails");
        }),
                     store::DbError);
        DM1.transaction([&] { addBranch("南店"); });
        // Still inside the outer transaction after both inner ones ended.
        EXPECT_TRUE(DM1.ADOConnection1.inTransaction());
    });
    EXPECT_FALSE(DM1.ADOConnection1.inTransaction());
    // 总店 was already in the ledger; 东店 and 南店 were committed with the outer work.
    EXPECT_EQ(branches(), (QStringList{"总店", "东店", "南店"}));

    // An inner failure that the outer work lets through undoes everything.
    EXPECT_THROW(DM1.transaction([&] {
        addBranch("北店");
        DM1.transaction([&] {
            addBranch("中店");
            throw store::DbError("inner fails");
        });
    }),
                 store::DbError);
    // 北店 and 中店 are both gone, and the earlier commits are untouched.
    EXPECT_EQ(branches(), (QStringList{"总店", "东店", "南店"}));
}

// A read goes on to its last row while other statements run on the same connection, on both kinds of ledger. A
// stream (an export's read) owns the connection until its end: a statement run meanwhile is refused loudly, and the
// stream still reads every row.
TEST_F(Connection, AReadIsNeverCutShortByAnotherStatement) {
    for (const char* name : {"东店", "南店", "西店"})
        addBranch(name);
    store::Connection& ledger = DM1.ADOConnection1;
    // Renders the statement for this connection's dialect, the form that run and stream take here.
    const QString everyBranch = Statement("select 分店名称 from 分店名称 order by 分店名称").textFor(ledger.dialect());
    const QStringList expected = column("select 分店名称 from 分店名称 order by 分店名称");
    // 总店 plus the three branches added above.
    ASSERT_EQ(expected.size(), 4);

    const auto read = ledger.run(everyBranch, {});
    QStringList seen;
    while (read->next()) {
        seen << read->value(0, false).toString();
        // Another statement runs on the same connection between rows of the first read.
        const auto other = ledger.run(Statement("select 用户名 from 人员"));
        ASSERT_TRUE(other->next());
    }
    EXPECT_EQ(seen, expected);

    const auto stream = ledger.stream(everyBranch, {});
    ASSERT_TRUE(stream->next());
    seen = {stream->value(0, false).toString()};
    // While the stream is open, any other statement, a transaction included, throws.
    EXPECT_THROW(ledger.run(Statement("select 用户名 from 人员")), store::DbError);
    EXPECT_THROW(DM1.transaction([&] { addBranch("北店"); }), store::DbError);
    while (stream->next())
        seen << stream->value(0, false).toString();
    EXPECT_EQ(seen, expected);
    // Ended, it lets go of the connection.
    addBranch("北店");
    // Five rows: 总店, the three added at the start, and 北店.
    EXPECT_EQ(column("select count(*) from 分店名称"), QStringList{"5"});
}

// Statements are kept on the connection for their next run: each run reads with its own values, also after more
// different statements than are kept, after a transaction that failed and after the ledger was opened again.
TEST_F(Connection, KeptStatementsRunAgainWithTheirOwnValues) {
    addBranch("东店");
    addBranch("西店");
    // Each call builds a new Query with the same SQL shape, so a kept statement must read with the
    // current name.
    const auto countOf = [](const QString& name) {
        store::Query query(DM1.ADOConnection1);
        query.setSql(Statement("select count(*) as 条数 from 分店名称 where 分店名称='{n}'").text("n", name));
        query.open();
        return query.integer("条数");
    };
    EXPECT_EQ(countOf("东店"), 1);
    EXPECT_EQ(countOf("北店"), 0);
    // 150 distinct statements, more than the connection keeps, run between two uses of the
    // counting statement.
    for (int i = 0; i < 150; ++i) {
        store::Query other(DM1.ADOConnection1);
        other.setSql(Statement(QStringLiteral("select %1 as 数").arg(i)));
        other.open();
        EXPECT_EQ(other.integer("数"), i);
    }
    EXPECT_EQ(countOf("西店"), 1);
    EXPECT_THROW(DM1.transaction([&] {
        addBranch("北店");
        // Inside the transaction the new row is already visible to the counting statement.
        EXPECT_EQ(countOf("北店"), 1);
        throw store::DbError("the rest of the operation fails");
    }),
                 store::DbError);
    // The rollback removed 北店, and the counting statement sees that.
    EXPECT_EQ(countOf("北店"), 0);
    // After the ledger is opened again, the counting statement still runs and reads correctly.
    DM1.ADOConnection1.reopen();
    EXPECT_EQ(countOf("东店"), 1);
}

TEST_F(Connection, ACommitBlockedByAnotherProgramRollsBackAndTheNextTransactionWorks) {
    SKIP_ON_SERVER();
    column("pragma busy_timeout = 100"); // the real wait is seconds; the test need not sit through it
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path("mdb/zhangwu.mdb").toUtf8().constData(), &other), SQLITE_OK);
    sqlite3_stmt* reading = nullptr;
    ASSERT_EQ(sqlite3_exec(other, "begin", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_prepare_v2(other, "select * from 分店名称", -1, &reading, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW); // holds its read lock

    try {
        // The other handle's open read blocks the commit until the short busy timeout runs out.
        DM1.transaction([&] { addBranch("东店"); });
        ADD_FAILURE() << "the commit should have failed";
    } catch (const store::DbError& error) {
        // The message must say the data was not saved and must name the lock.
        EXPECT_TRUE(error.message().contains(QStringLiteral("数据未能保存"))) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(QStringLiteral("lock"))) << error.message().toStdString();
    }
    // The failed commit leaves no transaction open.
    EXPECT_FALSE(DM1.ADOConnection1.inTransaction());
    sqlite3_finalize(reading);
    sqlite3_exec(other, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Once the other handle commits and closes, a new transaction commits normally; 东店 from the
    // failed one is absent.
    DM1.transaction([&] { addBranch("西店"); });
    EXPECT_EQ(branches(), (QStringList{"总店", "西店"}));
}

TEST_F(Connection, AGridDropsADeletedRowOnlyWhenTheDeleteIsCommitted) {
    addBranch("东店");
    store::QueryModel grid(DM1.ADOConnection1);
    grid.setRowTable(QStringLiteral("分店名称"));
    grid.setSql(Statement("select * from 分店名称"));
    grid.open();
    ASSERT_EQ(grid.rowCount(), 2);

    EXPECT_THROW(DM1.transaction([&] {
        grid.deleteRow(1);
        EXPECT_EQ(grid.rowCount(), 2); // not yet: the operation may still fail
        throw store::DbError("the rest of the operation fails");
    }),
                 store::DbError);
    // The rollback keeps the row both in the grid and in the table.
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(branches(), (QStringList{"总店", "东店"}));

    // Outside a transaction the delete commits at once, and the grid drops the row.
    grid.deleteRow(1);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(branches(), QStringList{"总店"});
}

TEST_F(Connection, ClosingEmptiesGridQueriesAndReopeningRunsThemAgain) {
    store::QueryModel shown(DM1.ADOConnection1);
    shown.setSql(Statement("select * from 分店名称"));
    shown.open();
    store::QueryModel neverOpened(DM1.ADOConnection1);
    neverOpened.setSql(Statement("select * from 银行账户"));

    DM1.ADOConnection1.close();
    // Closing the connection empties a grid that was open.
    EXPECT_FALSE(shown.isOpen());
    EXPECT_EQ(shown.rowCount(), 0);

    // A database that is no ledger is refused; the grid still waits for the next ledger.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path("other.mdb").toUtf8().constData(), &other), SQLITE_OK);
    sqlite3_exec(other, "create table notes(x)", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_THROW(DM1.ADOConnection1.open(path("other.mdb")), store::DbError);
    EXPECT_FALSE(shown.isOpen());

    // Opening a ledger again reruns the open grid's query; a grid that was never opened stays
    // closed.
    DM1.ADOConnection1.open(path("mdb/zhangwu.mdb"));
    EXPECT_TRUE(shown.isOpen());
    EXPECT_EQ(shown.rowCount(), 1);
    EXPECT_FALSE(neverOpened.isOpen());

    // After reopen the grid can still be read.
    DM1.ADOConnection1.reopen();
    EXPECT_EQ(shown.text(0, "分店名称"), QStringLiteral("总店"));
}

TEST_F(Connection, AnEmptyOrHalfBuiltFileFromAKilledFirstStartIsReplacedByANewLedger) {
    SKIP_ON_SERVER();
    DM1.close();
    const QString ledger = path("mdb/zhangwu.mdb");
    QFile::remove(ledger);
    QFile(ledger).open(QIODevice::WriteOnly); // 0 bytes
    QFile leftover(ledger + ".new");
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    // A leftover .new file from an interrupted first start.
    leftover.write("half a ledger");
    leftover.close();

    // open builds a fresh ledger in place of the empty file and removes the .new file.
    DM1.ADOConnection1.open(ledger);
    EXPECT_EQ(column("select 分店名称 from 分店名称"), QStringList{"总店"});
    EXPECT_FALSE(QFile::exists(ledger + ".new"));
}

TEST_F(Connection, AFileThatIsNoLedgerIsRefusedAndLeftAsItWas) {
    DM1.close();
    const QString notLedger = path("notes.mdb");
    QFile file(notLedger);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("these are my notes, not a ledger");
    file.close();
    // The file is refused, and its bytes, read back below, are unchanged.
    EXPECT_THROW(DM1.ADOConnection1.open(notLedger), store::DbError);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("these are my notes, not a ledger"));
    // Leaves the connection on the ledger again.
    DM1.ADOConnection1.open(path("mdb/zhangwu.mdb"));
}

// The fixture itself: an error message that a test did not account for fails it.
TEST_F(Connection, TheFixtureFailsOnAnErrorMessageTheTestDidNotExpect) {
    // Shows an error the test never takes, so the fixture check below must report it.
    ui::showError(QStringLiteral("磁盘已满"));
    ::testing::TestPartResultArray failures;
    {
        // Captures failures from this thread so that the expected one does not fail this test.
        const ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        expectEveryErrorAccountedFor();
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("磁盘已满"), std::string::npos);
    // takeErrors hands over the recorded message, after which the final check finds nothing left.
    EXPECT_EQ(dialogs->takeErrors(), QStringList{QStringLiteral("磁盘已满")});
    expectEveryErrorAccountedFor();
}

} // namespace
