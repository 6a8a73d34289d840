/*
 * Sets up and tears down each ledger test: a temporary folder as program and data folder, scripted
 * dialogs, a fixed clock, and a ledger opened in DM1 from a file or, when the environment asks for
 * a server, in a per-process PostgreSQL schema made empty around each test. Test SQL in SQLite's
 * syntax passes through forEngine, which turns SQLite refusal triggers into PL/pgSQL and hands the
 * rest to JetSql::toPostgres, before sqlRows runs it on DM1's connection. TearDown checks kept
 * totals and the log chain while the ledger is open, then closes it and restores what SetUp
 * replaced.
 */
#include "TestSupport.h"

#include "store/JetSql.h"
#include "store/OperationLog.h"
#include "store/ProgramFolder.h"
#include "store/Schema.h"
#include "store/TDM1.h"
#include "ui/MenuRegistry.h"
#include "ui/Startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QWidget>

namespace testing_support {

bool onServer() {
    // Only the exact value "server" selects the server ledger; an unset variable or any other
    // value means a ledger file.
    return qEnvironmentVariable("QANDREL_LEDGER_KIND") == QLatin1String("server");
}

// The throwaway server of the test command: QANDREL_TEST_SERVER="socket folder:port:user".
store::ServerLocation testServer() {
    // The value must split on colons into exactly three parts, so a host part that holds a colon
    // is refused too; a port part that is not a number becomes 0 through toInt.
    const QStringList parts = qEnvironmentVariable("QANDREL_TEST_SERVER").split(u':');
    if (parts.size() != 3)
        throw store::DbError(QStringLiteral("QANDREL_TEST_SERVER is not set: start the tests with scripts/test.sh"));
    store::ServerLocation location;
    location.host = parts[0];
    location.port = parts[1].toInt();
    location.user = parts[2];
    location.database = QStringLiteral("postgres");
    // The seat name carries the process id, so each test process has a seat name of its own.
    location.seatName = QStringLiteral("test-%1").arg(QCoreApplication::applicationPid());
    return location;
}

// Every test process keeps its ledger in a schema of its own, made afresh for each test, so tests that run at
// the same time never meet.
void freshServerSchema(const store::ServerLocation& location) {
    // Dropping with cascade before creating clears anything already in the schema, tables and
    // functions alike, so the create never meets an existing schema.
    runOnServer(location, {QStringLiteral("drop schema if exists %1 cascade").arg(serverSchema()),
                           QStringLiteral("create schema %1").arg(serverSchema())});
}

QString serverSchema() {
    // Derived from the process id, so it stays the same throughout the process: pid 4242 gives
    // qandrel_test_4242.
    return QStringLiteral("qandrel_test_%1").arg(QCoreApplication::applicationPid());
}

void runOnServer(const store::ServerLocation& location, const QStringList& statements) {
    // PGOPTIONS is set in the process environment before connecting, so this connection and any
    // later one the ledger opens resolve unqualified names in the test schema.
    qputenv("PGOPTIONS", QStringLiteral("-c search_path=%1").arg(serverSchema()).toUtf8());
    // A named connection keeps these statements apart from the ledger's own; the inner block ends
    // every QSqlDatabase copy before removeDatabase, which Qt requires.
    const QString name = QStringLiteral("test-schema");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setUserName(location.user);
        db.setDatabaseName(location.database);
        // ASSERT_TRUE in a void function returns from it at once, so no statement runs without a
        // connection.
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        // Keeps server notices, such as the one "drop schema if exists" gives for an absent
        // schema, out of the test output.
        query.exec(QStringLiteral("set client_min_messages = warning"));
        // A failing statement marks the test failed, but the statements after it still run.
        for (const QString& statement : statements)
            EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The raw dialogs pointer is taken before ownership moves into ui, and installDialogs hands back
// the previous dialogs to be restored in TearDown. On a server the schema is emptied before
// openServer, so every test starts with no ledger in it.
void ProgramFolderTest::SetUp() {
    ASSERT_TRUE(folder.isValid());
    store::setProgramFolder(folder.path());
    store::setDataFolder(folder.path());
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs = scripted.get();
    previousDialogs_ = ui::installDialogs(std::move(scripted));
    ui::setClock([] { return QDateTime(QDate(2026, 3, 4), QTime(9, 30, 0)); });
    if (onServer()) {
        const store::ServerLocation server = testServer();
        freshServerSchema(server);
        store::DM1.ADOConnection1.openServer(server, true);
    } else {
        store::DM1.ADOConnection1.open(path(QStringLiteral("mdb/zhangwu.mdb")));
    }
}

void ProgramFolderTest::TearDown() {
    if (!dialogs)
        return; // skipped before it was set up
    // Whatever the test wrote, the totals the ledger keeps still add up to its journal.
    if (store::DM1.ADOConnection1.isOpen()) {
        // Both checks query the ledger, so they must come before DM1.close below.
        EXPECT_EQ(keptTotalsDifference(), "");
        // Every write the test made through the program was logged and chained.
        if (!logTampered) {
            EXPECT_EQ(store::checkChain(store::DM1.ADOConnection1).problem, QString());
        }
    }
    // Closed before the schema is dropped, so no ledger connection is left using it.
    store::DM1.close();
    // The test server keeps nothing of a test.
    if (onServer())
        runOnServer(testServer(), {QStringLiteral("drop schema if exists %1 cascade").arg(serverSchema())});
    ui::setClock({});
    ui::unregisterMenuItems();
    // Checked before installDialogs below, which discards the scripted dialogs that dialogs points
    // at.
    EXPECT_TRUE(dialogs->exhausted()) << "scripted answers left unused";
    expectEveryErrorAccountedFor();
    // The scripted dialogs returned here are not kept and so are destroyed; dialogs must not be
    // used after this line.
    ui::installDialogs(std::move(previousDialogs_));
}

void ProgramFolderTest::expectEveryErrorAccountedFor() const {
    EXPECT_TRUE(dialogs->unexpectedErrors().isEmpty())
        << "error messages the test did not expect: " << dialogs->unexpectedErrors().join(u'|').toStdString();
}

QString ProgramFolderTest::path(const QString& relative) const {
    return folder.filePath(relative);
}

QStringList ProgramFolderTest::column(const QString& sql) const {
    QStringList values;
    for (const QVariantList& row : sqlRows(sql))
        values << (row.isEmpty() ? QString() : row.first().toString());
    return values;
}

namespace {

// Tests make a write fail the way SQLite says it ("create trigger … begin select raise(abort, '…'); end"); on a
// server the same refusal is a trigger function. Returns the statements the engine runs instead of `sql`.
QStringList forEngine(const QString& sql) {
    if (!onServer())
        return {sql};
    // Captures 1 trigger name, 2 event, 3 table, 4 optional when-condition, 5 abort message:
    // "create trigger t before delete on x begin select raise(abort, 'no'); end" gives t, delete,
    // x, no condition, no.
    static const QRegularExpression refusal(
        QStringLiteral(R"(^\s*create\s+(?:temp\s+)?trigger\s+(\S+)\s+before\s+(insert|update|delete)\s+on\s+(\S+)\s+)"
                       R"((?:when\s+(.*?)\s+)?begin\s+select\s+raise\s*\(\s*abort\s*,\s*'([^']*)'\s*\)\s*;\s*end\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression dropTrigger(QStringLiteral(R"(^\s*drop\s+trigger\s+(?:temp\.)?(\S+)\s*$)"),
                                                QRegularExpression::CaseInsensitiveOption);
    // Remembers each created trigger's table, because PostgreSQL needs "on table" to drop a
    // trigger while SQLite's drop names only the trigger; it lives for the whole process.
    static QHash<QString, QString> triggerTables;
    if (const auto made = refusal.match(sql); made.hasMatch()) {
        const QString name = made.captured(1);
        // With no when-clause the function raises on every row.
        const QString condition = made.captured(4).isEmpty() ? QStringLiteral("1 = 1") : made.captured(4);
        triggerTables[name] = made.captured(3);
        // Only the function goes through toPostgres, since its condition is in SQLite's syntax; a
        // before-row trigger returning null would skip the row, so delete returns old and the
        // others new. The example above becomes function test_t raising 'no' when 1 = 1, then
        // "create trigger t before delete on x for each row execute function test_t()".
        return {store::JetSql::toPostgres(
                    QStringLiteral("create or replace function test_%1() returns trigger language plpgsql as $body$ "
                                   "begin if (%2) then raise exception '%3'; end if; "
                                   "if TG_OP = 'DELETE' then return old; end if; return new; end $body$")
                        .arg(name, condition, made.captured(5))),
                QStringLiteral("create trigger %1 before %2 on %3 for each row execute function test_%1()")
                    .arg(name, made.captured(2), made.captured(3))};
    }
    if (const auto dropped = dropTrigger.match(sql); dropped.hasMatch())
        return {
            // The table recorded when the trigger was made supplies the on-clause PostgreSQL
            // needs.
            QStringLiteral("drop trigger %1 on %2").arg(dropped.captured(1), triggerTables.value(dropped.captured(1)))};
    // Every other statement is translated one to one.
    return {store::JetSql::toPostgres(sql)};
}

} // namespace

// Every statement from forEngine runs with the same bindings and their result rows are appended in
// order; a statement without result rows adds none.
QList<QVariantList> sqlRows(const QString& sql, const QVariantList& bindings) {
    QList<QVariantList> rows;
    try {
        for (const QString& statement : forEngine(sql)) {
            const auto cursor = store::DM1.ADOConnection1.prepare(statement);
            cursor->run(bindings);
            while (cursor->next()) {
                QVariantList row;
                for (int i = 0; i < cursor->columnCount(); ++i)
                    row << cursor->value(i, false);
                rows << row;
            }
        }
    } catch (const store::DbError& error) {
        // A DbError becomes a non-fatal failure naming the test's own SQL, not its translation,
        // and the rows read before it are still returned.
        ADD_FAILURE() << error.message().toStdString() << " in " << sql.toStdString();
    }
    return rows;
}

void execute(const QString& sql, const QVariantList& bindings) {
    // The rows are discarded; any failure is reported by sqlRows.
    sqlRows(sql, bindings);
}

std::string keptTotalsDifference() {
    std::string difference;
    // Each disagreeing row becomes one line of its cells joined by '|', so a row ("A", 5) gives
    // "A|5\n"; no rows leave the empty string the tests compare with.
    for (const QVariantList& row : sqlRows(store::Schema::keptTotalsDisagreement())) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells << cell.toString();
        difference += cells.join(u'|').toStdString() + "\n";
    }
    return difference;
}

void ProgramFolderTest::writeSettingsBytes(const QByteArray& bytes) const {
    QFile file(path(QStringLiteral("myini.ini")));
    // WriteOnly truncates an existing file, so afterwards it holds exactly these bytes; the file
    // closes when it leaves scope.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

ProgramFont::ProgramFont()
    : previous_(QApplication::font()) {
    ui::installProgramFont();
}

ProgramFont::~ProgramFont() {
    // Puts back the font saved at construction when the object leaves scope.
    QApplication::setFont(previous_);
}

QList<InkBand> inkBands(QWidget& widget) {
    const QImage picture = widget.grab().toImage();
    // The top-left pixel is taken as the background, so a widget with ink in that corner would be
    // read wrongly.
    const QColor background = picture.pixelColor(0, 0);
    auto isInk = [&](int x, int y) {
        // A pixel is ink when its red, green and blue differences from the background add up to
        // more than 96: on white, (200,200,200) differs by 165 and counts, (230,230,230) by 75 and
        // does not.
        const QColor c = picture.pixelColor(x, y);
        return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                   std::abs(c.blue() - background.blue()) >
               96;
    };
    QList<InkBand> bands;
    bool inBand = false;
    for (int y = 0; y < picture.height(); ++y) {
        bool ink = false;
        // Stops at the first ink pixel of the row, since one is enough to mark it.
        for (int x = 0; x < picture.width() && !ink; ++x)
            ink = isInk(x, y);
        // A band opens at the first inked row after a blank one and its bottom follows each
        // further inked row, so inked rows 3 to 7 give {3, 7}.
        if (ink && !inBand)
            bands << InkBand{y, y};
        if (ink)
            bands.last().bottom = y;
        inBand = ink;
    }
    return bands;
}

int narrowestGap(const QList<InkBand>& bands) {
    int narrowest = -1;
    for (qsizetype i = 1; i < bands.size(); ++i) {
        // Counts the rows strictly between two bands: bottom 9 and top 13 leave rows 10 to 12, a
        // gap of 3.
        const int gap = bands[i].top - bands[i - 1].bottom - 1;
        narrowest = narrowest < 0 ? gap : std::min(narrowest, gap);
    }
    // Stays -1 when the loop never runs, that is with fewer than two bands.
    return narrowest;
}

} // namespace testing_support
