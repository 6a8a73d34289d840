/*
 * Checks that database failures become messages which lead with an explanation the user can act on
 * and keep the database's own text below it. It also checks that the cause is classified from an
 * SQLite code, or from the text alone when no code is known. The fixture's helpers run an action
 * and return the message of the DbError it throws, insert a branch through the program's main
 * connection, and check a message's shape. The first test brings about each cause for real on the
 * ledger file or a scratch file. The second feeds code and text pairs straight to causeOf.
 */
#include "TestSupport.h"

#include "store/ErrorText.h"
#include "store/TDM1.h"

#include <QFile>
#include <functional>
#include <sqlite3.h>

using store::DM1;
using store::Statement;

namespace {

class DatabaseErrorText : public testing_support::ProgramFolderTest {
protected:
    // The message of the DbError that `failing` throws.
    static QString messageOf(const std::function<void()>& failing) {
        try {
            failing();
        } catch (const store::DbError& error) {
            return error.message();
        }
        // Reached only when the action returned normally: the failure is recorded without stopping
        // the test, and the empty message makes the caller's checks fail too.
        ADD_FAILURE() << "nothing failed";
        return {};
    }
    static void insertBranch(const QString& name) {
        store::Query insert(DM1.ADOConnection1);
        insert.setSql(Statement("insert into 分店名称([分店名称]) values('{n}')").text("n", name));
        insert.execSql();
    }
    static void expectExplained(const QString& message, const char* explanation, const char* original) {
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(explanation))) << message.toStdString();
        // indexOf gives -1 when the separator is missing, so the check below fails both for that
        // and for an explanation that is empty.
        const qsizetype below = message.indexOf(QStringLiteral("\n\n原始信息："));
        EXPECT_GT(below, 0) << message.toStdString();
        // Searching only from the separator on means the original text must sit below it, not
        // merely inside the explanation.
        EXPECT_TRUE(message.mid(below).contains(QString::fromUtf8(original))) << message.toStdString();
    }
};

// Each common cause brought about for real, as the windows meet it.
TEST_F(DatabaseErrorText, TheCommonCausesSayWhatHappenedAndWhatToDoAboveTheOriginalText) {
    SKIP_ON_SERVER();
    // A full disk: the file may not grow by a single page.
    column("pragma max_page_count = " + column("pragma page_count").value(0));
    // A name of 100000 characters cannot fit in the pages already there, so the insert inside the
    // transaction must allocate a page and fails.
    expectExplained(messageOf([] { DM1.transaction([] { insertBranch(QString(100000, u'店')); }); }),
                    "磁盘空间已满，数据未能保存。", "database or disk is full");
    // Lifts the cap again; otherwise every later write in this test would also fail as full.
    column("pragma max_page_count = 1073741823");

    // Locked by another program that holds the file for itself.
    column("pragma busy_timeout = 50");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path("mdb/zhangwu.mdb")).constData(), &other), SQLITE_OK);
    // An exclusive transaction on a second handle keeps the program's connection from both reading
    // and writing the file until the rollback below.
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    expectExplained(messageOf([] { insertBranch(QStringLiteral("东店")); }), "账务数据库正被其他程序使用（已锁定）",
                    "database is locked");
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Read-only: the same file opened by a handle that may not write.
    {
        sqlite3* readOnly = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path("mdb/zhangwu.mdb")).constData(), &readOnly,
                                  SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        // The failed insert leaves its error on this handle, and databaseError builds the message
        // from that handle.
        EXPECT_NE(sqlite3_exec(readOnly, "insert into 分店名称 values('西店')", nullptr, nullptr, nullptr), SQLITE_OK);
        expectExplained(store::databaseError(readOnly).message(), "账务数据库文件或它所在的文件夹是只读的",
                        "attempt to write a readonly database");
        sqlite3_close(readOnly);
    }

    // Damaged: a table whose pages were overwritten.
    const QString damaged = path("damaged.db");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(damaged).constData(), &db), SQLITE_OK);
        // Two thousand rows of 100-digit text make the table span well beyond the pages
        // overwritten below.
        sqlite3_exec(db,
                     "create table t(x); with recursive n(i) as (select 1 union all select i+1 from n where i<2000) "
                     "insert into t select printf('%0100d', i) from n",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Overwrites four 4096-byte pages from offset 12288 with 0xff bytes and leaves the first
        // page, with the header, untouched, so the file still opens. The damage shows only when
        // the table is read; the scope closes the QFile before the reopen.
        file.seek(4096 * 3);
        file.write(QByteArray(4096 * 4, '\xff'));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(damaged).constData(), &db), SQLITE_OK);
    // Reading every row walks the overwritten pages, so the query fails with a "malformed" error.
    EXPECT_NE(sqlite3_exec(db, "select count(*), max(x) from t", nullptr, nullptr, nullptr), SQLITE_OK);
    expectExplained(store::databaseError(db).message(), "账务数据库文件已损坏。", "malformed");
    sqlite3_close(db);

    // Nothing the user can act on: the database's own text alone.
    EXPECT_EQ(messageOf([] {
                  store::Query bad(DM1.ADOConnection1);
                  bad.setSql(Statement("select * from 没有这张表"));
                  bad.open();
              }),
              QStringLiteral("no such table: 没有这张表"));
}

// A code of -1 stands for no code, so the text alone decides. Text with no known phrase gives
// Other even alongside a code such as SQLITE_CONSTRAINT, and a known phrase is still found when
// more text follows it.
TEST(DatabaseErrorCause, IsFoundByCodeOrByTextAlone) {
    const struct {
        int code;
        const char* text;
        store::FailureCause cause;
    } cases[] = {
        {SQLITE_FULL, "", store::FailureCause::DiskFull},
        {SQLITE_BUSY_SNAPSHOT, "", store::FailureCause::Locked}, // extended codes count by their primary code
        {SQLITE_READONLY_DBMOVED, "", store::FailureCause::ReadOnly},
        {SQLITE_NOTADB, "", store::FailureCause::Damaged},
        {SQLITE_IOERR_WRITE, "", store::FailureCause::DiskError},
        {-1, "database or disk is full Unable to fetch row", store::FailureCause::DiskFull},
        {-1, "attempt to write a readonly database", store::FailureCause::ReadOnly},
        {-1, "near \"x\": syntax error", store::FailureCause::Other},
        {SQLITE_CONSTRAINT, "这个商家不能保存", store::FailureCause::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store::causeOf(c.code, QString::fromUtf8(c.text)), c.cause) << c.code << " " << c.text;
}

} // namespace
