#pragma once

#include "store/Money.h"
#include "store/Statement.h"

#include <QDate>
#include <QString>
#include <array>

namespace store {
class Connection;
}

namespace reports {

// The receivable or the payable side of the ledger; an aging overview and a statement read one side.
enum class Side { Receivable, Payable };

struct SideNames {
    const char* table;              // 应收款 / 应付款
    const char* settlementCategory; // the journal category of its settlements
    const char* overviewTitle;      // follows the store name on the printed overview
    const char* statementTitle;     // follows the store name on the statement
    const char* settledCaption;     // the statement's column of settled amounts
};
const SideNames& namesOf(Side side);

// The age ranges, in calendar days from the entry date to the as-of date.
struct AgeBucket {
    int fromDays;
    int toDays; // -1: no upper end
    const char* caption;
    const char* field; // the overview column; the name ends in 金额 so it reads as an amount
};
inline constexpr std::array<AgeBucket, 5> ageBuckets{{
    {0, 30, "0–30天", "账龄0至30天金额"},
    {31, 60, "31–60天", "账龄31至60天金额"},
    {61, 90, "61–90天", "账龄61至90天金额"},
    {91, 180, "91–180天", "账龄91至180天金额"},
    {181, -1, "180天以上", "账龄180天以上金额"},
}};
// The bucket of an age in days; an entry without a readable date counts as the oldest.
int bucketOf(int ageDays);
int ageInDays(QDate entryDate, QDate asOf);

// What an overview or a statement reads: one side, as of a date, one branch or all, one merchant or all.
struct AgingFilter {
    Side side = Side::Receivable;
    QDate asOf;
    QString branch;   // empty: every branch
    QString merchant; // used by the statement only
};

// The figures are those of the end of the as-of date: an entry dated on or before it counts with what was
// open on it then, so settlements dated after it are added back, also to the entries they paid off in full
// (read from their copies in 已结账款).
//
// One row per merchant with entries on or before the as-of date: 商家, 联系人, 联系电话 (of the first
// 商家 row of that name, if any), 未结金额 and one amount per age bucket, the largest open total first.
// Every entry counts once, under its own merchant text.
store::Statement overviewStatement(const AgingFilter& filter);
// Works the overview's figures out once into a temporary table of the connection, replacing what it held,
// and returns the statement of its rows in the overview's order. A grid reads its row count, sums and rows
// from that table instead of grouping every entry again for each.
store::Statement prepareOverview(store::Connection& connection, const AgingFilter& filter, const QString& table);
// The same figures for the filter's merchant alone.
store::Statement merchantTotalsStatement(const AgingFilter& filter);
// The entries dated after the as-of date, which no age covers: 笔数 and 金额 (their sum, open now). With a
// merchant in the filter, that merchant's only.
store::Statement laterEntriesStatement(const AgingFilter& filter, bool oneMerchant);
// The merchant's entries open at the end of the as-of date and dated on or before it, oldest first: 编号,
// 日期, 分店, 账龄天数, 金额 (open then), 说明.
store::Statement openEntriesStatement(const AgingFilter& filter);
// The settlements journalled for the merchant between two dates: 日期, 银行账户, 金额 (the amount settled,
// positive also on the payable side, where the journal holds money out as negative), 说明, 经手人.
store::Statement settlementsStatement(const AgingFilter& filter, QDate from, QDate to);
// The merchant names a statement can be asked for: every 商家 and every merchant text on the side's entries.
store::Statement merchantNamesStatement(Side side);

// The day from which the ledger keeps the entries paid off in full (an upgraded ledger lost those paid off
// before); invalid when it has kept them all along.
QDate settledHistoryStart(store::Connection& connection);
// The note for an as-of date before that day, whose figures miss the entries paid off before it; empty for
// any other date.
QString settledHistoryNote(QDate asOf, QDate historyStart);

// A merchant's contact details: the first 商家 row of that name; empty when there is none.
struct MerchantDetails {
    QString name;
    QString contact;
    QString phone;
    QString address;
};

} // namespace reports
