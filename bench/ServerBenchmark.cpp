// The ten-year ledger on a PostgreSQL server: copied there and back, the journal grid's first page with its
// footers, a title-click sort, an export's full read, a cash-book booking and a settlement; then one seat and four
// seats at once doing the same mixed load of operations. Run by hand on a
// release build against a server of your own; it starts none itself. A throwaway one:
//   scripts/test-server.sh start /tmp/qandrel-pg 55432
//   QANDREL_BENCH_SERVER=/tmp/qandrel-pg:55432:qandrel build-bench/bench/server_bench [--benchmark_...]
//   scripts/test-server.sh stop /tmp/qandrel-pg
// QANDREL_BENCH_SERVER is "host:port:user[:database]": host a name, an address or a socket folder; the
// database (postgres when left out) is only where the benchmark creates its own two, qandrel_bench and
// qandrel_bench_copy, which it drops again at the end. The user must be allowed to create databases. A
// password comes from libpq's own password file or PGPASSWORD.
//
// Beside each figure: the server's own time for the same statements in the same run, read through libpq
// directly (every row, every value touched; the faster of a whole result and single-row mode), and our time
// divided by it. Beside the copy to the server: the server loading the same rows by itself with COPY into
// the second database; should our copy fail, the figures after it run on that one. Beside the copy back:
// SQLite loading the same rows, read through libpq, by itself. Beside the seats: the server by itself doing a
// transfer's writes from one and from four connections of PostgreSQL's own client library, in the same rounds, on
// the same two accounts and on accounts of each connection's own, so the seats' gain can be read against what the
// machine gives the server alone, and against what writers of one account's kept totals cost each other. The goals are
// printed at the end.
#include "BenchSupport.h"
#include "LedgerGenerator.h"
#include "funds/CashBook.h"
#include "ledger/Settlement.h"
#include "reports/MovementStatements.h"
#include "store/LedgerCopy.h"
#include "store/Schema.h"
#include "store/TDM1.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <exception>
#include <libpq-fe.h>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

using store::DM1;
using store::Statement;

const QString benchDatabase = QStringLiteral("qandrel_bench");
// Where the server loads the same rows by itself, for the floor under the copy.
const QString referenceDatabase = QStringLiteral("qandrel_bench_copy");
const QString journalTable = QStringLiteral("应收款还款记录");

struct ServerSetting {
    QString host;
    int port = 5432;
    QString user;
    QString maintenanceDatabase = QStringLiteral("postgres");
};

std::optional<ServerSetting> serverFromEnvironment() {
    const QStringList parts = qEnvironmentVariable("QANDREL_BENCH_SERVER").split(u':');
    if (parts.size() < 3 || parts.size() > 4 || parts[0].isEmpty() || parts[2].isEmpty())
        return std::nullopt;
    ServerSetting setting;
    bool numeric = false;
    setting.host = parts[0];
    setting.port = parts[1].toInt(&numeric);
    setting.user = parts[2];
    if (parts.size() == 4 && !parts[3].isEmpty())
        setting.maintenanceDatabase = parts[3];
    if (!numeric)
        return std::nullopt;
    return setting;
}

// A libpq connection of its own, for the server's own time: no driver, no conversion of values.
class Libpq {
public:
    Libpq(const ServerSetting& server, const QString& database) {
        const QByteArray host = server.host.toUtf8(), port = QByteArray::number(server.port),
                         user = server.user.toUtf8(), name = database.toUtf8();
        const char* keys[] = {"host", "port", "user", "dbname", "application_name", nullptr};
        const char* values[] = {host.constData(), port.constData(), user.constData(),
                                name.constData(), "qandrel-bench",  nullptr};
        connection_ = PQconnectdbParams(keys, values, 0);
        if (PQstatus(connection_) != CONNECTION_OK)
            throw std::runtime_error(PQerrorMessage(connection_));
        command("set client_min_messages = warning");
    }
    ~Libpq() { PQfinish(connection_); }
    Libpq(const Libpq&) = delete;
    Libpq& operator=(const Libpq&) = delete;

    enum class Fetch { WholeResult, RowByRow };

