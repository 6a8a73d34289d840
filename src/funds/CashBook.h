#pragma once

#include "store/Money.h"

#include <QDateTime>
#include <QString>

namespace funds {

enum class BookingType { Income, Expenditure };

// One day-to-day receipt or payment as typed in the cash-book window.
struct CashBooking {
    BookingType type = BookingType::Expenditure;
    store::Money amount; // as typed; an expenditure is stored with its sign reversed
    QString person;      // who paid in or drew out
    QString account;
    QString handler;
    QString branch;
    QString description;
    QDateTime at; // date and time of saving
};

// Writes the booking to the cash book and its "日常收支" row to the account journal, in one transaction, and
// returns its cash-book number (one more than the largest so far). A failure writes neither row.
qint64 bookCashEntry(const CashBooking& booking);

// The amount both rows store: income as typed, expenditure negated.
store::Money storedAmount(BookingType type, store::Money typed);

} // namespace funds
