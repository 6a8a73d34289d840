/*
 * Tests bookCashEntry, transferBetweenAccounts and openBalanceList on the ledger that FundsTest
 * prepares, reading the tables back as rows joined with '|'. A cash booking writes one row to
 * 日常支出记录 and one to the journal 应收款还款记录 under a shared number, and a failed insert into either
 * table stores neither. A transfer writes two unnumbered journal rows with opposite signs, and the
 * balance list sums the journal per account name. failInsertsInto sets up a temporary trigger that
 * the tests drop afterwards, so that later inserts work.
 */
#include "FundsTest.h"

#include "funds/Balances.h"
#include "funds/CashBook.h"
#include "funds/Transfers.h"
#include "store/DbError.h"

using funds::BookingType;
using funds::CashBooking;
using funds_testing::units;
using store::DM1;
using store::Money;

namespace {

Money yuan(const char* text) {
    // The parse result is dereferenced unchecked, so every literal passed in must parse.
    return *Money::parse(QString::fromLatin1(text));
}

CashBooking booking(BookingType type, const char* amount, QTime at = QTime(9, 30, 0)) {
    // Fixed person, account, handler, branch, description and date; tests change single fields
    // where they need to.
    return {type,
            yuan(amount),
            QStringLiteral("张三"),
            QStringLiteral("现金账户"),
            QStringLiteral("李四"),
            QStringLiteral("总店"),
            QStringLiteral("水电费"),
            QDateTime(QDate(2026, 3, 4), at)};
}

class CashBookTest : public funds_testing::FundsTest {};

TEST_F(CashBookTest, BothRowsCarryTheSameNumberAndSignedAmount) {
    struct Case {
        BookingType type;
        const char* amount;
        const char* stored;
    };
    const Case cases[] = {
        {BookingType::Expenditure, "25.5", "-25.5"},
        {BookingType::Income, "25.5", "25.5"},
        {BookingType::Expenditure, "0", "0"},
        {BookingType::Expenditure, "0.0001", "-0.0001"},
        {BookingType::Income, "123456789.1234", "123456789.1234"},
    };
    // Numbers start at 1 on the empty ledger and rise by one per booking.
    qint64 expected = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(funds::bookCashEntry(booking(c.type, c.amount)), expected);
        const QString id = QString::number(expected);
        EXPECT_EQ(cashBook().last(),
                  id + "|总店|现金账户|" + units(c.stored) + "|张三|李四|水电费|2026-03-04|09:30:00");
        // The journal row carries the same number and signed amount, with the category 日常收支.
        EXPECT_EQ(journalRows().last(),
                  id + "|总店|日常收支|现金账户|2026-03-04|" + units(c.stored) + "|<null>|<null>|李四");
        ++expected;
    }
}

TEST_F(CashBookTest, TheNumberFollowsTheLargestAndIsTakenAgainAfterTheNewestIsDeleted) {
    funds::bookCashEntry(booking(BookingType::Income, "1"));
    funds::bookCashEntry(booking(BookingType::Income, "2"));
    run("delete from 日常支出记录 where ID=2");
    // Numbers follow the largest ID in 日常支出记录: after 1 and 2, deleting 2 gives 2 again; moving 2
    // to 40 gives 41.
    EXPECT_EQ(funds::bookCashEntry(booking(BookingType::Income, "3")), 2);
    run("update 日常支出记录 set ID=40 where ID=2");
    EXPECT_EQ(funds::bookCashEntry(booking(BookingType::Income, "4")), 41);
    // The journal keeps its own rows, since deleting from the cash book left journal row 2, hence
    // 1, 2, 2, 41.
    EXPECT_EQ(column("select 编号 from 应收款还款记录 order by rowid"), (QStringList{"1", "2", "2", "41"}));
}

TEST_F(CashBookTest, TheTimeHoldsHoursMinutesAndSeconds) {
    const std::pair<QTime, const char*> cases[] = {
        {QTime(14, 5, 9), "14:05:09"}, {QTime(0, 0, 0), "00:00:00"}, {QTime(23, 59, 59), "23:59:59"}};
    for (const auto& [at, stored] : cases) {
        funds::bookCashEntry(booking(BookingType::Income, "1", at));
        EXPECT_EQ(column("select 时间 from 日常支出记录 order by ID desc limit 1"), QStringList{stored});
    }
}

