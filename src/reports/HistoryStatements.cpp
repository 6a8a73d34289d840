/*
 * Writes the settlement-history query for one side. The side's category always comes first,
 * followed by optional account, branch, merchant and date conditions in that fixed order. The
 * blanks at each joint depend on the previous piece and on the side, and each filter is then bound
 * to the placeholders its condition names.
 */
#include "reports/HistoryStatements.h"

#include "reports/MovementStatements.h"

#include <QList>

namespace reports {

namespace {

enum class Piece { Category, Account, Branch, Merchant, Dates };

// The statements have always been written with one or two blanks at some joints; the texts are kept as
// they were (people compare them with older logs), and the database reads them alike.
int blanksBefore(Piece piece, Piece previous, bool payables, bool datesApply) {
    switch (piece) {
    case Piece::Merchant:
        // A merchant right after the category gets two blanks on payables, or on receivables when
        // no dates are set; otherwise one.
        return previous == Piece::Category && (payables || !datesApply) ? 2 : 1;
    case Piece::Dates:
        // Dates get two blanks after a branch or a merchant condition.
        return previous == Piece::Branch || previous == Piece::Merchant ? 2 : 1;
    default:
        return 1;
    }
}

} // namespace

store::Statement settlementHistoryStatement(const ledger::SettlementSide& side, const HistoryFilter& filter) {
    // The side counts as payables when its journal sign is negative.
    const bool payables = side.journalSign < 0;
    const bool datesApply = filter.dates.has_value();
    // The category value is written into the text directly rather than bound.
    const QString category = QStringLiteral("类别='%1'").arg(side.category);

    QList<std::pair<Piece, QString>> conditions;
    if (filter.account)
        conditions.append({Piece::Account, journalValueCondition(QStringLiteral("银行账户"), QStringLiteral("account"),
                                                                 *filter.account)});
    if (filter.branch)
        conditions.append(
            {Piece::Branch, journalValueCondition(QStringLiteral("分店"), QStringLiteral("branch"), *filter.branch)});
    if (filter.merchant)
        conditions.append({Piece::Merchant, journalValueCondition(QStringLiteral("商家"), QStringLiteral("merchant"),
                                                                  *filter.merchant)});
    if (datesApply)
        conditions.append({Piece::Dates, QStringLiteral("日期 between #{from}# and #{to}#")});

    QString text = QStringLiteral("select * from 应收款还款记录 where ");
    // With no filter the category stands alone, without parentheses.
    if (conditions.isEmpty()) {
        text += category + QStringLiteral(" order by 日期");
    } else {
        // Once any filter is set, the category is parenthesised and every condition is appended as
        // "and (…)".
        text += u'(' + category + u')';
        Piece previous = Piece::Category;
        for (const auto& [piece, condition] : std::as_const(conditions)) {
            text += QString(blanksBefore(piece, previous, payables, datesApply), u' ') + QStringLiteral("and (") +
                    condition + u')';
            previous = piece;
        }
        // Payables ending in a branch or merchant get two blanks before the order, e.g. branch and
        // merchant give "(类别=…) and (…) and (…)  order by 日期".
        const bool wideEnd = payables && (previous == Piece::Branch || previous == Piece::Merchant);
        text += QString(wideEnd ? 2 : 1, u' ') + QStringLiteral("order by 日期");
    }

    store::Statement statement(text);
    bindJournalValue(statement, QStringLiteral("account"), filter.account);
    bindJournalValue(statement, QStringLiteral("branch"), filter.branch);
    bindJournalValue(statement, QStringLiteral("merchant"), filter.merchant);
    // The date pair is bound only when dates apply, matching the placeholders written above.
    if (datesApply)
        statement.date(QStringLiteral("from"), filter.dates->from).date(QStringLiteral("to"), filter.dates->to);
    return statement;
}

} // namespace reports
