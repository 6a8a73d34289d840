#pragma once

#include "store/Money.h"

#include <QDate>
#include <QString>

namespace ledger {

// Replaces the pair of opening rows in the journal, in one transaction: receivables income as given,
// payables expenditure with its sign reversed, both on one account. A failure keeps the earlier pair.
void saveOpeningBalances(store::Money receivables, store::Money payables, const QString& account, QDate day,
                         const QString& operatorName);

} // namespace ledger
