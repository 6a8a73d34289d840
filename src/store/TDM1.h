#pragma once

#include "store/DbError.h"
#include "store/Money.h"
#include "store/QueryModel.h"
#include "store/Statement.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <functional>

struct sqlite3;

namespace store {

// The one connection to the ledger file, with its transactions. Closed explicitly before the application
// object goes, since Qt's connection registry does not outlive it.
class Connection {
public:
    // Opens the ledger at `path`, creating a new one (tables, indexes, seed rows) when the file is missing.
    // A file that is not a ledger, or cannot be opened, throws DbError.
    void open(const QString& path);
    void close();
    bool isOpen() const;
    QString path() const;

    void beginTrans();
    void commitTrans();
    void rollbackTrans();

    QSqlDatabase& database() { return db_; }
    sqlite3* handle() const;
    // Column names of a table, for checking a column chosen by the user.
    QStringList columnsOf(const QString& table);

private:
    QSqlDatabase db_;
};

// An ad-hoc query: one statement at a time, rows read from first to last by field name.
class Query {
public:
    explicit Query(Connection& connection)
        : connection_(connection) {}

    void close();
    void setSql(const Statement& statement);
    const Statement& sql() const { return statement_; }
    void open();    // runs a select and stands on its first row
    void execSql(); // runs an insert, update or delete
    // Runs a select and returns one field of every row as text, in the order read: the lists that are
    // refilled from the database.
    QStringList values(const Statement& statement, const QString& field);
    int rowsAffected() const;

    bool eof() const;
    void next();
    QVariant field(const QString& name) const;
    // A field as text; amounts in their plain decimal form, NULL as "".
    QString text(const QString& name) const;
    Money money(const QString& name) const;
    qint64 integer(const QString& name) const;
    bool flag(const QString& name) const;

private:
    void run();

    Connection& connection_;
    Statement statement_;
    QSqlQuery query_;
    bool open_ = false;
};

// Amount columns come back as Money wherever they appear, also as "sum(金额) as 金额".
bool isMoneyColumn(const QString& fieldName);

// The data module: the connection, the shared ad-hoc queries and the grid queries, each grid query owned
// by the window whose grid and printed list show it.
class TDM1 {
public:
    Connection ADOConnection1;
    Query ADOall{ADOConnection1};
    Query ADO123{ADOConnection1};
    QueryModel ADOQuery1{ADOConnection1};
    QueryModel ADOQuery2{ADOConnection1};
    QueryModel ADOQuery3{ADOConnection1};
    QueryModel ADOQuery4{ADOConnection1};
    QueryModel ADOQuery5{ADOConnection1};
    QueryModel ADOQuery6{ADOConnection1};
    QueryModel ADOQuery7{ADOConnection1};
    QueryModel ADOQuery8{ADOConnection1};
    QueryModel ADOQuery9{ADOConnection1};
    QueryModel ADOQuery10{ADOConnection1};
    QueryModel ADOQuery11{ADOConnection1};
    QueryModel ADOQuery12{ADOConnection1};
    QueryModel ADOQuery13{ADOConnection1};
    QueryModel ADOQuery14{ADOConnection1};
    QueryModel ADOQuery15{ADOConnection1};

    // Runs `work` between beginTrans and commitTrans; any exception rolls back and is passed on.
    void transaction(const std::function<void()>& work);
    // Closes every query and then the connection, at the end of the run.
    void close();
};

extern TDM1 DM1;

} // namespace store