TEST_F(CashBookTest, QuotesAreStoredAsTyped) {
    CashBooking quoted = booking(BookingType::Expenditure, "5");
    quoted.person = QStringLiteral("O'Brien");
    // SQL text must be stored literally, and 银行账户 keeping its one row shows it was not run.
    quoted.description = QStringLiteral("'); delete from 银行账户; --");
    quoted.handler = QStringLiteral("it's");
    funds::bookCashEntry(quoted);
    EXPECT_EQ(column("select 提款人 || '/' || 支出说明 || '/' || 经手人 from 日常支出记录"),
              QStringList{"O'Brien/'); delete from 银行账户; --/it's"});
    EXPECT_EQ(column("select 经手人 from 应收款还款记录"), QStringList{"it's"});
    EXPECT_EQ(column("select count(*) from 银行账户"), QStringList{"1"});
}

TEST_F(CashBookTest, AFailureOfEitherStatementStoresNeither) {
    funds::bookCashEntry(booking(BookingType::Income, "7"));
    const QStringList cashBefore = cashBook();
    const QStringList journalBefore = journalRows();
    for (const char* table : {"日常支出记录", "应收款还款记录"}) {
        SCOPED_TRACE(table);
        // Makes an insert into this table fail with the disk-full message; each table is tried in
        // turn.
        failInsertsInto(QString::fromUtf8(table), 1);
        try {
            funds::bookCashEntry(booking(BookingType::Expenditure, "25.5"));
            ADD_FAILURE() << "no error";
        } catch (const store::DbError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("磁盘已满"))) << error.message().toStdString();
        }
        run("drop trigger temp.insert_fails");
        EXPECT_EQ(cashBook(), cashBefore);
        EXPECT_EQ(journalRows(), journalBefore);
    }
    // No transaction is left open, and the next number is 2, so the failed bookings took no
    // numbers.
    EXPECT_FALSE(DM1.ADOConnection1.inTransaction());
    EXPECT_EQ(funds::bookCashEntry(booking(BookingType::Income, "1")), 2);
}

class TransferTest : public funds_testing::FundsTest {
protected:
    static funds::Transfer transfer(const char* amount, const QString& remark = QStringLiteral("备用金")) {
        return {QStringLiteral("甲账户"), QStringLiteral("乙账户"), yuan(amount), remark,
                QDate(2026, 3, 4),        QStringLiteral("王五")};
    }
};

