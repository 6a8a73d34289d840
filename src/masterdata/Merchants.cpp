/*
 * Writes merchants and list names to the database. Each public function fills a Statement's
 * placeholders, marks the table it inserts into or updates, and passes it to write. write opens a
 * LoggedOperation named for the action and runs the statement through writeLogged on DM1's
 * connection.
 */
#include "masterdata/Merchants.h"

#include "store/OperationLog.h"
#include "store/TDM1.h"

using store::DM1;
using store::Statement;

namespace masterdata {

namespace {

void write(const QString& operation, const Statement& statement) {
    // The logged operation must stay alive while writeLogged runs; it ends when write returns.
    const store::LoggedOperation logged(operation);
    store::writeLogged(DM1.ADOConnection1, statement);
}

Statement& bindMerchant(Statement& statement, const Merchant& merchant) {
    // Binds the six placeholders that both the insert text and the update text use.
    return statement.text("name", merchant.name)
        .text("category", merchant.category)
        .text("contact", merchant.contact)
        .text("phone", merchant.phone)
        .text("address", merchant.address)
        .text("remark", merchant.remark);
}

} // namespace

void addMerchant(const Merchant& merchant) {
    Statement insert("insert into 商家([商家名称],[类别],[联系人],[联系电话],[地址],[备注]) values "
                     "('{name}','{category}','{contact}','{phone}','{address}','{remark}')");
    write(QStringLiteral("商家新增"), bindMerchant(insert.inserts(QStringLiteral("商家")), merchant));
}

void changeMerchant(const QString& oldName, const Merchant& merchant) {
    Statement update("update 商家 set 商家名称='{name}',类别='{category}',联系人='{contact}',"
                     "联系电话='{phone}',\n地址='{address}',备注='{remark}' where 商家名称='{oldName}'");
    // The where condition reuses the {oldName} placeholder, which is bound on the next line
    // alongside the six fields.
    update.updates(QStringLiteral("商家"), QStringLiteral("商家名称='{oldName}'"));
    write(QStringLiteral("商家修改"), bindMerchant(update, merchant).text("oldName", oldName));
}

void addName(const NameListKind& kind, const QString& name) {
    // The operation name is the column plus 新增, for example 分店名称新增 for the branch list.
    write(
        QString::fromUtf8(kind.column) + QStringLiteral("新增"),
        // Each list's table is named as its one column.
        Statement(QString::fromUtf8(kind.insertStatement)).inserts(QString::fromUtf8(kind.column)).text("name", name));
}

} // namespace masterdata
