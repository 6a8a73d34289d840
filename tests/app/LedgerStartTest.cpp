/*
 * Drives app::openChosenLedger against the test server, with yes/no answers and typed passwords
 * queued on the dialogs fake before the call. The fixture skips unless tests run on a server,
 * closes DM1 so that the start must open the ledger itself, and saves the chosen server location
 * through settings. asked() keeps only the Ask dialogs in the order shown, which is what the tests
 * index by position. The cases cover creating a ledger in an empty schema, each failure that ends
 * in the offer of the local ledger, and retrying a server password.
 */
#include "TestSupport.h"

#include "access/CurrentOperator.h"
#include "access/Operators.h"
#include "access/Password.h"
#include "app/LedgerStart.h"
#include "settings/LedgerChoice.h"
#include "store/DbError.h"
#include "store/ProgramFolder.h"
#include "store/TDM1.h"

#include <QFile>

using testing_support::Shown;

namespace {

// Fragments that tell the create question, the local-ledger offer and the administrator password
// prompt apart; tests match them with endsWith or contains, so the text around them may change.
const QString createHere = QStringLiteral("要在这个数据库中建立新的账本吗？");
const QString useLocal = QStringLiteral("要改用本机的账本文件");
const QString newAdministratorPassword = QStringLiteral("系统管理员必须先设置密码");

// Start-up with the settings pointing at the test server.
class LedgerStart : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override {
        if (!testing_support::onServer())
            GTEST_SKIP() << "a server ledger only";
        ProgramFolderTest::SetUp();
        // Closing the connection the base fixture left open makes openChosenLedger do the whole
        // open.
        store::DM1.close();
    }
    void choose(const store::ServerLocation& location) {
        // writeLedgerChoice returns an error text that is empty on success; {true, location}
        // selects the server ledger.
        EXPECT_EQ(settings::writeLedgerChoice({true, location}), QString());
    }
    // The questions asked, each by the text that tells it apart.
    QStringList asked() const {
        QStringList texts;
        for (const Shown& shown : dialogs->shown)
            if (shown.kind == Shown::Kind::Ask)
                texts << shown.text;
        return texts;
    }
    // True only when the open connection is local and the local ledger file exists on disk.
    bool onTheLocalLedger() const {
        return store::DM1.ADOConnection1.isOpen() && !store::DM1.ADOConnection1.isServer() &&
               QFile::exists(store::ledgerPath());
    }
};

TEST_F(LedgerStart, AnEmptyDatabaseBecomesALedgerWhoseAdministratorMustSetAPassword) {
    const store::ServerLocation server = testing_support::testServer();
    testing_support::freshServerSchema(server);
    choose(server);
    // One yes, for the create question.
    dialogs->answer({true});
    // Entries are consumed in order: the empty ones provoke the empty-password warning and the
    // pair 甲1/乙2 the mismatch warning, before 管理1 is given twice.
    for (const char* typed : {"", "", "甲1", "乙2", "管理1", "管理1"})
        dialogs->nextPassword(QString::fromUtf8(typed));

    app::openChosenLedger();

    ASSERT_TRUE(store::DM1.ADOConnection1.isServer());
    const QStringList questions = asked();
    // Seven questions: the create question first, then the password prompts interleaved with the
    // warnings checked at indexes 3 and 5.
    ASSERT_EQ(questions.size(), 7);
    EXPECT_TRUE(questions[0].endsWith(createHere)) << questions[0].toStdString();
    EXPECT_TRUE(questions[1].contains(newAdministratorPassword));
    EXPECT_TRUE(questions[3].startsWith(QStringLiteral("密码不能为空")));
    EXPECT_TRUE(questions[5].startsWith(QStringLiteral("两次输入的密码不一样")));
    // value_or makes the check fail, not crash, if no password was stored for the administrator.
    EXPECT_TRUE(operators::passwordMatches(
        operators::storedPasswordOf(operators::administratorName).value_or(QString()), QStringLiteral("管理1")));
    EXPECT_EQ(store::Connection::inspectServer(server), store::ServerContent::Ledger);
    // A server ledger leaves no local ledger file behind.
    EXPECT_FALSE(QFile::exists(store::ledgerPath()));
    // The log's first row is the administrator's own password, set before anyone logged in.
    const QList<QVariantList> firstRow = testing_support::sqlRows("select 操作员, 数据表 from 操作日志 where 序号 = 1");
    ASSERT_EQ(firstRow.size(), 1);
    EXPECT_EQ(firstRow[0], (QVariantList{QStringLiteral("系统管理员"), QStringLiteral("人员")}));
}

