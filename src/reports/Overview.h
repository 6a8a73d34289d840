#pragma once

#include "reports/Aging.h"
#include "store/Money.h"
#include "ui/DatePickers.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace store {
class Connection;
}

namespace reports {

// The shop at a glance as of a date, each figure read through the statement of the report it stands for, so
// the two always agree: the balances and the movement report's footer, the aging overview, the journal.
struct OverviewFigures {
    struct Balance {
        QString account; // empty for the rows that carry no account
        store::Money amount;
    };
    struct Aging {
        store::Money open;
        std::array<store::Money, ageBuckets.size()> buckets{};
        int laterCount = 0; // entries dated after the as-of date, which no age covers
        store::Money laterTotal;
    };
    struct Month {
        QDate first;        // the first day of the month
        ui::DateRange days; // the month's days the figures cover: none after the as-of date
        store::Money in;
        store::Money out; // negative, as the journal holds it
        store::Money net() const { return in + out; }
    };
    struct Merchant {
        QString name;
        store::Money open;
    };

    QDate asOf;
    QList<Balance> balances; // the largest first
    store::Money balanceTotal;
    Aging receivables;
    Aging payables;
    QList<Month> months;       // the twelve months up to the as-of date, the oldest first
    QList<Merchant> owingUs;   // the customers who owe the most, the most first
    QList<Merchant> owedByUs;  // the suppliers the shop owes the most
    QDate settledHistoryStart; // from when paid-off entries are kept; invalid: always

    const Aging& aging(Side side) const { return side == Side::Payable ? payables : receivables; }
    const QList<Merchant>& topMerchants(Side side) const { return side == Side::Payable ? owedByUs : owingUs; }
    // The twelve months together.
    store::Money totalIn() const;
    store::Money totalOut() const;
    // What the figures leave out or cannot know, one line each: entries dated after the as-of date, paid-off
    // entries from before the ledger kept them.
    QStringList notes() const;
};

// How many merchants each top list holds.
constexpr int topMerchantCount = 10;
// The months the flow of money covers.
constexpr int flowMonths = 12;

// The period of the flow of money: the first day of the eleventh month before the as-of date's, to that date.
ui::DateRange flowPeriod(QDate asOf);
// Reads every figure on one consistent view of the ledger.
OverviewFigures loadOverview(store::Connection& connection, QDate asOf);

} // namespace reports
