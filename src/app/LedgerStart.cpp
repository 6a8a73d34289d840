#include "app/LedgerStart.h"

#include "access/Operators.h"
#include "maintenance/MaintenanceWindows.h"
#include "settings/LedgerChoice.h"
#include "store/OperationLog.h"
#include "store/ProgramFolder.h"
#include "store/TDM1.h"
#include "ui/Dialogs.h"

#include <QScopeGuard>

namespace app {

namespace {

const QString administrator = QStringLiteral("系统管理员");
const QString caption = QStringLiteral("账务服务器");

void openLocalLedger() {
    // A missing ledger is offered back from the newest backup before an empty one is made.
    maintenance::offerBackupForMissingLedger();
    store::DM1.ADOConnection1.open(store::ledgerPath());
}

// Anyone on the network could log in as the administrator of a ledger without a password: it gets one first.
// False when the user gives up.
bool administratorHasPassword() {
    if (!operators::storedPasswordOf(administrator).value_or(QString()).isEmpty())
        return true;
    QString text = QStringLiteral("服务器上的账本可以被网络中的其他电脑使用，系统管理员必须先设置密码。\n"
                                  "请输入系统管理员的新密码：");
    for (;;) {
        const std::optional<QString> first = ui::askPassword(text, caption);
        if (!first)
            return false;
        const std::optional<QString> second = ui::askPassword(QStringLiteral("请再输入一次新密码："), caption);
        if (!second)
            return false;
        if (first->isEmpty()) {
            text = QStringLiteral("密码不能为空。请输入系统管理员的新密码：");
        } else if (*first != *second) {
            text = QStringLiteral("两次输入的密码不一样。请重新输入系统管理员的新密码：");
        } else {
            // He sets his own password before anyone has logged in: the log names him as the one who did.
            store::setLoggedOperator(administrator);
            const auto nobodyYet = qScopeGuard([] { store::setLoggedOperator({}); });
            operators::setPassword(administrator, *first);
            return true;
        }
    }
}

bool serverWantsPassword(const QString& message) {
    return message.contains(QLatin1String("password"), Qt::CaseInsensitive);
}

// Opens the server ledger, asking for what the server wants; throws when it cannot be opened.
void openServerLedger(store::ServerLocation location) {
    for (;;) {
        try {
            store::DM1.ADOConnection1.openServer(location);
            return;
        } catch (const store::EmptyServerDatabase& empty) {
            if (!ui::ask(empty.message() + QStringLiteral("\n\n要在这个数据库中建立新的账本吗？"), caption))
                throw;
            store::DM1.ADOConnection1.openServer(location, true);
            return;
        } catch (const store::DbError& error) {
            if (!serverWantsPassword(error.message()))
                throw;
            const std::optional<QString> password = ui::askPassword(
                QStringLiteral("%1\n\n请输入用户 %2 在账务服务器上的密码：")
                    .arg(location.password.isEmpty() ? QStringLiteral("账务服务器要求输入密码。") : error.message(),
                         location.user),
                caption);
            if (!password)
                throw;
            location.password = *password;
        }
    }
}

} // namespace

void openChosenLedger() {
    const settings::LedgerChoice choice = settings::readLedgerChoice();
    if (!choice.onServer) {
        openLocalLedger();
        return;
    }
    try {
        openServerLedger(choice.server);
        if (!administratorHasPassword()) {
            store::DM1.ADOConnection1.close();
            throw store::DbError(QStringLiteral("系统管理员没有设置密码，不能使用服务器上的账本。"));
        }
    } catch (const store::DbError& error) {
        if (!ui::ask(error.message() + QStringLiteral("\n\n要改用本机的账本文件（%1）吗？").arg(store::ledgerPath()),
                     caption))
            throw;
        openLocalLedger();
    }
}

} // namespace app
