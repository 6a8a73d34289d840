/*
 * Reads and writes the operators table 人员 over DM1.ADOConnection1. Each read opens its own
 * store::Query. Each write goes through execute, which runs one statement as a named, logged
 * operation. Placeholders such as {name} are bound through Statement::text or integer. Passwords
 * pass through storedPasswordFor before they are bound, so only its result reaches the table.
 * Flags are bound by bindFlags to the placeholders flag1 to flag13 that the insert and update
 * texts name.
 */
#include "access/Operators.h"

#include "access/Password.h"
#include "store/ChineseOrder.h"
#include "store/OperationLog.h"
#include "store/TDM1.h"

#include <algorithm>

using store::DM1;
using store::Statement;

namespace operators {

namespace {

// Operator reads and writes run statements of their own, so they never disturb a result a window is reading.
QList<OperatorRow> readOperators(const Statement& statement) {
    // A query of its own, separate from any query a window holds open.
    store::Query query(DM1.ADOConnection1);
    query.setSql(statement);
    query.open();
    QList<OperatorRow> rows;
    for (; !query.eof(); query.next())
        rows.append({query.text(QStringLiteral("用户名")), query.text(QStringLiteral("密码"))});
    return rows;
}

// Flags are written as -1 (checked) and 0, in flag order.
Statement& bindFlags(Statement& statement, const Flags& flags) {
    // Index i goes to placeholder flag(i+1). For example, flags[0] checked binds flag1 to -1.
    for (int i = 0; i < flagCount; ++i)
        statement.integer(QStringLiteral("flag%1").arg(i + 1), flags[i] ? -1 : 0);
    return statement;
}

// Every write is a logged transaction of its own, so a failed commit never leaves one open.
void execute(const QString& operation, const Statement& statement) {
    // The logged operation is held for as long as writeLogged runs. It goes out of scope when
    // execute returns or throws.
    const store::LoggedOperation logged(operation);
    store::writeLogged(DM1.ADOConnection1, statement);
}

} // namespace

QList<OperatorRow> operatorsByNameDescending() {
    QList<OperatorRow> rows = readOperators(Statement(QStringLiteral("Select * from 人员 order by 用户名 DESC")));
    // The database orders by character code; people expect Chinese order.
    std::stable_sort(rows.begin(), rows.end(), [](const OperatorRow& a, const OperatorRow& b) {
        return store::compareChinese(a.name, b.name) > 0;
    });
    return rows;
}

QList<OperatorRow> operatorsInTableOrder() {
    // No ORDER BY, so rows come in whatever order the database returns them.
    return readOperators(Statement(QStringLiteral("select * from 人员")));
}

bool operatorExists(const QString& name) {
    store::Query query(DM1.ADOConnection1);
    query.setSql(Statement(QStringLiteral("select * from 人员 where 用户名 ='{name}'")).text("name", name));
    query.open();
    // Any matching row counts, so a name held by several rows is also reported as taken.
    return !query.eof();
}

std::optional<Flags> flagsOf(const QString& name) {
    store::Query query(DM1.ADOConnection1);
    query.setSql(Statement(QStringLiteral("select * from 人员 where 用户名='{name}'")).text("name", name));
    query.open();
    std::optional<Flags> flags;
    if (!query.eof()) {
        flags.emplace();
        for (int i = 0; i < flagCount; ++i)
            (*flags)[i] = query.flag(QString::number(i + 1));
    }
    return flags;
}

std::optional<QString> storedPasswordOf(const QString& name) {
    store::Query query(DM1.ADOConnection1);
    query.setSql(Statement(QStringLiteral("select 密码 from  人员 where 用户名='{name}'")).text("name", name));
    query.open();
    std::optional<QString> stored;
    // An operator whose stored value is empty still yields a value here, unlike a name that does
    // not exist.
    if (!query.eof())
        stored = query.text(QStringLiteral("密码"));
    return stored;
}

void addOperator(const QString& name, const QString& password, const Flags& flags) {
    Statement insert(QStringLiteral(
        "insert into 人员([用户名],[密码],[1],[2],[3],[4],[5],[6],[7],[8],[9],[10],[11],[12],[13]) values "
        "('{name}','{password}','{flag1}','{flag2}','{flag3}','{flag4}','{flag5}','{flag6}','{flag7}','{flag8}',"
        "'{flag9}','{flag10}','{flag11}','{flag12}','{flag13}')"));
    // The password is hashed before binding; an empty typed password becomes the empty stored
    // value.
    insert.inserts(QStringLiteral("人员")).text("name", name).text("password", storedPasswordFor(password));
    execute(QStringLiteral("操作员新增"), bindFlags(insert, flags));
}

void modifyOperator(const QString& oldName, const QString& name, const std::optional<QString>& password,
                    const Flags& flags) {
    const QString flagColumns =
        QStringLiteral("[1]='{flag1}',[2]='{flag2}',[3]='{flag3}',[4]='{flag4}',[5]='{flag5}',[6]='{flag6}',"
                       "[7]='{flag7}',[8]='{flag8}',[9]='{flag9}',[10]='{flag10}',[11]='{flag11}',"
                       "[12]='{flag12}',[13]='{flag13}'");
    // There are two statement shapes: the 密码 column is set only when a password is given,
    // otherwise the stored one stays.
    Statement update(
        password ? QStringLiteral("update 人员 set 用户名='{name}',密码='{password}',%1 "
                                  "where 用户名='{old name}'")
                       .arg(flagColumns)
                 : QStringLiteral("update 人员 set 用户名='{name}',%1 where 用户名='{old name}'").arg(flagColumns));
    // The row is found by its old name, so a rename, new flags and a new password are written in
    // one update.
    update.updates(QStringLiteral("人员"), QStringLiteral("用户名='{old name}'"))
        .text("name", name)
        .text("old name", oldName);
    if (password)
        update.text("password", storedPasswordFor(*password));
    execute(QStringLiteral("操作员修改"), bindFlags(update, flags));
}

void deleteOperator(const QString& name) {
    execute(QStringLiteral("操作员删除"), Statement(QStringLiteral("delete 人员 from 人员 where 用户名='{name}'"))
                                              .deletes(QStringLiteral("人员"))
                                              .text("name", name));
}

void setPassword(const QString& name, const QString& password) {
    execute(QStringLiteral("密码修改"),
            Statement(QStringLiteral("update 人员 set 密码='{new password}' where 用户名='{name}' "))
                .updates(QStringLiteral("人员"), QStringLiteral("用户名='{name}'"))
                .text("new password", storedPasswordFor(password))
                .text("name", name));
}

void upgradeStoredPassword(const QString& name, const QString& oldStored, const QString& typed) {
    // Returns early for an empty stored value, so an operator without a password stays without
    // one. A hash already made at today's limits is also left as it is.
    if (!needsRehash(oldStored))
        return;
    // The old stored value is part of the condition. If that value changed after the login read
    // it, no row matches and nothing is overwritten.
    execute(QStringLiteral("密码加密保存"),
            Statement(QStringLiteral("update 人员 set 密码='{password}' where 用户名='{name}' and 密码='{old}'"))
                .updates(QStringLiteral("人员"), QStringLiteral("用户名='{name}' and 密码='{old}'"))
                .text("password", storedPasswordFor(typed))
                .text("name", name)
                .text("old", oldStored));
}

} // namespace operators
