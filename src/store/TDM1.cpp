#include "store/TDM1.h"

#include "store/Engines.h"
#include "store/ErrorText.h"
#include "store/Schema.h"
#include "store/SortKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>
#include <sqlite3.h>

namespace store {

TDM1 DM1;

namespace {
const QString creatorName = QStringLiteral("ADOConnection1-new");

// A seat reads the others' news at most this often; it tells its own at most every newsIntervalMs, less, so that
// news owed at the end of a burst of commits arrives while the first news of it is still being gathered.
constexpr int gatherNewsMs = 150;
constexpr int newsIntervalMs = 50;

// Builds a new ledger in a temporary file beside `path` and renames it into place when complete, so a start
// that is killed or runs out of disk leaves no half-made ledger behind to block the next start.
void createLedger(const QString& path) {
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), creatorName);
        db.setDatabaseName(building);
        try {
            if (!db.open())
                throw databaseError(db.lastError());
            QSqlQuery(db).exec(QStringLiteral("pragma synchronous=EXTRA"));
            Schema::create(db);
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(creatorName);
            QFile::remove(building);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(creatorName);
    QFile::remove(path); // an empty leftover only; a real ledger never reaches here
    if (!QFile::rename(building, path)) {
        QFile::remove(building);
        throw DbError(QStringLiteral("无法创建账务数据库文件 %1").arg(QDir::toNativeSeparators(path)));
    }
}
} // namespace

DbError ledgerError(const QString& path, const QString& cause) {
    return DbError(QStringLiteral("账务数据库文件：%1\n原因：%2").arg(QDir::toNativeSeparators(path), cause));
}

namespace {

const QString notALedger = QStringLiteral("该文件不是本程序的账务数据库。请确认它没有被其他文件替换；如有备份，可把"
                                          "备份文件（backup 文件夹中的 .bak 文件）复制为该文件。");

// The cause of a failure while the ledger is opened, for the start-up message.
QString openingCause(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    switch (causeOf(ok ? code : -1, error.text())) {
    case FailureCause::Damaged:
        return QStringLiteral("文件已损坏（%1）。请用最近的备份替换它。").arg(error.text());
    case FailureCause::ReadOnly:
    case FailureCause::CannotOpen:
        // The file opened; what cannot be written is the file itself or the journal beside it.
        return QStringLiteral("文件或它所在的文件夹是只读的，无法保存数据（%1）。请取消只读属性，或把文件复制到"
                              "可以写入的文件夹后再使用。")
            .arg(error.text());
    default:
        return explainedText(ok ? code : -1, error.text());
    }
}

} // namespace

void Connection::open(const QString& path) {
    close();
    const QFileInfo file(path);
    // An empty file holds nothing: a first start that was killed, or ran out of disk, before writing anything.
    if (!file.exists() || file.size() == 0) {
        if (!QDir().mkpath(file.absolutePath()))
            throw ledgerError(path, QStringLiteral("无法创建文件夹“%1”，没有写入权限。")
                                        .arg(QDir::toNativeSeparators(file.absolutePath())));
        try {
            createLedger(path);
        } catch (const DbError& error) {
            throw ledgerError(path,
                              QStringLiteral("无法创建新的账务数据库，请检查文件夹是否允许写入、磁盘是否已满。\n%1")
                                  .arg(error.message()));
        }
    }
    openFile(path);
    emit opened();
}

