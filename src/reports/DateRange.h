#pragma once

#include <QDate>

namespace reports {

// A period of the query windows; both ends are included.
struct DateRange {
    QDate from;
    QDate to;
};

} // namespace reports
