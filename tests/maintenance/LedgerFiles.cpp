/*
 * Lets the maintenance tests read, write, query and damage a ledger from outside the program, so
 * each result is checked apart from the code under test. ledgerState and ledgerColumn choose their
 * source with testing_support::onServer(): a ledger file is read as raw bytes or through a
 * read-only sqlite3 handle, and a server ledger is read through serverRows. pageSize, rootPage and
 * overwrite work together to find a table's first page in a file and overwrite part of it. Only
 * run and addReceivables use DM1's connection, which must be open.
 */
#include "LedgerFiles.h"

#include "TestSupport.h"
#include "store/Schema.h"
#include "store/TDM1.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace ledger_files {

QByteArray readBytes(const QString& file) {
    QFile in(file);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << file.toStdString();
    return in.readAll();
}

namespace {

// Every row of a select on the test server's ledger, read on a connection of its own.
QList<QStringList> serverRows(const QString& sql) {
    // Each call opens its own connection, so rows can be read while DM1's connection is closed.
    // Every value is turned into text, so rows compare as strings.
    store::Connection server;
    server.openServer(testing_support::testServer());
    const auto cursor = server.prepare(store::Statement(sql).textFor(server.dialect()));
    cursor->run({});
    QList<QStringList> rows;
    while (cursor->next()) {
        QStringList row;
        for (int i = 0; i < cursor->columnCount(); ++i)
            row << cursor->value(i, false).toString();
        rows << row;
    }
    return rows;
}

} // namespace

QByteArray ledgerState(const QString& file) {
    if (!testing_support::onServer())
        return readBytes(file);
    // The dump has one line per row: the table name, then its values joined by '|'. Tables follow
    // Schema order and rows follow rowid, so two dumps of equal contents are equal byte for byte.
    QByteArray state;
    for (const QString& table : store::Schema::tableNames())
        for (const QStringList& row : serverRows(QStringLiteral("select * from %1 order by rowid").arg(table)))
            state += (table + u'|' + row.join(u'|') + u'\n').toUtf8();
    return state;
}

QStringList ledgerColumn(const QString& file, const QString& sql) {
    if (!testing_support::onServer())
        return fileColumn(file, sql);
    QStringList values;
    for (const QStringList& row : serverRows(sql))
        values << row.value(0);
    return values;
}

void writeBytes(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
    out.write(bytes);
}

void execute(const QString& file, const QString& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

QStringList fileColumn(const QString& file, const QString& sql) {
    QStringList values;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    while (sqlite3_step(statement) == SQLITE_ROW)
        values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return values;
}

int pageSize(const QString& file) {
    // The SQLite header stores the page size big-endian in bytes 16 and 17. The value 1 stands for
    // 65536, which does not fit in 16 bits; bytes 0x10 0x00 give 4096.
    const QByteArray header = readBytes(file).left(18);
    const int size = (quint8(header[16]) << 8) | quint8(header[17]);
    return size == 1 ? 65536 : size;
}

int rootPage(const QString& file, const QString& table) {
    return fileColumn(file, QStringLiteral("select rootpage from sqlite_master where name='%1'").arg(table))
        .value(0)
        .toInt();
}

void overwrite(const QString& file, qint64 offset, const QByteArray& bytes) {
    QFile out(file);
    // The file is opened ReadWrite rather than WriteOnly so the rest of it is kept and the new
    // bytes replace others in place.
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    ASSERT_TRUE(out.seek(offset));
    out.write(bytes);
}

void run(const QString& sql) {
    testing_support::execute(sql);
}

void addReceivables(int count, const QString& date, int remarkLength) {
    const auto insert = store::DM1.ADOConnection1.prepare(
        QStringLiteral("insert into 应收款(分店,日期,商家,金额,说明) values('总店',?,?,?,?)"));
    // All inserts run in one transaction. Merchant names repeat every 50 rows and each row's
    // amount differs, and a long remark lets a caller make the table span many pages.
    store::DM1.transaction([&] {
        for (int i = 0; i < count; ++i)
            insert->run(
                {date, QStringLiteral("商家%1").arg(i % 50), qint64(1000000 + i), QString(remarkLength, QChar(u'账'))});
    });
}

} // namespace ledger_files