void Connection::openFile(const QString& path) {
    // Told apart before SQLite sees the file: one that cannot be read, and one that is no database at all.
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ledgerError(path, QStringLiteral("没有读取该文件的权限（%1）。").arg(file.errorString()));
        if (file.read(16) != QByteArray("SQLite format 3\0", 16))
            throw ledgerError(path, notALedger);
    }
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName());
    db_.setDatabaseName(path);
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    dialect_ = Dialect::Sqlite;
    path_ = path;
    server_ = {};
    try {
        if (!db_.open())
            throw ledgerError(path, openingCause(db_.lastError()));
        const auto run = [&](const QString& sql) {
            QSqlQuery query(db_);
            if (!query.exec(sql))
                throw ledgerError(path, openingCause(query.lastError()));
            return query.next() ? query.value(0) : QVariant();
        };
        // Read before anything is written: a newer program's ledger is not touched at all.
        run(QStringLiteral("select count(*) from sqlite_master"));
        if (!Schema::isLedger(db_))
            throw ledgerError(path, notALedger);
        const int version = run(QStringLiteral("pragma user_version")).toInt();
        if (version > Schema::userVersion)
            throw ledgerError(path,
                              QStringLiteral("该账务数据库由更新版本的本程序建立（数据版本 %1，本程序只能打开版本 %2 "
                                             "及以前的），为免损坏数据，不能打开。请使用新版本的程序。")
                                  .arg(version)
                                  .arg(Schema::userVersion));
        run(QStringLiteral("pragma journal_mode=DELETE"));
        run(QStringLiteral("pragma synchronous=EXTRA"));
        // Deleted rows (an old plain-text password, a deleted booking) leave no trace in the file.
        run(QStringLiteral("pragma secure_delete=ON"));
        // A ledger that cannot be written is found now, not at the first save: one page is changed in a
        // transaction that is then rolled back, which needs both the file and its journal beside it.
        run(QStringLiteral("begin immediate"));
        try {
            run(QStringLiteral("pragma user_version = %1").arg(version));
        } catch (...) {
            QSqlQuery(db_).exec(QStringLiteral("rollback"));
            throw;
        }
        run(QStringLiteral("rollback"));
        // Indexes added since the ledger was made, in one transaction.
        Schema::upgrade(db_);
        SortKeys::keepToRule(*this);
    } catch (...) {
        // The grids never saw this handle: they keep what they will run again once a ledger opens.
        release();
        throw;
    }
}

QString ServerLocation::describe() const {
    return QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(database);
}

namespace {

const QString serverNotALedger = QStringLiteral("这个数据库里已经有别的数据，它不是本程序的账务数据库。为免损坏其中的"
                                                "数据，本程序不会使用它。请在设置中选择另一个（空的）数据库。");

DbError serverError(const ServerLocation& location, const QString& cause) {
    return DbError(
        QStringLiteral("账务服务器：%1（用户 %2）\n原因：%3").arg(location.describe(), location.user, cause));
}

QString newerCause(int version) {
    return QStringLiteral("该账务数据库由更新版本的本程序建立（数据版本 %1，本程序只能打开版本 %2 及以前的），"
                          "为免损坏数据，不能打开。请使用新版本的程序。")
        .arg(version)
        .arg(Schema::userVersion);
}

// The cause of a failed connection in a user's words, with the server's own text.
QString connectionCause(const QSqlError& error) {
    const QString text = error.text().trimmed();
    if (text.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("authentication"), Qt::CaseInsensitive))
        return QStringLiteral("服务器拒绝了登录：用户名或密码不对。\n服务器的原话：%1").arg(text);
    if (text.contains(QLatin1String("does not exist"), Qt::CaseInsensitive))
        return QStringLiteral("服务器上没有这个数据库或用户。\n服务器的原话：%1").arg(text);
    return QStringLiteral("无法连接到账务服务器，请检查服务器地址、端口和网络，以及服务器是否已经启动。\n"
                          "服务器的原话：%1")
        .arg(text);
}

// The key of the lock every seat of a server ledger holds: the object number of the ledger's mark table.
const char* const ledgerMarkObject = "'qandrel_ledger'::regclass::oid";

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

// Libpq's connection options: values quoted, as they may hold blanks or Chinese.
QString connectOptions(const ServerLocation& location) {
    auto quotedValue = [](QString value) {
        return u'\'' + value.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'")) + u'\'';
    };
    return QStringLiteral("connect_timeout=%1;application_name=%2")
        .arg(Connection::serverTimeoutSeconds)
        .arg(quotedValue(seatShownAs(location.seatName, {})));
}

QSqlDatabase addServerDatabase(const ServerLocation& location, const QString& name) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(location.host);
    db.setPort(location.port);
    db.setDatabaseName(location.database);
    db.setUserName(location.user);
    if (!location.password.isEmpty())
        db.setPassword(location.password);
    db.setConnectOptions(connectOptions(location));
    return db;
}