    // Runs a statement with `?` placeholders (as the store renders them) and reads every value of every row;
    // returns the rows.
    qint64 read(const QString& sql, const QVariantList& bindings = {}, Fetch fetch = Fetch::WholeResult) {
        const QByteArray text = numberedPlaceholders(sql);
        std::vector<std::optional<QByteArray>> texts;
        for (const QVariant& value : bindings)
            texts.push_back(value.isNull() ? std::nullopt : std::optional(value.toString().toUtf8()));
        std::vector<const char*> values;
        for (const auto& value : texts)
            values.push_back(value ? value->constData() : nullptr);
        qint64 rows = 0;
        qint64 checksum = 0;
        auto touch = [&](const PGresult* result) {
            const int columns = PQnfields(result);
            for (int row = 0; row < PQntuples(result); ++row, ++rows)
                for (int column = 0; column < columns; ++column)
                    checksum += PQgetlength(result, row, column) + *PQgetvalue(result, row, column);
        };
        if (fetch == Fetch::WholeResult) {
            PGresult* result = PQexecParams(connection_, text.constData(), int(values.size()), nullptr, values.data(),
                                            nullptr, nullptr, 0);
            const bool failed = !isSuccess(result);
            if (!failed)
                touch(result);
            PQclear(result);
            if (failed)
                fail(text);
        } else {
            if (!PQsendQueryParams(connection_, text.constData(), int(values.size()), nullptr, values.data(), nullptr,
                                   nullptr, 0) ||
                !PQsetSingleRowMode(connection_))
                fail(text);
            bool failed = false;
            QByteArray message;
            while (PGresult* result = PQgetResult(connection_)) {
                if (isSuccess(result))
                    touch(result);
                else if (!failed) {
                    failed = true;
                    message = PQresultErrorMessage(result);
                }
                PQclear(result);
            }
            if (failed)
                throw std::runtime_error((message + text).toStdString());
        }
        benchmark::DoNotOptimize(checksum);
        return rows;
    }
    qint64 read(const Statement& statement, Fetch fetch = Fetch::WholeResult) {
        return read(statement.textFor(store::Dialect::Postgres), statement.bindings(), fetch);
    }
    // A statement without values, e.g. begin or commit.
    void command(const char* sql) { read(QString::fromUtf8(sql)); }
    // The first value of the first row.
    QString value(const QString& sql) {
        PGresult* result = PQexec(connection_, numberedPlaceholders(sql).constData());
        const bool failed = !isSuccess(result) || PQntuples(result) < 1;
        const QString value = failed ? QString() : QString::fromUtf8(PQgetvalue(result, 0, 0));
        PQclear(result);
        if (failed)
            fail(sql.toUtf8());
        return value;
    }
    // Every row of a statement without values, one at a time.
    void forEachRow(const QString& sql, const std::function<void(const PGresult* result)>& visit) {
        const QByteArray text = sql.toUtf8();
        if (!PQsendQuery(connection_, text.constData()) || !PQsetSingleRowMode(connection_))
            fail(text);
        QByteArray message;
        while (PGresult* result = PQgetResult(connection_)) {
            if (!isSuccess(result) && message.isEmpty())
                message = PQresultErrorMessage(result);
            else if (message.isEmpty() && PQntuples(result) > 0)
                visit(result);
            PQclear(result);
        }
        if (!message.isEmpty())
            throw std::runtime_error((message + text).toStdString());
    }
    // Sends `write`'s text to "copy … from stdin"; `write` calls its argument with each piece of text.
    void copyIn(const QString& sql, const std::function<void(const std::function<void(const QByteArray&)>&)>& write) {
        const QByteArray text = sql.toUtf8();
        PGresult* started = PQexec(connection_, text.constData());
        const bool copying = PQresultStatus(started) == PGRES_COPY_IN;
        PQclear(started);
        if (!copying)
            fail(text);
        write([&](const QByteArray& piece) {
            if (PQputCopyData(connection_, piece.constData(), int(piece.size())) != 1)
                fail(text);
        });
        if (PQputCopyEnd(connection_, nullptr) != 1)
            fail(text);
        bool failed = false;
        while (PGresult* result = PQgetResult(connection_)) {
            failed = failed || !isSuccess(result);
            PQclear(result);
        }
        if (failed)
            fail(text);
    }
    std::vector<QVariantList> rows(const QString& sql) {
        PGresult* result = PQexec(connection_, sql.toUtf8().constData());
        if (!isSuccess(result)) {
            PQclear(result);
            fail(sql.toUtf8());
        }
        std::vector<QVariantList> rows;
        for (int row = 0; row < PQntuples(result); ++row) {
            QVariantList values;
            for (int column = 0; column < PQnfields(result); ++column)
                values << QString::fromUtf8(PQgetvalue(result, row, column));
            rows.push_back(values);
        }
        PQclear(result);
        return rows;
    }

private:
    static bool isSuccess(const PGresult* result) {
        const ExecStatusType status = PQresultStatus(result);
        return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK || status == PGRES_SINGLE_TUPLE;
    }
    [[noreturn]] void fail(const QByteArray& sql) {
        throw std::runtime_error(QByteArray(PQerrorMessage(connection_) + sql).toStdString());
    }
    // libpq numbers its placeholders: ? becomes $1, $2, … outside quoted texts and names.
    static QByteArray numberedPlaceholders(const QString& sql) {
        QString result;
        QChar quote;
        int number = 0;
        for (const QChar c : sql) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u'?') {
                result += u'$' + QString::number(++number);
                continue;
            }
            result += c;
        }
        return result.toUtf8();
    }

    PGconn* connection_ = nullptr;
};

Libpq* server = nullptr;

double milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The server's own time: once to warm its caches alike for both, then the mean of `runs`.
double serverMs(const std::function<void()>& work, int runs = 3) {
    work();
    double total = 0;
    for (int i = 0; i < runs; ++i)
        total += milliseconds(work);
    return total / runs;
}

// The server reading every row of these statements, the faster of the two ways libpq reads.
double serverReadMs(const QList<Statement>& statements) {
    auto readAll = [&](Libpq::Fetch fetch) {
        return serverMs([&] {
            for (const Statement& statement : statements)
                server->read(statement, fetch);
        });
    };
    return std::min(readAll(Libpq::Fetch::WholeResult), readAll(Libpq::Fetch::RowByRow));
}

// One line of the closing summary.
struct Outcome {
    QString name;
    double ours = 0;
    double serverOwn = 0;
    QString goal;
    bool met = false;
};
std::vector<Outcome> outcomes;

