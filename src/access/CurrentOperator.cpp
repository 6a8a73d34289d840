#include "access/CurrentOperator.h"

#include "store/OperationLog.h"
#include "store/TDM1.h"
#include "ui/Dialogs.h"

namespace operators {

namespace {
Operator& current() {
    static Operator instance;
    return instance;
}
} // namespace

const Operator& currentOperator() {
    return current();
}

void setCurrentOperator(const Operator& op) {
    current() = op;
    store::setLoggedOperator(op.name);
    // The other seats see who works here; a server that cannot be told now says so at the next statement.
    try {
        store::DM1.ADOConnection1.announce(op.name);
    } catch (const store::DbError&) {
    }
}

bool isAdministrator() {
    return current().name == administratorName;
}

bool administratorOnly(const QString& refusal) {
    if (isAdministrator())
        return true;
    ui::tell(refusal, QStringLiteral("提示"), ui::Icon::Error);
    return false;
}

} // namespace operators