// Reads what the database holds without writing anything.
ServerContent contentOf(QSqlDatabase& db, int& version) {
    QSqlQuery query(db);
    if (!query.exec(
            QStringLiteral("select to_regclass('%1') is not null").arg(QLatin1String(Schema::serverMarkTable))) ||
        !query.next())
        throw databaseError(query.lastError(), Dialect::Postgres);
    if (query.value(0).toBool()) {
        if (!query.exec(QStringLiteral("select application_id, schema_version from %1")
                            .arg(QLatin1String(Schema::serverMarkTable))) ||
            !query.next())
            return ServerContent::NotALedger;
        if (query.value(0).toLongLong() != Schema::applicationId)
            return ServerContent::NotALedger;
        version = query.value(1).toInt();
        return version > Schema::userVersion ? ServerContent::Newer : ServerContent::Ledger;
    }
    if (!query.exec(QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                   "where n.nspname = current_schema() and c.relkind in ('r','v','m','p','f')")) ||
        !query.next())
        throw databaseError(query.lastError(), Dialect::Postgres);
    return query.value(0).toLongLong() == 0 ? ServerContent::Empty : ServerContent::NotALedger;
}

} // namespace

ServerContent Connection::inspectServer(const ServerLocation& location, int* version) {
    const QString name = QStringLiteral("ADOConnection1-test");
    ServerContent content = ServerContent::Empty;
    {
        QSqlDatabase db = addServerDatabase(location, name);
        const bool opened = db.open();
        const QSqlError failure = db.lastError();
        int found = 0;
        try {
            if (!opened)
                throw serverError(location, connectionCause(failure));
            content = contentOf(db, found);
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        if (version)
            *version = found;
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return content;
}

Connection::Connection() {
    // Commits elsewhere are read at most this often, and only between this seat's own transactions.
    changedElsewhereSoon_.setSingleShot(true);
    changedElsewhereSoon_.setInterval(gatherNewsMs);
    connect(&changedElsewhereSoon_, &QTimer::timeout, this, [this] {
        if (depth_ > 0)
            changedElsewhereSoon_.start();
        else
            emit changedElsewhere();
    });
    newsOwed_.setSingleShot(true);
    connect(&newsOwed_, &QTimer::timeout, this, [this] {
        if (depth_ > 0)
            newsOwed_.start(newsIntervalMs);
        else
            tellOtherSeats();
    });
    serverLink_.db = &db_;
    // News read with the answers of this seat's own statements, which the driver does not see.
    serverLink_.heard = [this](const QString& channel) {
        if (channel == changeChannel_)
            heardOtherSeat();
    };
}

void Connection::openServer(const ServerLocation& location, bool createWhenEmpty) {
    close();
    connectServer(location, createWhenEmpty);
    emit opened();
}

void Connection::connectServer(const ServerLocation& location, bool createWhenEmpty) {
    db_ = addServerDatabase(location, connectionName());
    dialect_ = Dialect::Postgres;
    server_ = location;
    path_.clear();
    try {
        if (!db_.open())
            throw serverError(location, connectionCause(db_.lastError()));
        // The server's notices (an index that already exists, say) are not for the user's terminal.
        execute(QStringLiteral("set client_min_messages = warning"));
        int version = 0;
        switch (contentOf(db_, version)) {
        case ServerContent::NotALedger:
            throw serverError(location, serverNotALedger);
        case ServerContent::Newer:
            throw serverError(location, newerCause(version));
        case ServerContent::Empty:
            if (!createWhenEmpty)
                throw EmptyServerDatabase(
                    QStringLiteral("账务服务器 %1 上的数据库是空的，还没有账本。").arg(location.describe()));
            version = 0;
            break;
        case ServerContent::Ledger:
            break;
        }
        if (version < Schema::userVersion) {
            transaction([&] {
                Schema::migrate(Dialect::Postgres, version, [this](const QString& sql) { execute(sql); });
                execute(version == 0 ? QStringLiteral("insert into %1 values (%2, %3)")
                                           .arg(QLatin1String(Schema::serverMarkTable))
                                           .arg(Schema::applicationId)
                                           .arg(Schema::userVersion)
                                     : QStringLiteral("update %1 set schema_version = %2")
                                           .arg(QLatin1String(Schema::serverMarkTable))
                                           .arg(Schema::userVersion));
            });
        }
        SortKeys::keepToRule(*this);
        listenToOtherSeats();
        // Every seat holds a shared lock named by this ledger's mark for as long as it is connected: the other
        // seats of the same ledger are found by it, and no other program's connections or ledgers are.
        execute(QStringLiteral("select pg_advisory_lock_shared(%1::bigint)").arg(QLatin1String(ledgerMarkObject)));
    } catch (const EmptyServerDatabase&) {
        release();
        throw;
    } catch (const DbError& error) {
        release();
        if (error.message().startsWith(QStringLiteral("账务服务器：")))
            throw;
        throw serverError(location, error.message());
    } catch (...) {
        release();
        throw;
    }
}

Connection::~Connection() {
    if (db_.isValid())
        release();
}

void Connection::close() {
    if (!db_.isValid() && !lost_)
        return;
    emit closing();
    lost_ = false;
    if (db_.isValid())
        release();
    dialect_ = Dialect::Sqlite;
}

void Connection::reconnectWhenLost() {
    // The driver closes a connection it found broken, or leaves it to libpq to say so.
    const bool broken = isServer() && db_.isValid() && (!db_.isOpen() || serverConnectionBroken(serverLink_));
    if (depth_ > 0 || !(lost_ || broken))
        return;
    const ServerLocation location = server_;
    if (db_.isValid())
        release();
    ++generation_;
    lost_ = false;
    try {
        connectServer(location, false);
    } catch (...) {
        // Still away: the seat stays a server seat and tries again with its next statement.
        lost_ = true;
        dialect_ = Dialect::Postgres;
        server_ = location;
        throw;
    }
    if (!announcedOperator_.isEmpty())
        announce(announcedOperator_);
    // The lists may be out of date by now, and this seat's temporary tables went with the old connection.
    changedElsewhereSoon_.start();
}

bool Connection::reconnected() {
    // After a statement found the connection lost, whatever the driver says of it by now.
    lost_ = true;
    try {
        reconnectWhenLost();
    } catch (const DbError&) {
        return false;
    }
    return true;
}

QString Connection::connectionName() const {
    // Each connection its own name in Qt's registry, so a second ledger can be open beside the program's.
    return QStringLiteral("ledger-%1-%2").arg(quintptr(this), 0, 16).arg(generation_);
}

void Connection::release() {
    // The server lets go of a connection's prepared statements with it.
    serverLink_.closing = true;
    kept_.clear();
    serverLink_.closing = false;
    serverLink_.unprepare.clear();
    serverLink_.preparedForCommit.clear();
    if (depth_ > 0) {
        // The whole transaction goes, savepoints and all.
        depth_ = 1;
        rollbackTrans();
    }
    changeChannel_.clear();
    newsArrives_.reset();
    changedElsewhereSoon_.stop();
    if (dialect_ == Dialect::Sqlite && db_.isOpen()) {
        // Keeps the planner's statistics current as the ledger grows; quick, and a read-only ledger skips it.
        QSqlQuery(db_).exec(QStringLiteral("pragma analysis_limit = 400"));
        QSqlQuery(db_).exec(QStringLiteral("pragma optimize"));
    }
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName());
    dialect_ = Dialect::Sqlite;
}

void Connection::reopen() {
    if (isServer()) {
        const ServerLocation location = server_;
        close();
        openServer(location);
        return;
    }
    const QString path = path_;
    close();
    open(path);
}

bool Connection::isOpen() const {
    return lost_ || (db_.isValid() && db_.isOpen());
}

QString Connection::path() const {
    return isServer() ? QString() : path_;
}

QString Connection::describe() const {
    return isServer() ? server_.describe() : QDir::toNativeSeparators(path_);
}

void Connection::execute(const QString& sql) {
    if (isServer())
        sendPendingBegin(serverLink_);
    QSqlQuery query(db_);
    if (!query.exec(sql))
        throw databaseError(query.lastError(), dialect_);
}

void Connection::readTransaction(const std::function<void()>& work) {
    if (depth_ > 0)
        throw DbError(QStringLiteral("读取一致的快照必须在事务之外开始"));
    // Every statement of the work sees the ledger as it was at its first one.
    execute(isServer() ? QStringLiteral("begin isolation level repeatable read read only") : QStringLiteral("begin"));
    ++depth_;
    try {
        work();
    } catch (...) {
        rollbackTrans();
        throw;
    }
    rollbackTrans();
}

void Connection::beginTrans() {
    reconnectWhenLost();
    if (depth_ > 0) {
        execute(QStringLiteral("savepoint nested%1").arg(depth_));
    } else if (isServer()) {
        // The server locks row by row: it hears of the transaction with its first statement, not on a trip of its
        // own.
        serverLink_.beginPending = true;
        sentBeforeTransaction_ = serverLink_.statementsSent;
    } else {
        // The embedded ledger's outermost transaction takes the write lock at once, so a busy file is found
        // before any work is done.
        execute(QStringLiteral("begin immediate"));
    }
    if (depth_ == 0) {
        static quint64 transactionsBegun = 0;
        transactionSerial_ = ++transactionsBegun;
    }
    ++depth_;
}

void Connection::commitTrans() {
    if (depth_ == 0)
        throw DbError(QStringLiteral("没有可提交的事务"));
    if (depth_ > 1) {
        execute(QStringLiteral("release nested%1").arg(depth_ - 1));
        --depth_;
        return;
    }
    try {
        // A step may add steps of its own; they run after those already waiting.
        for (std::size_t i = 0; i < beforeCommit_.size(); ++i) {
            const auto step = std::move(beforeCommit_[i]);
            step();
        }
    } catch (...) {
        rollbackTrans();
        throw;
    }
    beforeCommit_.clear();
    commitOutermost();
}

void Connection::commitOutermost() {
    QSqlError reason;
    qint64 serverTransaction = 0;
    if (isServer()) {
        std::vector<ServerStatement> statements = std::exchange(withCommit_, {});
        // The news for the other seats goes out with the commit and not at all when it fails; the server's number of
        // this transaction is to ask after it when the connection breaks during the commit.
        const bool news = (changedInTransaction_ || newsOwed_.isActive()) && !changeChannel_.isEmpty();
        const bool tell = news && (!toldOthers_.isValid() || toldOthers_.elapsed() >= newsIntervalMs);
        if (tell)
            statements.push_back({QStringLiteral("select txid_current(), pg_notify(?, '')"), {changeChannel_}});
        else if (changedInTransaction_)
            statements.push_back({QStringLiteral("select txid_current()"), {}});
        const OneTripCommit outcome = commitInOneTrip(serverLink_, statements);
        reason = outcome.error;
        if (changedInTransaction_ && outcome.firstValues.size() == qsizetype(statements.size()))
            serverTransaction = outcome.firstValues.back().toLongLong();
        if (!reason.isValid() && tell) {
            toldOthers_.start();
            newsOwed_.stop();
        } else if (!reason.isValid() && news && !newsOwed_.isActive()) {
            newsOwed_.start(newsIntervalMs - int(toldOthers_.elapsed()));
        }
    } else {
        QSqlQuery commit(db_);
        if (!commit.exec(QStringLiteral("commit")))
            reason = commit.lastError();
    }
    if (reason.isValid()) {
        std::vector<std::function<void()>> steps;
        steps.swap(afterCommit_);
        const std::optional<ServerStatement> witness = std::exchange(commitWitness_, std::nullopt);
        // A commit that failed (the file locked by another program, a full disk) leaves the transaction open:
        // end it, or every later statement would run inside it and be lost.
        rollbackTrans();
        if ((witness || serverTransaction != 0) && databaseError(reason, dialect_).isConnectionLost() &&
            committedAfterAll(serverTransaction, witness)) {
            afterCommit_.swap(steps);
            finishCommit();
            return;
        }
        throw DbError(
            QStringLiteral("数据未能保存，本次操作已全部撤销。\n%1").arg(databaseError(reason, dialect_).message()));
    }
    finishCommit();
}

void Connection::finishCommit() {
    std::vector<std::function<void()>> steps;
    steps.swap(afterCommit_);
    forgetTransaction();
    // The work is saved: a step after it that cannot read (a grid dropping its row while the server goes away)
    // must not make it look unsaved. The step's own list stays empty until it is read again.
    for (const auto& step : steps) {
        try {
            step();
        } catch (const DbError&) {
        }
    }
}

void Connection::forgetTransaction() {
    depth_ = 0;
    afterCommit_.clear();
    beforeCommit_.clear();
    commitWitness_.reset();
    withCommit_.clear();
    changedInTransaction_ = false;
}

bool Connection::committedAfterAll(qint64 serverTransaction, const std::optional<ServerStatement>& witness) {
    // The commit may have been done before the answer was lost: the server, once back, knows. A server that
    // restarts is given a few seconds; one away for longer leaves the outcome open, and the user is told so.
    for (int attempt = 0; attempt < 30; ++attempt) {
        if (attempt > 0)
            QThread::msleep(100);
        if (!reconnected())
            continue;
        try {
            if (witness)
                return run(witness->sql, witness->bindings)->next();
            const auto status = run(QStringLiteral("select txid_status(?)"), {serverTransaction});
            return status->next() && status->value(0, false).toString() == QLatin1String("committed");
        } catch (const DbError&) {
        }
    }
    throw DbError(QStringLiteral("与账务服务器的连接在保存时断开，无法确认刚才的操作是否已经保存。\n"
                                 "请在服务器恢复后查看数据，确认没有保存再重做。"));
}

void Connection::rollbackTrans() {
    if (depth_ == 0)
        return;
    if (depth_ > 1) {
        const QString savepoint = QStringLiteral("nested%1").arg(depth_ - 1);
        QSqlQuery undo(db_);
        if (undo.exec(QStringLiteral("rollback to ") + savepoint) &&
            undo.exec(QStringLiteral("release ") + savepoint)) {
            --depth_;
            return;
        }
        // The connection broke under the savepoint: the server has ended the whole transaction, and so does this
        // seat, so that no later statement takes itself to be inside it.
    }
    forgetTransaction();
    // A transaction the server never heard of has nothing there to undo.
    if (!std::exchange(serverLink_.beginPending, false))
        QSqlQuery(db_).exec(QStringLiteral("rollback"));
}

void Connection::transaction(const std::function<void()>& work) {
    // The server may give up a transaction for another seat's; the whole of it is run again a few times, each
    // time from the start, before the user hears of it. A nested one leaves that to the outermost.
    const bool outermostOnServer = depth_ == 0 && isServer();
    const int attempts = outermostOnServer ? 4 : 1;
    for (int attempt = 1;; ++attempt) {
        beginTrans();
        try {
            work();
        } catch (const DbError& error) {
            // A connection that broke while the seat was idle (the server restarted) is found by the transaction's
            // first trip, before anything ran: this seat connects again and runs it again. One lost part-way
            // through the work is reported instead, and the next command connects again.
            const bool lostOnFirstTrip = outermostOnServer && error.isConnectionLost() &&
                                         serverLink_.statementsSent <= sentBeforeTransaction_ + 1;
            rollbackTrans();
            if (lostOnFirstTrip && attempt == 1 && reconnected())
                continue;
            lost_ = lost_ || (depth_ == 0 && error.isConnectionLost());
            if (!error.isConflict() || attempt == attempts)
                throw;
            QThread::msleep(QRandomGenerator::global()->bounded(20u, 60u) * unsigned(attempt));
            continue;
        } catch (...) {
            rollbackTrans();
            throw;
        }
        commitTrans();
        return;
    }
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

void Connection::serialise(const QString& what) {
    // The embedded ledger's writing transaction already holds the whole file.
    if (isServer())
        runKept(Statement(QStringLiteral("select pg_advisory_xact_lock(hashtext('{what}'))"))
                    .text(QStringLiteral("what"), what));
}

void Connection::witnessCommit(const QString& sql, const QVariantList& bindings) {
    if (depth_ > 0)
        commitWitness_ = ServerStatement{sql, bindings};
}

void Connection::runWithCommit(const QString& sql, const QVariantList& bindings) {
    if (depth_ > 0 && isServer()) {
        noteChange(sql);
        withCommit_.push_back({sql, bindings});
    } else {
        run(sql, bindings);
    }
}

void Connection::afterCommit(std::function<void()> step) {
    if (depth_ == 0)
        step();
    else
        afterCommit_.push_back(std::move(step));
}

void Connection::beforeCommit(std::function<void()> step) {
    if (depth_ == 0)
        step();
    else
        beforeCommit_.push_back(std::move(step));
}

sqlite3* Connection::handle() const {
    if (isServer() || !db_.isValid() || !db_.driver())
        return nullptr;
    const QVariant handle = db_.driver()->handle();
    return handle.isValid() ? *static_cast<sqlite3* const*>(handle.data()) : nullptr;
}

void Connection::listenToOtherSeats() {
    // Named by the ledger's mark, as the seats' lock is: another ledger in the same database is not heard.
    const auto mark = prepare(QStringLiteral("select %1::bigint").arg(QLatin1String(ledgerMarkObject)));
    mark->run({});
    mark->next();
    changeChannel_ = QStringLiteral("qandrel_changed_%1").arg(mark->integer(0));
    run(QStringLiteral("listen ") + changeChannel_, {});
    // News that comes while this seat is idle; what comes with the answers to its own statements is read with them.
    newsArrives_ = std::make_unique<QSocketNotifier>(serverSocket(serverLink_), QSocketNotifier::Read);
    connect(newsArrives_.get(), &QSocketNotifier::activated, this, [this] {
        // A connection that broke stays readable: it is left to the next statement to find.
        if (!readNews(serverLink_))
            newsArrives_->setEnabled(false);
    });
}

void Connection::heardOtherSeat() {
    if (!changedElsewhereSoon_.isActive())
        changedElsewhereSoon_.start();
}

namespace {

// Whether a statement changes rows of the ledger: not this seat's own temporary tables, nor the sort keys it makes
// while reading.
bool changesLedger(const QString& sql) {
    static const QRegularExpression change(
        QStringLiteral(R"(^\s*(insert\s+into|update|delete\s+from)\s+(?!pg_temp\.|"?qandrel_sort_key))"),
        QRegularExpression::CaseInsensitiveOption);
    return change.match(sql).hasMatch();
}

} // namespace

void Connection::noteChange(const QString& sql) {
    if (changeChannel_.isEmpty() || !changesLedger(sql))
        return;
    if (depth_ > 0) {
        changedInTransaction_ = true;
    } else if (!std::exchange(tellingOtherSeats_, true)) {
        // A change outside a transaction is committed once its statement has run: the news follows it.
        QMetaObject::invokeMethod(this, &Connection::tellOtherSeats, Qt::QueuedConnection);
    }
}

void Connection::tellOtherSeats() {
    tellingOtherSeats_ = false;
    newsOwed_.stop();
    toldOthers_.start();
    // Only news: a seat that cannot send it has lost the server, which its next statement reports.
    if (!changeChannel_.isEmpty())
        QSqlQuery(db_).exec(QStringLiteral("notify ") + changeChannel_);
}

std::unique_ptr<Cursor> Connection::prepare(const QString& sql) {
    reconnectWhenLost();
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有打开"));
    noteChange(sql);
    return isServer() ? serverCursor(serverLink_, sql) : embeddedCursor(handle(), sql);
}

Cursor& Connection::prepareKept(const QString& sql) {
    reconnectWhenLost();
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有打开"));
    noteChange(sql);
    // A bound on what a run of ever new texts could pile up.
    constexpr std::size_t mostKept = 100;
    auto found = kept_.find(sql);
    if (found == kept_.end()) {
        if (kept_.size() >= mostKept)
            kept_.clear();
        found = kept_.emplace(sql, isServer() ? serverCursor(serverLink_, sql) : embeddedCursor(handle(), sql)).first;
    }
    return *found->second;
}

std::unique_ptr<Cursor> Connection::run(const Statement& statement) {
    return run(statement.textFor(dialect_), statement.bindings());
}

bool Connection::mayRunAgain(const DbError& error, const QString& sql) {
    if (depth_ > 0 || !error.isConnectionLost())
        return false;
    // A read outside a transaction on a connection that broke while idle is simply read again once this seat has
    // connected again; a change is not, since it may have been done.
    if (changesLedger(sql)) {
        lost_ = true;
        return false;
    }
    return reconnected();
}

std::unique_ptr<Cursor> Connection::run(const QString& sql, const QVariantList& bindings) {
    auto cursor = prepare(sql);
    try {
        cursor->run(bindings);
    } catch (const DbError& error) {
        if (!mayRunAgain(error, sql))
            throw;
        cursor = prepare(sql);
        cursor->run(bindings);
    }
    return cursor;
}

Cursor& Connection::runKept(const Statement& statement) {
    const QString sql = statement.textFor(dialect_);
    const QVariantList bindings = statement.bindings();
    Cursor* cursor = &prepareKept(sql);
    try {
        cursor->run(bindings);
    } catch (const DbError& error) {
        if (!mayRunAgain(error, sql))
            throw;
        cursor = &prepareKept(sql);
        cursor->run(bindings);
    }
    return *cursor;
}

QStringList Connection::columnNames(const QString& sql, const QVariantList& bindings) {
    std::unique_ptr<Cursor> cursor;
    if (isServer()) {
        // The server names a result's columns only once it runs; without rows that costs nothing.
        cursor = prepare(QStringLiteral("select * from (%1) as qandrel_columns limit 0").arg(sql));
        cursor->run(bindings);
    } else {
        cursor = prepare(sql);
    }
    QStringList names;
    for (int i = 0; i < cursor->columnCount(); ++i)
        names << cursor->columnName(i);
    return names;
}

QStringList Connection::columnsOf(const QString& table) {
    QStringList names;
    const QSqlRecord record = db_.record(table);
    for (int i = 0; i < record.count(); ++i)
        if (!record.fieldName(i).startsWith(QLatin1String("qandrel_")))
            names << record.fieldName(i);
    return names;
}

QString Connection::rowKey() const {
    return isServer() ? QStringLiteral("qandrel_key") : QStringLiteral("rowid");
}

bool isMoneyColumn(const QString& fieldName) {
    // 金额, 支出金额 and computed amounts such as 未结金额.
    return fieldName.endsWith(QStringLiteral("金额"));
}

void Query::close() {
    fields_.clear();
    rows_.clear();
    current_ = 0;
    open_ = false;
}

void Query::setSql(const Statement& statement) {
    statement_ = statement;
}

void Query::open() {
    close();
    // Read to its end here, so the statement is kept for the next time.
    Cursor* const cursor = &connection_.runKept(statement_);
    std::vector<bool> money;
    for (int i = 0; i < cursor->columnCount(); ++i) {
        fields_ << cursor->columnName(i);
        money.push_back(isMoneyColumn(fields_.last()));
    }
    while (cursor->next()) {
        QVariantList row;
        row.reserve(fields_.size());
        for (int i = 0; i < fields_.size(); ++i)
            row << cursor->value(i, money[std::size_t(i)]);
        rows_.push_back(std::move(row));
    }
    open_ = true;
}

void Query::execSql() {
    close();
    rowsAffected_ = connection_.runKept(statement_).rowsAffected();
}

QStringList Query::values(const Statement& statement, const QString& field) {
    setSql(statement);
    open();
    QStringList result;
    for (; !eof(); next())
        result << text(field);
    close();
    return result;
}

bool Query::eof() const {
    return !open_ || current_ >= rows_.size();
}

void Query::next() {
    if (!eof())
        ++current_;
}

QVariant Query::field(const QString& name) const {
    if (eof())
        throw DbError(QStringLiteral("没有当前记录，无法读取字段 %1").arg(name));
    const qsizetype index = fields_.indexOf(name);
    if (index < 0)
        throw DbError(QStringLiteral("查询结果中没有字段 %1").arg(name));
    return rows_[current_][index];
}

QString Query::text(const QString& name) const {
    const QVariant value = field(name);
    if (value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toString();
    return value.toString();
}

Money Query::money(const QString& name) const {
    const QVariant value = field(name);
    return value.metaType() == QMetaType::fromType<Money>() ? value.value<Money>() : Money::fromUnits(0);
}

qint64 Query::integer(const QString& name) const {
    return field(name).toLongLong();
}

bool Query::flag(const QString& name) const {
    return field(name).toLongLong() != 0;
}

TDM1::TDM1() {
    // What each grid query shows, row by row, where its rows can be deleted or sorted by their key.
    const std::pair<QueryModel*, const char*> rowTables[] = {
        {&ADOQuery2, "应付款"},         {&ADOQuery3, "商家"},      {&ADOQuery4, "应收款还款记录"},
        {&ADOQuery5, "应收款还款记录"}, {&ADOQuery6, "应收款"},    {&ADOQuery7, "应付款"},
        {&ADOQuery8, "应收款"},         {&ADOQuery9, "应付款"},    {&ADOQuery10, "应收款"},
        {&ADOQuery11, "分店名称"},      {&ADOQuery12, "银行账户"}, {&ADOQuery14, "应收款还款记录"},
        {&ADOQuery15, "日常支出记录"},
    };
    for (const auto& [query, table] : rowTables)
        query->setRowTable(QString::fromUtf8(table));
    // The shared ad-hoc queries let go of the file with everyone else; grid queries listen themselves.
    QObject::connect(&ADOConnection1, &Connection::closing, &ADOConnection1, [this] {
        ADOall.close();
        ADO123.close();
    });
}

} // namespace store