TEST_F(TransferTest, TheReceivingAccountGainsWhatTheGivingOneLoses) {
    journal("甲账户", "30");
    journal("乙账户", "12.34");
    const QString before = total();
    struct Case {
        const char* amount;
        const char* received;
        const char* given;
    };
    // Nothing checks the sign or the giving account's money: a negative amount swaps the signs, and 甲 may
    // go below zero.
    const Case cases[] = {{"100", "100", "-100"}, {"-50", "-50", "50"}, {"0.0001", "0.0001", "-0.0001"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        funds::transferBetweenAccounts(transfer(c.amount));
        const QStringList rows = journalRows();
        ASSERT_GE(rows.size(), 2);
        // The receiving account's row comes before the giving account's, and neither row has a
        // number.
        EXPECT_EQ(rows[rows.size() - 2],
                  "<null>|<null>|账户间资金转移|乙账户|2026-03-04|" + units(c.received) + "|<null>|备用金|王五");
        EXPECT_EQ(rows.last(),
                  "<null>|<null>|账户间资金转移|甲账户|2026-03-04|" + units(c.given) + "|<null>|备用金|王五");
        // Each transfer leaves the total of the journal unchanged.
        EXPECT_EQ(total(), before);
    }
    // 甲 ends at 30 − 100 + 50 − 0.0001 = −20.0001.
    EXPECT_EQ(column("select sum(金额) from 应收款还款记录 where 银行账户='甲账户'"), QStringList{units("-20.0001")});
}

TEST_F(TransferTest, AFailureOfTheSecondRowStoresNeither) {
    failInsertsInto(QStringLiteral("应收款还款记录"), 1);
    EXPECT_THROW(funds::transferBetweenAccounts(transfer("100")), store::DbError);
    // The first journal row goes too, and no transaction is left open.
    EXPECT_TRUE(journalRows().isEmpty());
    EXPECT_FALSE(DM1.ADOConnection1.inTransaction());
}

TEST_F(TransferTest, QuotesAreStoredAsTyped) {
    funds::Transfer quoted = transfer("1", QStringLiteral("it's '1'--"));
    quoted.from = QStringLiteral("O'Neil");
    funds::transferBetweenAccounts(quoted);
    EXPECT_EQ(column("select 银行账户 || '/' || 说明 from 应收款还款记录 order by rowid"),
              (QStringList{"乙账户/it's '1'--", "O'Neil/it's '1'--"}));
}

class BalanceListTest : public funds_testing::FundsTest {};

TEST_F(BalanceListTest, OneRowPerAccountOfTheJournal) {
    // An empty journal gives no rows and a zero Money as the sum.
    funds::openBalanceList(DM1.ADOQuery13);
    EXPECT_TRUE(balanceList().isEmpty());
    EXPECT_EQ(DM1.ADOQuery13.sum("金额"), Money());

    addAccount("无流水账户"); // no journal rows: not listed
    journal("现金账户", "100", "期初应收款收入");
    journal("现金账户", "-30.5", "应付款结帐");
    journal("现金账户", "0.1", "日常收支");
    journal("现金账户", "0.2", "账户间资金转移");
    journal("已删除账户", "7"); // not in 银行账户 any more, still listed
    // Rows without an account merge into one row with an empty name: −3 + 1 = −2.
    journal("", "-3");          // no account at all: one row with an empty name
    journal("", "1");
    journal("透支账户", "-99.99");
    funds::openBalanceList(DM1.ADOQuery13);
    // 现金账户 is 100 − 30.5 + 0.1 + 0.2 = 69.8 whatever the categories; the sum is −2 − 99.99 + 69.8
    // + 7 = −25.19.
    EXPECT_EQ(balanceList(), (QStringList{":-2", "透支账户:-99.99", "现金账户:69.8", "已删除账户:7"}))
        << "in Chinese order: tou, xian, yi";
    EXPECT_EQ(DM1.ADOQuery13.sum("金额"), yuan("-25.19"));

    // Every opening reads the journal afresh.
    journal("现金账户", "0.2");
    funds::openBalanceList(DM1.ADOQuery13);
    // 69.8 + 0.2 = 70, and the sum becomes −24.99.
    EXPECT_EQ(balanceList()[2], QStringLiteral("现金账户:70"));
    EXPECT_EQ(DM1.ADOQuery13.sum("金额"), yuan("-24.99"));
}

TEST_F(BalanceListTest, AccountsComeInTheOrderOfASpreadsheetOnEitherKindOfLedger) {
    for (const char* account : {"中国银行", "现金账户", "厦门银行", "工商银行", "ABC Bank", "长沙银行", "1号柜"})
        journal(account, "1");
    funds::openBalanceList(DM1.ADOQuery13);
    // Digits first, then Latin, then Chinese by pinyin: chang, gong, xia, xian, zhong.
    EXPECT_EQ(balanceList(), (QStringList{"1号柜:1", "ABC Bank:1", "长沙银行:1", "工商银行:1", "厦门银行:1",
                                          "现金账户:1", "中国银行:1"}));
}

TEST_F(BalanceListTest, FollowsTheLedgerWhenItIsOpenedAgain) {
    journal("现金账户", "5");
    funds::openBalanceList(DM1.ADOQuery13);
    // After reopening, the query must use the new connection and still list the row.
    DM1.ADOConnection1.reopen();
    funds::openBalanceList(DM1.ADOQuery13);
    EXPECT_EQ(balanceList(), QStringList{"现金账户:5"});
}

} // namespace
