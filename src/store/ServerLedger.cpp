#include "store/Connection.h"

#include "store/ErrorText.h"
#include "store/Schema.h"
#include "store/SortKeys.h"

#include <QThread>

// Opening a server ledger, and connecting to it again after the server went away.

namespace store {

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

// The cause of a failed connection in a user's words, with libpq's own text: libpq gives a refused login no code
// of its own before the connection exists.
QString connectionCause(const QString& text) {
    if (text.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("authentication"), Qt::CaseInsensitive))
        return QStringLiteral("服务器拒绝了登录：用户名或密码不对。\n服务器的原话：%1").arg(text);
    if (text.contains(QLatin1String("does not exist"), Qt::CaseInsensitive))
        return QStringLiteral("服务器上没有这个数据库或用户。\n服务器的原话：%1").arg(text);
    return QStringLiteral("无法连接到账务服务器，请检查服务器地址、端口和网络，以及服务器是否已经启动。\n"
                          "服务器的原话：%1")
        .arg(text);
}

// Connects, or throws the cause in a user's words.
void connectTo(ServerConnection& server, const ServerLocation& location, const QString& operatorName) {
    try {
        server.open(location, seatShownAs(location.seatName, operatorName), Connection::serverTimeoutSeconds);
    } catch (const DbError& error) {
        throw serverError(location, connectionCause(error.message()));
    }
}

// The first value of a statement's first row; null without rows.
QVariant firstValue(ServerConnection& server, const QString& sql) {
    const auto cursor = server.prepare(sql);
    cursor->run({});
    return cursor->next() ? cursor->value(0, false) : QVariant();
}

// Reads what the database holds without writing anything.
ServerContent contentOf(ServerConnection& server, int& version) {
    const QString mark = QString::fromLatin1(Schema::serverMarkTable);
    if (firstValue(server, QStringLiteral("select to_regclass('%1') is not null").arg(mark)).toBool()) {
        const auto cursor = server.prepare(QStringLiteral("select application_id, schema_version from %1").arg(mark));
        cursor->run({});
        if (!cursor->next() || cursor->integer(0) != Schema::applicationId)
            return ServerContent::NotALedger;
        version = int(cursor->integer(1));
        return version > Schema::userVersion ? ServerContent::Newer : ServerContent::Ledger;
    }
    const QVariant tables = firstValue(
        server, QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                               "where n.nspname = current_schema() and c.relkind in ('r','v','m','p','f')"));
    return tables.toLongLong() == 0 ? ServerContent::Empty : ServerContent::NotALedger;
}

} // namespace

ServerContent Connection::inspectServer(const ServerLocation& location, int* version) {
    ServerConnection server;
    connectTo(server, location, {});
    int found = 0;
    const ServerContent content = contentOf(server, found);
    if (version)
        *version = found;
    return content;
}

void Connection::openServer(const ServerLocation& location, bool createWhenEmpty,
                            const std::function<void()>& fillNewLedger) {
    close();
    connectServer(location, createWhenEmpty, fillNewLedger);
    emit opened();
}

void Connection::connectServer(const ServerLocation& location, bool createWhenEmpty,
                               const std::function<void()>& fillNewLedger) {
    dialect_ = Dialect::Postgres;
    server_ = location;
    path_.clear();
    try {
        connectTo(serverConnection_, location, announcedOperator_);
        int version = 0;
        switch (contentOf(serverConnection_, version)) {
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
            // The server's definitions are transactional: a new ledger and what fills it are there together or not
            // at all.
            transaction([&] {
                Schema::migrate(Dialect::Postgres, version, [this](const QString& sql) { execute(sql); });
                execute(version == 0 ? QStringLiteral("insert into %1 values (%2, %3)")
                                           .arg(QLatin1String(Schema::serverMarkTable))
                                           .arg(Schema::applicationId)
                                           .arg(Schema::userVersion)
                                     : QStringLiteral("update %1 set schema_version = %2")
                                           .arg(QLatin1String(Schema::serverMarkTable))
                                           .arg(Schema::userVersion));
                if (version == 0 && fillNewLedger)
                    fillNewLedger();
            });
        }
        SortKeys::keepToRule(*this);
        listenToOtherSeats();
        holdSeat();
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

void Connection::reconnectWhenLost() {
    const bool broken = isServer() && serverConnection_.isOpen() && serverConnection_.broken();
    if (depth_ > 0 || !(lost_ || broken))
        return;
    const ServerLocation location = server_;
    release();
    lost_ = false;
    try {
        connectServer(location, false, {});
    } catch (const DbError& error) {
        // Still away: the seat stays a server seat and tries again with its next statement.
        lost_ = true;
        dialect_ = Dialect::Postgres;
        server_ = location;
        throw DbError(explainedText(FailureCause::ConnectionLost, error.message()), DbError::Cause::ConnectionLost);
    }
    // The lists may be out of date by now, and this seat's temporary tables went with the old connection.
    changedElsewhereSoon_.start();
}

bool Connection::reconnected() {
    // After a statement found the connection lost, whatever libpq says of it by now.
    lost_ = true;
    try {
        reconnectWhenLost();
    } catch (const DbError&) {
        return false;
    }
    return true;
}

} // namespace store
