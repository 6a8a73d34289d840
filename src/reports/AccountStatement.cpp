/*
 * Loads one merchant's account statement from the store and lays it out as a printable table
 * document. loadStatement runs, one after another on a single query, the open entries, the
 * settlements in the period, the merchant totals and the count of later entries built from the
 * filter, and adds the merchant's contact details and settledHistoryStart. statementDocument then
 * turns this into header particulars, three tables and closing lines. The closing lines hold the
 * total in words and figures, the notes, and a line for the merchant's signature.
 */
#include "reports/AccountStatement.h"

#include "reports/AmountInWords.h"
#include "store/TDM1.h"

namespace reports {

using store::Money;
using store::Statement;

namespace {

// ISO form, yyyy-MM-dd.
QString shortDate(QDate date) {
    return date.toString(Qt::ISODate);
}

} // namespace

// Takes the first matching merchant row by rowid. With no row, only the name is filled and
// contact, phone and address stay empty.
MerchantDetails merchantDetails(store::Connection& connection, const QString& name) {
    store::Query query(connection);
    query.setSql(Statement("select 联系人, 联系电话, 地址 from 商家 where 商家名称='{name}' order by rowid limit 1")
                     .text(QStringLiteral("name"), name));
    query.open();
    MerchantDetails details{name, {}, {}, {}};
    if (!query.eof()) {
        details.contact = query.text(QStringLiteral("联系人"));
        details.phone = query.text(QStringLiteral("联系电话"));
        details.address = query.text(QStringLiteral("地址"));
    }
    return details;
}

AccountStatement loadStatement(store::Connection& connection, const AgingFilter& filter, QDate from, QDate to,
                               const QString& storeName) {
    AccountStatement statement;
    statement.filter = filter;
    statement.from = from;
    statement.to = to;
    statement.storeName = storeName;
    statement.merchant = merchantDetails(connection, filter.merchant);

    store::Query query(connection);
    query.setSql(openEntriesStatement(filter));
    // Each entry's age is counted by ageInDays from its ISO date to filter.asOf.
    for (query.open(); !query.eof(); query.next()) {
        const QString date = query.text(QStringLiteral("日期"));
        statement.entries << AccountStatement::OpenEntry{
            date, query.text(QStringLiteral("分店")), ageInDays(QDate::fromString(date, Qt::ISODate), filter.asOf),
            query.money(QStringLiteral("金额")), query.text(QStringLiteral("说明"))};
    }
    query.setSql(settlementsStatement(filter, from, to));
    for (query.open(); !query.eof(); query.next()) {
        statement.settlements << AccountStatement::Settlement{
            query.text(QStringLiteral("日期")), query.text(QStringLiteral("银行账户")),
            query.money(QStringLiteral("金额")), query.text(QStringLiteral("说明")),
            query.text(QStringLiteral("经手人"))};
        // The settled total is summed from the rows loaded, while the open total below comes from
        // the totals query.
        statement.settledTotal += statement.settlements.last().amount;
    }
    query.setSql(merchantTotalsStatement(filter));
    query.open();
    // With no totals row, openTotal and every bucket keep their default values.
    if (!query.eof()) {
        statement.openTotal = query.money(QStringLiteral("未结金额"));
        // Bucket fields are read in ageBuckets order, the same order statementDocument uses for
        // the aging captions.
        for (std::size_t i = 0; i < ageBuckets.size(); ++i)
            statement.buckets[i] = query.money(QString::fromUtf8(ageBuckets[i].field));
    }
    // Count and total of the entries dated after the cut-off date; they feed only
    // laterEntriesNote.
    query.setSql(laterEntriesStatement(filter, true));
    query.open();
    statement.laterCount = int(query.integer(QStringLiteral("笔数")));
    statement.laterTotal = query.money(QStringLiteral("金额"));
    query.close();
    statement.historyStart = settledHistoryStart(connection);
    return statement;
}

QString laterEntriesNote(int count, Money total) {
    // Empty, so that statementNotes leaves the note out.
    if (count == 0)
        return {};
    return QStringLiteral("另有 %1 笔日期晚于截止日期的款项（合计 %2 元）未计入。")
        .arg(count)
        .arg(total.toDisplayString());
}

// Later-entries note first, then the settled-history note, keeping only the non-empty ones.
QStringList statementNotes(const AccountStatement& statement) {
    QStringList notes;
    for (const QString& note : {laterEntriesNote(statement.laterCount, statement.laterTotal),
                                settledHistoryNote(statement.filter.asOf, statement.historyStart)})
        if (!note.isEmpty())
            notes << note;
    return notes;
}

output::TableDocument statementDocument(const AccountStatement& s) {
    const SideNames& names = namesOf(s.filter.side);
    output::TableDocument document;
    document.title = s.storeName + QString::fromUtf8(names.statementTitle);
    // An empty branch filter means all branches, and the page says so.
    const QString branch = s.filter.branch.isEmpty() ? QStringLiteral("全部分店") : s.filter.branch;
    document.particulars = {
        {QStringLiteral("商家：") + s.merchant.name, QStringLiteral("截止日期：") + shortDate(s.filter.asOf)},
        {QStringLiteral("联系人：") + s.merchant.contact, QStringLiteral("联系电话：") + s.merchant.phone},
        {QStringLiteral("地址：") + s.merchant.address},
        {QStringLiteral("分店：") + branch,
         QStringLiteral("结账期间：%1 至 %2").arg(shortDate(s.from), shortDate(s.to))},
    };

    constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    output::DocumentTable entries;
    entries.heading = QStringLiteral("一、未结款项（截至 %1）").arg(shortDate(s.filter.asOf));
    // Second values are column widths; amounts are right-aligned, remarks left-aligned, and the
    // other columns keep the default alignment.
    entries.columns = {{QStringLiteral("序号"), 9},         {QStringLiteral("日期"), 19},
                       {QStringLiteral("分店"), 20},        {QStringLiteral("账龄(天)"), 13},
                       {QStringLiteral("金额"), 22, right}, {QStringLiteral("说明"), 45, left}};
    for (qsizetype i = 0; i < s.entries.size(); ++i) {
        const AccountStatement::OpenEntry& e = s.entries[i];
        // Sequence numbers start at 1.
        entries.rows << QStringList{QString::number(i + 1),     e.date,  e.branch, QString::number(e.ageDays),
                                    e.amount.toDisplayString(), e.remark};
    }
    // The entry count sits under the age column and openTotal under the amount column.
    entries.closingRow = {
        QStringLiteral("合计"),        QString(), QString(), QStringLiteral("%1 笔").arg(s.entries.size()),
        s.openTotal.toDisplayString(), QString()};
    entries.emptyText = QStringLiteral("无未结款项");

    output::DocumentTable settlements;
    settlements.heading = QStringLiteral("二、本期结账记录（%1 至 %2）").arg(shortDate(s.from), shortDate(s.to));
    settlements.columns = {{QStringLiteral("序号"), 9},        {QStringLiteral("日期"), 19},
                           {QStringLiteral("银行账户"), 26},   {QString::fromUtf8(names.settledCaption), 22, right},
                           {QStringLiteral("说明"), 38, left}, {QStringLiteral("经手人"), 14}};
    for (qsizetype i = 0; i < s.settlements.size(); ++i) {
        const AccountStatement::Settlement& p = s.settlements[i];
        settlements.rows << QStringList{QString::number(i + 1),     p.date,   p.account,
                                        p.amount.toDisplayString(), p.remark, p.handler};
    }
    // The count sits under the account column and settledTotal under the amount column.
    settlements.closingRow = {
        QStringLiteral("合计"),           QString(), QStringLiteral("%1 笔").arg(s.settlements.size()),
        s.settledTotal.toDisplayString(), QString(), QString()};
    settlements.emptyText = QStringLiteral("本期无结账记录");

    output::DocumentTable aging;
    aging.heading = QStringLiteral("三、账龄分析");
    QStringList amounts;
    // One column per age bucket plus a total column, filled by a single row of amounts.
    for (std::size_t i = 0; i < ageBuckets.size(); ++i) {
        aging.columns << output::DocumentColumn{QString::fromUtf8(ageBuckets[i].caption), 20, right};
        amounts << s.buckets[i].toDisplayString();
    }
    aging.columns << output::DocumentColumn{QStringLiteral("合计"), 22, right};
    amounts << s.openTotal.toDisplayString();
    aging.rows << amounts;

    document.tables = {entries, settlements, aging};
    // The amount in Chinese words beside the figure rounded to cents.
    document.closingLines << QStringLiteral("未结金额合计：人民币（大写）%1　　（小写）¥%2")
                                 .arg(amountInWords(s.openTotal), s.openTotal.roundedToCents().toDisplayString());
    document.closingLines << statementNotes(s);
    // After the notes come a fixed explanation, a blank line and the line for the merchant's seal
    // and date.
    document.closingLines << QStringLiteral("注：金额为截止日期当天的未结金额，账龄按款项日期计算至截止日期。")
                          << QString()
                          << QStringLiteral(
                                 "核对无误请签章确认。　　商家确认（签章）：__________________　　日期：____________");
    return document;
}

} // namespace reports
