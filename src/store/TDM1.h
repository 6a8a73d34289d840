#pragma once

#include "store/Connection.h"
#include "store/Money.h"
#include "store/QueryModel.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace store {

// An ad-hoc query: one statement at a time. A select reads all its rows at once and lets go of the statement,
// so nothing stays open on the ledger behind it, and a failure part-way through throws instead of looking like
// the end; its rows are then read from first to last by field name.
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
    int rowsAffected() const { return int(rowsAffected_); }

    bool eof() const;
    void next();
    QVariant field(const QString& name) const;
    // A field as text; amounts in their plain decimal form, NULL as "".
    QString text(const QString& name) const;
    Money money(const QString& name) const;
    qint64 integer(const QString& name) const;
    bool flag(const QString& name) const;

private:
    Connection& connection_;
    Statement statement_;
    QStringList fields_;
    std::vector<QVariantList> rows_;
    std::size_t current_ = 0;
    qint64 rowsAffected_ = 0;
    bool open_ = false;
};

// Amount columns come back as Money wherever they appear, also as "sum(金额) as 金额": every column whose name
// ends in 金额.
bool isMoneyColumn(const QString& fieldName);

// The data module: the connection, the shared ad-hoc queries and the grid queries, each grid query owned
// by the window whose grid and printed list show it.
class TDM1 {
public:
    TDM1();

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

    void transaction(const std::function<void()>& work) { ADOConnection1.transaction(work); }
    // Closes every query and then the connection, at the end of the run.
    void close() { ADOConnection1.close(); }
};

extern TDM1 DM1;

// The error of a ledger that cannot be opened: "账务数据库文件：{path}" and below it "原因：{cause}".
DbError ledgerError(const QString& path, const QString& cause);

} // namespace store
