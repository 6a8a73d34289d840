#include "access/CurrentOperator.h"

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

} // namespace operators
