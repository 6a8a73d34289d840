#include "access/CurrentOperator.h"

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