// Each way a server ledger cannot be used ends in the offer of the local ledger, which the user may take or not.
TEST_F(LedgerStart, WhatStopsTheServerLedgerOffersTheLocalOne) {
    // prepare alters a fresh server location, answers are the yes/no replies in order, passwords
    // are queued entries where nullopt stands for no entry given, and told is a fragment the final
    // offer must contain.
    struct Case {
        const char* name;
        std::function<void(store::ServerLocation&)> prepare;
        std::vector<bool> answers; // the last one: take the local ledger
        std::vector<std::optional<QString>> passwords;
        const char* told; // in the offer
    };
    const Case cases[] = {
        {"creation declined",
         [](store::ServerLocation& l) { testing_support::freshServerSchema(l); },
         {false, true},
         {},
         "数据库是空的"},
        {"no administrator password given",
         [](store::ServerLocation& l) { testing_support::freshServerSchema(l); },
         {true, true},
         {std::nullopt},
         "系统管理员没有设置密码"},
        {"no server on the port", [](store::ServerLocation& l) { l.port = 1; }, {true}, {}, "无法连接到账务服务器"},
        {"the server's password not given",
         [](store::ServerLocation& l) { l.user = QStringLiteral("qandrel_password"); },
         {true},
         {std::nullopt},
         "password"},
    };
    // Each case runs twice, taking and refusing the local ledger, by overwriting the last answer.
    for (const bool takeLocal : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (takeLocal ? ", local taken" : ", local refused"));
            // Resets the connection, the local file and the recorded dialogs, so each case starts
            // from nothing.
            store::DM1.close();
            QFile::remove(store::ledgerPath());
            dialogs->clear();
            store::ServerLocation server = testing_support::testServer();
            c.prepare(server);
            choose(server);
            std::vector<bool> answers = c.answers;
            answers.back() = takeLocal;
            for (const bool answer : answers)
                dialogs->answer({answer});
            for (const auto& password : c.passwords)
                dialogs->nextPassword(password);

            if (takeLocal) {
                app::openChosenLedger();
                EXPECT_TRUE(onTheLocalLedger());
            } else {
                // Refusing the offer makes the start throw DbError and leaves no connection open.
                EXPECT_THROW(app::openChosenLedger(), store::DbError);
                EXPECT_FALSE(store::DM1.ADOConnection1.isOpen());
            }
            // The offer is the last question, whatever path led to it; value() gives an empty
            // string when nothing was asked, so the checks fail instead of crashing.
            const QString offer = asked().value(asked().size() - 1);
            EXPECT_TRUE(offer.contains(useLocal)) << offer.toStdString();
            EXPECT_TRUE(offer.contains(QString::fromUtf8(c.told))) << offer.toStdString();
        }
    }
}

TEST_F(LedgerStart, AServerPasswordIsAskedUntilItIsRightAndNeverStored) {
    const store::ServerLocation owner = testing_support::testServer();
    const QString schema = testing_support::serverSchema();
    // Gives the restricted user full access to the schema's tables and sequences, so its password
    // is the only obstacle left.
    testing_support::runOnServer(
        owner, {QStringLiteral("grant usage on schema %1 to qandrel_password").arg(schema),
                QStringLiteral("grant all on all tables in schema %1 to qandrel_password").arg(schema),
                QStringLiteral("grant all on all sequences in schema %1 to qandrel_password").arg(schema)});
    store::ServerLocation seat = owner;
    seat.user = QStringLiteral("qandrel_password");
    choose(seat);
    // The test fixture's ledger has an administrator without a password.
    dialogs->nextPassword(QStringLiteral("wrong"));
    dialogs->nextPassword(QStringLiteral("qandrel-secret"));
    dialogs->nextPassword(QStringLiteral("管理"));
    dialogs->nextPassword(QStringLiteral("管理"));

    app::openChosenLedger();

    ASSERT_TRUE(store::DM1.ADOConnection1.isServer());
    const QStringList questions = asked();
    // Four questions: the server password prompt, the retry naming the user after the wrong login,
    // and two that come from the administrator password.
    ASSERT_EQ(questions.size(), 4);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("账务服务器要求输入密码。"))) << questions[0].toStdString();
    EXPECT_TRUE(questions[1].contains(QStringLiteral("用户名或密码不对"))) << questions[1].toStdString();
    EXPECT_TRUE(questions[1].contains(QStringLiteral("qandrel_password"))) << questions[1].toStdString();
    // The accepted server password is not saved in the ledger choice.
    EXPECT_TRUE(settings::readLedgerChoice().server.password.isEmpty());
}

} // namespace