enum class Goal { Milliseconds, Ratio };

// Times `work` once per iteration after an untimed `prepare`, beside the server's own time `serverOwnMs`; the goal
// is a time in milliseconds or a ratio to the server's own time.
void measure(benchmark::State& state, const QString& name, double serverOwnMs, Goal kind, double goal,
             const std::function<void()>& prepare, const std::function<void()>& work) {
    double total = 0;
    try {
        for (auto _ : state) {
            prepare();
            const double ms = milliseconds(work);
            state.SetIterationTime(ms / 1000);
            total += ms;
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    const double ours = total / double(state.iterations());
    state.counters["server_ms"] = serverOwnMs;
    state.counters["ratio"] = ours / serverOwnMs;
    const bool met = kind == Goal::Milliseconds ? ours <= goal : ours <= goal * serverOwnMs;
    outcomes.push_back({name, ours, serverOwnMs,
                        kind == Goal::Milliseconds ? QStringLiteral("≤ %1 ms").arg(goal)
                                                   : QStringLiteral("≤ %1× the server's").arg(goal),
                        met});
}

// The journal grid of the account movement report, unfiltered, as the window shows it.
struct JournalGrid {
    JournalGrid() {
        model.setRowTable(journalTable);
        grid.setColumns({{"日期", {}, 80, ui::Footer::fixed("合计行数")},
                         {"银行账户", {}, 80, ui::Footer::rowCount()},
                         {"分店", {}, 80, ui::Footer::none()},
                         {"商家", {}, 200, ui::Footer::fixed("合计金额")},
                         {"金额", "金额(元)", 90, ui::Footer::sum()},
                         {"说明", {}, 200, ui::Footer::none()},
                         {"经手人", {}, 70, ui::Footer::none()},
                         {"类别", {}, 100, ui::Footer::none()}});
        grid.setModel(&model);
        grid.resize(1200, 700);
        grid.show();
    }
    // Paints the grid as the screen would: the visible rows and the footer.
    void show() { benchmark::DoNotOptimize(grid.grab()); }
    void open() {
        model.close();
        reports::openMovements(model, {});
        show();
    }
    store::QueryModel model{DM1.ADOConnection1};
    ui::DataGrid grid;
};

JournalGrid* journal = nullptr;
QString journalRowsOnServer;
QString journalSumOnServer;

Statement journalStatement() {
    return reports::movementStatement({});
}

void firstPageWithFooters(benchmark::State& state) {
    const Statement statement = journalStatement();
    const QString text = statement.textFor(store::Dialect::Postgres);
    const QString unordered = text.left(text.lastIndexOf(QStringLiteral("order by"))).trimmed();
    // The footer figures over the whole result and the rows of the first page.
    const double own = serverMs([&] {
        server->read(QStringLiteral("select count(*), sum(\"金额\") from (%1) as qandrel_rows").arg(unordered),
                     statement.bindings());
        server->read(text + QStringLiteral(" limit %1").arg(store::QueryModel::rowsPerPage), statement.bindings());
    });
    measure(
        state, QStringLiteral("first page with count and sum footers"), own, Goal::Milliseconds, 150,
        [] { journal->model.close(); }, [] { journal->open(); });
    if (journal->grid.footerText(1) != journalRowsOnServer)
        state.SkipWithError("the row count in the footer differs from the server's");
    if (journal->model.sum(QStringLiteral("金额")).units() != journalSumOnServer.toLongLong())
        state.SkipWithError("the amount in the footer differs from the server's");
}

void sortBy(benchmark::State& state, const char* field) {
    const QString name = QString::fromUtf8(field);
    // The grid's statement in the order of the clicked title, every row read.
    const double own = serverReadMs({Statement(QStringLiteral("select * from 应收款还款记录 order by %1").arg(name))});
    measure(
        state, QStringLiteral("title-click sort by ") + name, own, Goal::Ratio, 2, [] { journal->open(); },
        [&] {
            journal->model.sortBy({{name, Qt::AscendingOrder}});
            journal->show();
        });
    if (journal->model.sortKeys().isEmpty() || journal->grid.footerText(1) != journalRowsOnServer)
        state.SkipWithError("the grid is not sorted over every row");
}

// What an export reads: every row of the grid in its order, packed in batches for the writer's thread.
void readForExport(benchmark::State& state) {
    const double own = serverReadMs({journalStatement()});
    qint64 rows = 0;
    measure(
        state, QStringLiteral("export's full read"), own, Goal::Ratio, 2, [] { journal->open(); },
        [&] {
            QList<int> fields;
            for (int i = 0; i < journal->model.columnCount(); ++i)
                fields << i;
            rows = 0;
            journal->model.forEachBatch(fields, [&](store::PackedRows&& batch) { rows += batch.rowCount(); });
        });
    if (QString::number(rows) != journalRowsOnServer)
        state.SkipWithError("the export did not read every row");
}

const QDateTime bookingTime(QDate(2026, 3, 4), QTime(9, 30));

funds::CashBooking booking() {
    return {.type = funds::BookingType::Expenditure,
            .amount = *store::Money::parse(QStringLiteral("25.5")),
            .person = QStringLiteral("张三"),
            .account = QStringLiteral("现金账户"),
            .handler = QStringLiteral("李四"),
            .branch = QStringLiteral("总店"),
            .description = QStringLiteral("水电费"),
            .at = bookingTime};
}

// The statements of a booking, straight through libpq in one transaction.
void serverBooking() {
    const funds::CashBooking b = booking();
    const store::Money amount = funds::storedAmount(b.type, b.amount);
    server->command("begin");
    const qint64 number = server
                              ->value(Statement(QStringLiteral("select max(id) as 最大编号 from 日常支出记录"))
                                          .textFor(store::Dialect::Postgres))
                              .toLongLong() +
                          1;
    server->read(
        Statement(QStringLiteral("insert into 日常支出记录([分店],[ID],[银行账户],[支出金额],[提款人],[经手人],"
                                 "[支出说明],[日期],[时间]) values ('{branch}',{id},'{account}',{amount},"
                                 "'{person}','{handler}','{description}','{date}','{time}')"))
            .text(QStringLiteral("branch"), b.branch)
            .integer(QStringLiteral("id"), number)
            .text(QStringLiteral("account"), b.account)
            .money(QStringLiteral("amount"), amount)
            .text(QStringLiteral("person"), b.person)
            .text(QStringLiteral("handler"), b.handler)
            .text(QStringLiteral("description"), b.description)
            .date(QStringLiteral("date"), b.at.date())
            .text(QStringLiteral("time"), b.at.time().toString(QStringLiteral("HH:mm:ss"))));
    server->read(Statement(QStringLiteral("insert into 应收款还款记录([编号],[分店],[类别],[银行账户],[日期],[金额],"
                                          "[经手人]) values ('{id}','{branch}','日常收支','{account}','{date}',"
                                          "{amount},'{handler}')"))
                     .text(QStringLiteral("id"), QString::number(number))
                     .text(QStringLiteral("branch"), b.branch)
                     .text(QStringLiteral("account"), b.account)
                     .date(QStringLiteral("date"), b.at.date())
                     .money(QStringLiteral("amount"), amount)
                     .text(QStringLiteral("handler"), b.handler));
    server->command("commit");
}

void cashBooking(benchmark::State& state) {
    const double own = serverMs(serverBooking, 10);
    qint64 number = 0;
    measure(
        state, QStringLiteral("cash-book booking"), own, Goal::Milliseconds, 20, [] {},
        [&] { number = funds::bookCashEntry(booking()); });
    const QString stored =
        server->value(QStringLiteral("select count(*) from 日常支出记录 where \"ID\" = %1").arg(number));
    if (stored != QStringLiteral("1"))
        state.SkipWithError("the booking is not in the cash book");
}

// Open receivables, oldest number first, each settled once: by us or by the server directly.
std::vector<ledger::ChosenEntry> openEntries;
std::size_t nextEntry = 0;

ledger::ChosenEntry takeEntry() {
    if (nextEntry >= openEntries.size())
        throw std::runtime_error("no open entry left to settle");
    return openEntries[nextEntry++];
}

ledger::Settlement settlementOf(const ledger::ChosenEntry& entry) {
    return {entry.openAmount, QStringLiteral("现金账户"), QDate(2026, 3, 4), QString(), QStringLiteral("系统管理员")};
}

// The statements of a full settlement, straight through libpq in one transaction.
void serverSettlement() {
    const ledger::SettlementSide& side = ledger::receivables();
    const ledger::ChosenEntry entry = takeEntry();
    const ledger::Settlement settlement = settlementOf(entry);
    server->command("begin");
    server->read(Statement(side.fullStatement).integer(QStringLiteral("number"), entry.number.toLongLong()));
    server->read(Statement(side.journalStatement)
                     .text(QStringLiteral("number"), entry.number)
                     .text(QStringLiteral("branch"), entry.branch)
                     .text(QStringLiteral("account"), settlement.account)
                     .date(QStringLiteral("date"), settlement.date)
                     .text(QStringLiteral("merchant"), entry.merchant)
                     .money(QStringLiteral("amount"), settlement.amount)
                     .text(QStringLiteral("remark"), settlement.remark)
                     .text(QStringLiteral("operator"), settlement.operatorName));
    server->command("commit");
}

void settlement(benchmark::State& state) {
    const double own = serverMs(serverSettlement, 10);
    ledger::ChosenEntry entry;
    measure(
        state, QStringLiteral("settlement"), own, Goal::Milliseconds, 20, [&] { entry = takeEntry(); },
        [&] { ledger::settleEntry(ledger::receivables(), entry, settlementOf(entry)); });
    const QString left =
        server->value(QStringLiteral("select count(*) from 应收款 where 编号 = %1").arg(entry.number.toLongLong()));
    if (left != QStringLiteral("0"))
        state.SkipWithError("the settled entry is still open");
}

// A value in COPY's text format.
void appendCopyValue(QByteArray& out, sqlite3_stmt* row, int column) {
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
        out += "\\N";
        return;
    case SQLITE_INTEGER:
        out += QByteArray::number(qlonglong(sqlite3_column_int64(row, column)));
        return;
    case SQLITE_FLOAT:
        out += QByteArray::number(sqlite3_column_double(row, column), 'g', 17);
        return;
    default:
        break;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    const int size = sqlite3_column_bytes(row, column);
    for (int i = 0; i < size; ++i) {
        switch (text[i]) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += text[i];
        }
    }
}

// The server loading the ledger file's rows by itself: the ledger's tables made by the store, then every row of
// the file (open in DM1) sent with COPY in one transaction, the numbers the server gives continued after the
// copied ones, and every table's row count compared. The floor under our copy to the server; it also carries the
// figures below when our copy fails.
void loadWithCopy(const ServerSetting& setting, const store::ServerLocation& location) {
    {
        store::Connection target;
        target.openServer(location, true);
        target.close();
    }
    Libpq loader(setting, location.database);
    sqlite3* file = DM1.ADOConnection1.handle();
    loader.command("begin");
    for (const QString& table : store::Schema::tableNames()) {
        QStringList quoted;
        for (const QString& column : store::Schema::columnsOf(table))
            quoted << u'"' + column + u'"';
        loader.read(QStringLiteral("delete from \"%1\"").arg(table));
        sqlite3_stmt* row = nullptr;
        const QByteArray select = QStringLiteral("select %1 from \"%2\"").arg(quoted.join(u','), table).toUtf8();
        if (sqlite3_prepare_v2(file, select.constData(), -1, &row, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(file));
        qint64 rows = 0;
        loader.copyIn(QStringLiteral("copy \"%1\" (%2) from stdin").arg(table, quoted.join(u',')),
                      [&](const auto& send) {
                          QByteArray piece;
                          while (sqlite3_step(row) == SQLITE_ROW) {
                              for (int column = 0; column < quoted.size(); ++column) {
                                  if (column > 0)
                                      piece += '\t';
                                  appendCopyValue(piece, row, column);
                              }
                              piece += '\n';
                              ++rows;
                              if (piece.size() > (1 << 20))
                                  send(std::exchange(piece, QByteArray()));
                          }
                          if (!piece.isEmpty())
                              send(piece);
                      });
        sqlite3_finalize(row);
        if (loader.value(QStringLiteral("select count(*) from \"%1\"").arg(table)).toLongLong() != rows)
            throw std::runtime_error("COPY lost rows of " + table.toStdString());
    }
    for (const char* table : {"应收款", "应付款"})
        loader.read(
            QStringLiteral("select setval(pg_get_serial_sequence('\"%1\"', '编号'), coalesce(max(编号), 0) + 1, "
                           "false) from \"%1\"")
                .arg(QString::fromUtf8(table)));
    loader.command("commit");
}

// SQLite loading the server's rows by itself: a new ledger file made by the store, then every row of every table
// read through libpq and inserted with SQLite's own interface in one transaction, every table's row count
// compared. The floor under our copy back to a file.
void loadIntoFile(const QString& path) {
    QFile::remove(path);
    store::Connection target;
    target.open(path);
    sqlite3* file = target.handle();
    auto exec = [&](const QByteArray& sql) {
        if (sqlite3_exec(file, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(file));
    };
    exec("begin immediate");
    for (const QString& table : store::Schema::tableNames()) {
        QStringList quoted;
        for (const QString& column : store::Schema::columnsOf(table))
            quoted << u'"' + column + u'"';
        exec(QStringLiteral("delete from \"%1\"").arg(table).toUtf8());
        sqlite3_stmt* insert = nullptr;
        const QByteArray sql =
            QStringLiteral("insert into \"%1\" (%2) values (%3)")
                .arg(table, quoted.join(u','), QStringList(quoted.size(), QStringLiteral("?")).join(u','))
                .toUtf8();
        if (sqlite3_prepare_v2(file, sql.constData(), -1, &insert, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(file));
        qint64 rows = 0;
        // Values travel as text; the columns' types store numbers as numbers, as the ledger's own rows are.
        server->forEachRow(QStringLiteral("select %1 from \"%2\"").arg(quoted.join(u','), table),
                           [&](const PGresult* result) {
                               for (int column = 0; column < quoted.size(); ++column) {
                                   if (PQgetisnull(result, 0, column))
                                       sqlite3_bind_null(insert, column + 1);
                                   else
                                       sqlite3_bind_text(insert, column + 1, PQgetvalue(result, 0, column),
                                                         PQgetlength(result, 0, column), SQLITE_STATIC);
                               }
                               if (sqlite3_step(insert) != SQLITE_DONE)
                                   throw std::runtime_error(sqlite3_errmsg(file));
                               sqlite3_reset(insert);
                               ++rows;
                           });
        sqlite3_finalize(insert);
        if (rows != server->value(QStringLiteral("select count(*) from \"%1\"").arg(table)).toLongLong())
            throw std::runtime_error("SQLite did not load every row of " + table.toStdString());
    }
    exec("commit");
    target.close();
    QFile::remove(path);
}

void dropDatabase(Libpq& maintenance, const QString& name) {
    maintenance.command(QStringLiteral("drop database if exists %1 with (force)").arg(name).toUtf8().constData());
}

void createDatabase(Libpq& maintenance, const QString& name) {
    // Left behind by a run that was killed: the database is the benchmark's own.
    dropDatabase(maintenance, name);
    maintenance.command(
        QStringLiteral("create database %1 template template0 encoding 'UTF8'").arg(name).toUtf8().constData());
}

// Every table's rows and the journal's total, as the server holds them.
QString serverFigures() {
    QStringList counts;
    for (const QString& table : store::Schema::tableNames())
        counts << QStringLiteral("%1 %2").arg(table,
                                              server->value(QStringLiteral("select count(*) from \"%1\"").arg(table)));
    return counts.join(QStringLiteral(", "));
}

// Every row of every table read by the engine itself: the floor under a copy's reading.
double sqliteReadsEveryTableMs() {
    return milliseconds([] {
        for (const QString& table : store::Schema::tableNames())
            bench::stepThroughEveryRow(QStringLiteral("select * from \"%1\"").arg(table));
    });
}

double serverReadsEveryTableMs() {
    QList<Statement> statements;
    for (const QString& table : store::Schema::tableNames())
        statements << Statement(QStringLiteral("select * from ") + table);
    return serverReadMs(statements);
}

void print(const QString& line) {
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

struct SeatsRun {
    double opsPerSecond = 0;
    double p95Ms = 0;
    int refused = 0;
};

// Seats in processes of their own, each doing the same mixed load of the program's operations on the ledger.
SeatsRun runSeats(const store::ServerLocation& location, int seats, int operationsEach) {
    std::vector<std::unique_ptr<QProcess>> workers;
    QElapsedTimer wall;
    wall.start();
    for (int seat = 0; seat < seats; ++seat) {
        auto worker = std::make_unique<QProcess>();
        worker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        worker->start(QStringLiteral(SEAT_WORKER),
                      {location.host, QString::number(location.port), QStringLiteral("seat%1").arg(seat),
                       QString::number(operationsEach), location.database});
        workers.push_back(std::move(worker));
    }
    std::vector<double> times;
    SeatsRun run;
    for (auto& worker : workers) {
        worker->waitForFinished(-1);
        for (const QByteArray& line : worker->readAllStandardOutput().split('\n')) {
            const qsizetype at = line.lastIndexOf(" @");
            if (at < 0)
                continue;
            times.push_back(line.mid(at + 2).toDouble() / 1000);
            run.refused += line.startsWith("refused") ? 1 : 0;
        }
    }
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    std::sort(times.begin(), times.end());
    run.opsPerSecond = double(times.size()) / seconds;
    run.p95Ms = times.empty() ? 0 : times[std::min(times.size() - 1, times.size() * 95 / 100)];
    if (times.size() != std::size_t(seats * operationsEach))
        print(QStringLiteral("  %1 seat(s): %2 operations reported of %3")
                  .arg(seats)
                  .arg(times.size())
                  .arg(seats * operationsEach));
    return run;
}

// The server by itself: a transfer's two journal rows (the ledger's triggers keeping the accounts' totals) in a
// transaction of their own, from threads with a connection each and nothing of the program in between; between the
// same two accounts on every connection, as the seats' transfers go, or between two of each connection's own.
// Returns transactions per second.
enum class Accounts { Shared, OwnPerConnection };
double serverAlonePerSecond(const ServerSetting& setting, const QString& database, int connections,
                            int transactionsEach, Accounts accounts) {
    std::vector<std::unique_ptr<Libpq>> links;
    for (int link = 0; link < connections; ++link)
        links.push_back(std::make_unique<Libpq>(setting, database));
    static const QString insert = QStringLiteral("insert into 应收款还款记录(类别,银行账户,日期,金额,说明,经手人) "
                                                 "values ('账户间资金转移',?,?,?,'','参照')");
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    std::vector<std::exception_ptr> failures{std::size_t(connections)};
    QElapsedTimer wall;
    wall.start();
    std::vector<std::thread> threads;
    for (int link = 0; link < connections; ++link)
        threads.emplace_back([&, link] {
            Libpq& connection = *links[std::size_t(link)];
            const QString own = accounts == Accounts::Shared ? QString() : QString::number(link);
            const QString to = QStringLiteral("银行") + own;
            const QString from = QStringLiteral("现金") + own;
            try {
                for (int done = 0; done < transactionsEach; ++done) {
                    connection.command("begin");
                    connection.read(insert, {to, today, 100});
                    connection.read(insert, {from, today, -100});
                    connection.command("commit");
                }
            } catch (...) {
                failures[std::size_t(link)] = std::current_exception();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    return connections * transactionsEach / seconds;
}

double medianOf(std::vector<double> values) {
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The middle one of the runs by throughput, and by 95th percentile.
SeatsRun medianOf(const std::vector<SeatsRun>& runs) {
    std::vector<double> throughputs;
    std::vector<double> p95s;
    SeatsRun median;
    for (const SeatsRun& run : runs) {
        throughputs.push_back(run.opsPerSecond);
        p95s.push_back(run.p95Ms);
        median.refused += run.refused;
    }
    median.opsPerSecond = medianOf(throughputs);
    median.p95Ms = medianOf(p95s);
    return median;
}

void measureSeats(const ServerSetting& setting, const store::ServerLocation& location) {
    constexpr int operationsEach = 1000;
    constexpr int transactionsEach = 1000;
    // One and four in turn, a few times: a machine whose speed drifts meanwhile weighs on both alike.
    constexpr int rounds = 5;
    std::vector<SeatsRun> ones;
    std::vector<SeatsRun> fours;
    // The server by itself, per kind of accounts: transactions per second from one connection and from four.
    std::map<Accounts, std::pair<std::vector<double>, std::vector<double>>> alone;
    for (int round = 0; round < rounds; ++round) {
        ones.push_back(runSeats(location, 1, operationsEach));
        for (const Accounts accounts : {Accounts::Shared, Accounts::OwnPerConnection})
            alone[accounts].first.push_back(
                serverAlonePerSecond(setting, location.database, 1, transactionsEach, accounts));
        fours.push_back(runSeats(location, 4, operationsEach));
        for (const Accounts accounts : {Accounts::Shared, Accounts::OwnPerConnection})
            alone[accounts].second.push_back(
                serverAlonePerSecond(setting, location.database, 4, transactionsEach, accounts));
    }
    const SeatsRun one = medianOf(ones);
    const SeatsRun four = medianOf(fours);
    print(QStringLiteral("\nmixed operations (booking, transfer, entry, settlement, reversal, deletion), %1 each, "
                         "median of %2 runs taken in turn:")
              .arg(operationsEach)
              .arg(rounds));
    for (const auto& [name, run] :
         {std::pair{QStringLiteral("1 seat"), one}, std::pair{QStringLiteral("4 seats"), four}})
        print(QStringLiteral("  %1: %2 operations/s, 95th percentile %3 ms, %4 refused (changed or gone meanwhile)")
                  .arg(name, -8)
                  .arg(run.opsPerSecond, 0, 'f', 0)
                  .arg(run.p95Ms, 0, 'f', 1)
                  .arg(run.refused));
    print(QStringLiteral("  the server by itself in the same rounds, a transfer's two journal rows per transaction, "
                         "%1 each through libpq:")
              .arg(transactionsEach));
    for (const auto& [accounts, name] :
         {std::pair{Accounts::Shared, QStringLiteral("the same two accounts")},
          std::pair{Accounts::OwnPerConnection, QStringLiteral("each connection its own two")}}) {
        const double aloneOne = medianOf(alone[accounts].first);
        const double aloneFour = medianOf(alone[accounts].second);
        print(QStringLiteral("    %1: 1 connection %2/s, 4 connections %3/s: %4x")
                  .arg(name, -28)
                  .arg(aloneOne, 0, 'f', 0)
                  .arg(aloneFour, 0, 'f', 0)
                  .arg(aloneFour / aloneOne, 0, 'f', 2));
    }
    const double gain = four.opsPerSecond / one.opsPerSecond;
    print(
        QStringLiteral("  4 seats / 1 seat throughput: %1x (goal >= 1.5x: %2); 4 seats' p95 %3 ms (goal <= 50 ms: %4)")
            .arg(gain, 0, 'f', 2)
            .arg(gain >= 1.5 ? QStringLiteral("met") : QStringLiteral("MISSED"))
            .arg(four.p95Ms, 0, 'f', 1)
            .arg(four.p95Ms <= 50 ? QStringLiteral("met") : QStringLiteral("MISSED")));
}

int runAgainst(const ServerSetting& setting, int argc, char** argv) {
    Libpq maintenance(setting, setting.maintenanceDatabase);
    print(QStringLiteral("server: %1, fsync=%2, synchronous_commit=%3, shared_buffers=%4")
              .arg(maintenance.value(QStringLiteral("select version()")).section(u',', 0, 0),
                   maintenance.value(QStringLiteral("show fsync")),
                   maintenance.value(QStringLiteral("show synchronous_commit")),
                   maintenance.value(QStringLiteral("show shared_buffers"))));
    if (maintenance.value(QStringLiteral("show fsync")) == QStringLiteral("off"))
        print(QStringLiteral("note: this server does not flush its commits to disk (fsync=off); a booking on a "
                             "real server also waits for its disk."));
    createDatabase(maintenance, benchDatabase);
    createDatabase(maintenance, referenceDatabase);
    // A copy's time is reported; it must succeed with its checks.
    const QString copyGoal = QStringLiteral("succeeds, timed");

    store::ServerLocation location{setting.host, setting.port, benchDatabase, setting.user, {}, "qandrel-bench"};
    store::ServerLocation reference = location;
    reference.database = referenceDatabase;
    const double sqliteReadMs = sqliteReadsEveryTableMs();
    const double copyLoadMs = milliseconds([&] { loadWithCopy(setting, reference); });
    double toServerMs = 0;
    QString copyFailure;
    try {
        toServerMs = milliseconds([&] { store::copyLedgerToEmptyServer(DM1.ADOConnection1, location); });
    } catch (const store::DbError& error) {
        copyFailure = error.message();
    }
    DM1.close();
    if (copyFailure.isEmpty()) {
        dropDatabase(maintenance, referenceDatabase);
        print(QStringLiteral("copy to the server, with its checks: %1 s (the server's own COPY of the same rows %2 s; "
                             "SQLite reads every table in %3 s)")
                  .arg(toServerMs / 1000, 0, 'f', 1)
                  .arg(copyLoadMs / 1000, 0, 'f', 1)
                  .arg(sqliteReadMs / 1000, 0, 'f', 1));
        outcomes.push_back({QStringLiteral("copy to the server"), toServerMs, copyLoadMs, copyGoal, true});
    } else {
        print(QStringLiteral("COPY TO THE SERVER FAILED: %1\n  the figures below run on the rows the server loaded "
                             "with COPY (%2 s)")
                  .arg(copyFailure)
                  .arg(copyLoadMs / 1000, 0, 'f', 1));
        outcomes.push_back({QStringLiteral("copy to the server"), 0, copyLoadMs, copyGoal, false});
        dropDatabase(maintenance, benchDatabase);
        location = reference;
    }

    Libpq ownConnection(setting, location.database);
    server = &ownConnection;
    print(QStringLiteral("  rows on the server: ") + serverFigures());
    // What autovacuum does within a minute of such a load: statistics for the planner, the visibility map for
    // index-only scans. Done now so every figure below sees the ledger as it settles.
    const double vacuumMs = milliseconds([] { server->command("vacuum analyze"); });
    print(QStringLiteral("vacuum analyze after the copy: %1 s").arg(vacuumMs / 1000, 0, 'f', 1));

    DM1.ADOConnection1.openServer(location);
    const QString copyPath = bench::ledgerFolder() + "/server-copy.mdb";
    QFile::remove(copyPath);
    double toFileMs = 0;
    {
        store::Connection file;
        file.open(copyPath);
        toFileMs = milliseconds([&] { store::copyLedger(DM1.ADOConnection1, file); });
        file.close();
    }
    const double fileLoadMs = milliseconds([&] { loadIntoFile(bench::ledgerFolder() + "/server-load.mdb"); });
    print(QStringLiteral("copy back to a new ledger file, with its checks: %1 s (SQLite's own load of the same rows "
                         "read through libpq %2 s; the server reads every table in %3 s), file %4 MB")
              .arg(toFileMs / 1000, 0, 'f', 1)
              .arg(fileLoadMs / 1000, 0, 'f', 1)
              .arg(serverReadsEveryTableMs() / 1000, 0, 'f', 1)
              .arg(double(QFileInfo(copyPath).size()) / (1024 * 1024), 0, 'f', 0));
    outcomes.push_back({QStringLiteral("copy back to a new file"), toFileMs, fileLoadMs, copyGoal, true});
    QFile::remove(copyPath);

    journalRowsOnServer = server->value(QStringLiteral("select count(*) from 应收款还款记录"));
    journalSumOnServer = server->value(QStringLiteral("select sum(\"金额\") from 应收款还款记录"));
    for (const QVariantList& row :
         server->rows(QStringLiteral("select 编号, 分店, 商家, 金额, 说明 from 应收款 order by 编号 limit 200")))
        openEntries.push_back({row[0].toString(), row[1].toString(), row[2].toString(),
                               store::Money::fromUnits(row[3].toLongLong()), row[4].toString()});

    {
        JournalGrid grid;
        journal = &grid;
        bench::timed(benchmark::RegisterBenchmark("server_first_page_with_footers", firstPageWithFooters), 5);
        bench::timed(benchmark::RegisterBenchmark("server_sort_by_amount", sortBy, "金额"), 3);
        bench::timed(benchmark::RegisterBenchmark("server_sort_by_date", sortBy, "日期"), 3);
        bench::timed(benchmark::RegisterBenchmark("server_sort_by_merchant", sortBy, "商家"), 3);
        bench::timed(benchmark::RegisterBenchmark("server_read_for_export", readForExport), 2);
        bench::timed(benchmark::RegisterBenchmark("server_cash_booking", cashBooking), 20);
        bench::timed(benchmark::RegisterBenchmark("server_settlement", settlement), 20);
        bench::runRegistered(argc, argv);
        journal = nullptr;
    }
    DM1.close();
    server = nullptr;
    measureSeats(setting, location);

    print(QStringLiteral("\n%1 %2 %3 %4  goal")
              .arg(QStringLiteral("on the server"), -40)
              .arg(QStringLiteral("ours ms"), 10)
              .arg(QStringLiteral("server ms"), 10)
              .arg(QStringLiteral("ratio"), 7));
    for (const Outcome& outcome : outcomes)
        print(QStringLiteral("%1 %2 %3 %4  %5 %6")
                  .arg(outcome.name, -40)
                  .arg(outcome.ours, 10, 'f', 1)
                  .arg(outcome.serverOwn, 10, 'f', 1)
                  .arg(outcome.ours / outcome.serverOwn, 7, 'f', 2)
                  .arg(outcome.goal, outcome.met ? QStringLiteral("met") : QStringLiteral("MISSED")));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessSet();
    QApplication application(argc, argv);
    const std::optional<ServerSetting> setting = serverFromEnvironment();
    if (!setting) {
        std::fprintf(stderr,
                     "Set QANDREL_BENCH_SERVER=host:port:user[:database], for a throwaway server:\n"
                     "  scripts/test-server.sh start /tmp/qandrel-pg 55432\n"
                     "  QANDREL_BENCH_SERVER=/tmp/qandrel-pg:55432:qandrel %s\n",
                     argv[0]);
        return 2;
    }
    ui::installDialogs(std::make_unique<bench::ConfirmingDialogs>());
    bench::openSyntheticLedger(bench::ledgerFolder() + "/zhangwu.mdb");
    int status = 1;
    try {
        status = runAgainst(*setting, argc, argv);
    } catch (const store::DbError& error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    DM1.close();
    try {
        Libpq maintenance(*setting, setting->maintenanceDatabase);
        dropDatabase(maintenance, benchDatabase);
        dropDatabase(maintenance, referenceDatabase);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the benchmark's databases stay on the server: %s\n", error.what());
    }
    return status;
}
