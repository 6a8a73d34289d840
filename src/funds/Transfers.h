#pragma once

#include "store/Money.h"

#include <QDate>
#include <QString>

namespace funds {

struct Transfer {
    QString from; // the giving account
    QString to;   // the receiving account
    store::Money amount;
    QString remark;
    QDate day;
    QString operatorName;
};

// Journals a transfer as two "账户间资金转移" rows in one transaction: the receiving account gains the amount,
// the giving account loses it. Neither the accounts, the sign of the amount nor the giving account's balance
// is checked; a failure writes neither row.
void transferBetweenAccounts(const Transfer& transfer);

} // namespace funds
