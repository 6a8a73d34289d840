/*
 * Builds the cash-book query from a CashBookFilter in two passes. It first picks at most one
 * applicable condition as the lead and lays the conditions out in an order fixed per kind, with
 * one slot for the lead. It then writes them out with blank counts that depend on the kind, the
 * lead and the position, and binds each filter value that is set. The sign condition is written as
 * a literal comparison and binds nothing.
 */
#include "reports/CashBookStatements.h"

#include <QList>

namespace reports {

namespace {

// Sign is the comparison on 支出金额 that separates income from expenditure; it applies to every kind
// but All.
enum class Piece { Account, Branch, Dates, Person, Description, Sign };

struct Condition {
    Piece piece;
    QString text;
    // Only the condition placed in the lead slot has this set; the blank counts below depend on
    // it.
    bool lead = false; // stands at the movable lead position
};

QString conditionText(Piece piece, CashKind kind) {
    switch (piece) {
    case Piece::Account:
        return QStringLiteral("银行账户='{account}'");
    case Piece::Branch:
        return QStringLiteral("分店='{branch}'");
    case Piece::Dates:
        return QStringLiteral("日期 between #{from}# and #{to}#");
    case Piece::Person:
        return QStringLiteral("提款人='{person}'");
    case Piece::Description:
        return QStringLiteral("支出说明='{description}'");
    case Piece::Sign:
        return kind == CashKind::Income ? QStringLiteral("支出金额>=0") : QStringLiteral("支出金额<=0");
    }
    return {};
}

} // namespace

store::Statement cashBookStatement(const CashBookFilter& filter) {
    const bool datesApply = filter.dates.has_value();
    auto applies = [&](Piece piece) {
        switch (piece) {
        case Piece::Account:
            return filter.account.has_value();
        case Piece::Branch:
            return filter.branch.has_value();
        case Piece::Dates:
            return datesApply;
        case Piece::Person:
            return filter.person.has_value();
        case Piece::Description:
            return filter.description.has_value();
        case Piece::Sign:
            return filter.kind != CashKind::All;
        }
        return false;
    };

    // One condition moves to the lead: the dates, else the description, else the person, else the sign for
    // income or the branch for all kinds.
    std::optional<Piece> lead;
    // None of the three orders has a Dates place besides the lead slot, so dates, when set, always
    // enter the text through the lead.
    for (Piece candidate : {Piece::Dates, Piece::Description, Piece::Person})
        if (!lead && applies(candidate))
            lead = candidate;
    // Expenditure gets no fallback lead, so its sign stays at its own place after the branch.
    if (!lead && filter.kind == CashKind::Income)
        lead = Piece::Sign;
    if (!lead && filter.kind == CashKind::All && applies(Piece::Branch))
        lead = Piece::Branch;

    // Each kind's order, with L for the lead position.
    QList<std::optional<Piece>> order;
    switch (filter.kind) {
    case CashKind::All:
        order = {std::nullopt, Piece::Account, Piece::Branch, Piece::Description, Piece::Person};
        break;
    case CashKind::Income:
        order = {Piece::Account, std::nullopt, Piece::Branch, Piece::Sign, Piece::Description, Piece::Person};
        break;
    case CashKind::Expenditure:
        order = {Piece::Account, Piece::Branch, std::nullopt, Piece::Sign, Piece::Description, Piece::Person};
        break;
    }

    QList<Condition> conditions;
    // nullopt is the lead slot: the lead is written there and skipped at its own place, so no
    // condition appears twice.
    for (const std::optional<Piece>& place : std::as_const(order)) {
        if (!place) {
            if (lead)
                conditions.append({*lead, conditionText(*lead, filter.kind), true});
        } else if (*place != lead && applies(*place)) {
            conditions.append({*place, conditionText(*place, filter.kind)});
        }
    }

    // The joints have always carried one, two or three blanks; kept as they were, read alike by the database.
    auto blanksAfter = [&](const Condition& condition, bool last) {
        // Example, kind All with account and branch: the branch leads and gets one blank after it,
        // while the account, not leading and last, gets three, giving "(分店='{branch}') and
        // (银行账户='{account}')   order by".
        if (filter.kind == CashKind::All && !condition.lead &&
            (condition.piece == Piece::Account || condition.piece == Piece::Branch))
            return last && lead == Piece::Branch ? 3 : 2;
        // Example, Income with account and branch: the sign leads, and the branch comes last and
        // so gets one blank, giving "where (银行账户='{account}') and (支出金额>=0) and (分店='{branch}')
        // order by 提款人,日期".
        if (filter.kind == CashKind::Income && !condition.lead && condition.piece == Piece::Branch && !last)
            return 2;
        return 1;
    };

    // With no condition the result is the same text as cashBookShowAll.
    QString text = QStringLiteral("SELECT  *  FROM   日常支出记录");
    if (conditions.isEmpty()) {
        text += QStringLiteral("  order by 提款人,日期");
    } else if (conditions.size() == 1) {
        // A single condition has no parentheses, e.g. Expenditure alone gives "where 支出金额<=0 order
        // by 提款人,日期".
        text += QStringLiteral(" where ") + conditions.first().text +
                QString(blanksAfter(conditions.first(), true), u' ') + QStringLiteral("order by 提款人,日期");
    } else {
        text += QStringLiteral(" where");
        for (qsizetype i = 0; i < conditions.size(); ++i) {
            const Condition& condition = conditions[i];
            if (i > 0)
                text += QStringLiteral("and");
            // The dates and the person carry a blank of their own when they lead.
            const bool ownBlank =
                condition.lead && (condition.piece == Piece::Dates || condition.piece == Piece::Person);
            // A leading dates condition therefore reads "where  (日期 between …)", with two blanks.
            text += QString(ownBlank ? 2 : 1, u' ') + u'(' + condition.text + u')';
            text += QString(blanksAfter(condition, i + 1 == conditions.size()), u' ');
        }
        text += QStringLiteral("order by 提款人,日期");
    }

    // Only filters that are set are bound; the dates bind both ends.
    store::Statement statement(text);
    if (filter.account)
        statement.text(QStringLiteral("account"), *filter.account);
    if (filter.branch)
        statement.text(QStringLiteral("branch"), *filter.branch);
    if (filter.person)
        statement.text(QStringLiteral("person"), *filter.person);
    if (filter.description)
        statement.text(QStringLiteral("description"), *filter.description);
    if (datesApply)
        statement.date(QStringLiteral("from"), filter.dates->from).date(QStringLiteral("to"), filter.dates->to);
    return statement;
}

} // namespace reports
