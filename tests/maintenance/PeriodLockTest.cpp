#include "TestSupport.h"

#include "funds/CashBook.h"
#include "funds/Transfers.h"
#include "ledger/Entries.h"
#include "ledger/OpeningBalances.h"
#include "ledger/Settlement.h"
#include "maintenance/HistoryDeletion.h"
#include "maintenance/Initialisation.h"
#include "maintenance/PeriodClosing.h"
#include "reports/CashBookDeletion.h"
#include "reports/Reversal.h"
#include "store/OperationLog.h"
#include "store/PeriodLock.h"
#include "store/Schema.h"
#include "store/TDM1.h"

#include <functional>

using store::DM1;
using store::Money;
using testing_support::execute;
using testing_support::sqlRows;

namespace {

// The lock date, and so the last day that cannot be written.
const QDate closed(2025, 12, 31);
const QDate open(2026, 3, 4);

// A ledger with rows on both sides of the lock date 2025-12-31 in every dated table, closed at that date.
class PeriodLock : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Numbered 1 and 2 by the ledger, as the entry window's rows are.
        execute("insert into 应收款(分店,日期,商家,金额,说明) values('总店','2025-12-20','旧客户',1000000,''),"
                "('总店','2026-02-01','新客户',2000000,'')");
        execute("insert into 应付款(分店,日期,商家,金额,说明) values('总店','2025-12-20','旧供应商',500000,'')");
        execute("insert into 应收款还款记录(编号,分店,商家,类别,银行账户,日期,金额,经手人) values"
                "('7','总店','旧客户','应收款结帐','现金账户','2025-12-15',300000,'张三'),"
                "('0',null,null,'期初应收款收入','现金账户','2025-01-01',100000,'张三'),"
                "('3',null,null,'日常收支','现金账户','2025-12-10',-20000,'张三')");
        execute("insert into 日常支出记录(ID,分店,银行账户,支出金额,日期,时间) values"
                "(3,'总店','现金账户',-20000,'2025-12-10','10:00:00')");
        maintenance::moveLockDate(closed);
    }

public:
    // Every row of every ledger table, the log included.
    static QStringList everything() {
        QStringList rows;
        for (const QString& table : store::Schema::tableNames())
            for (const QVariantList& row : sqlRows(QStringLiteral("select * from %1").arg(table))) {
                QStringList fields;
                for (const QVariant& field : row)
                    fields << (field.isNull() ? QStringLiteral("NULL") : field.toString());
                rows << table + u':' + fields.join(u'|');
            }
        return rows;
    }
    // 操作|数据表 of the log rows after the lock was set.
    QStringList logged() const {
        return column("select 操作 || '|' || 数据表 from 操作日志 where 数据表<>'关账' order by 序号");
    }
    static ledger::ChosenEntry receivable(const char* number, const char* merchant, const char* amount) {
        return {QString::fromLatin1(number),
                QStringLiteral("总店"),
                QString::fromUtf8(merchant),
                *Money::parse(QString::fromLatin1(amount)),
                {}};
    }
    static ledger::Settlement settlement(const char* amount, QDate day) {
        return {
            *Money::parse(QString::fromLatin1(amount)), QStringLiteral("现金账户"), day, {}, QStringLiteral("张三")};
    }
    // The journal row of the settlement of 2025-12-15 in a grid query of its table.
    store::QueryModel& journalRow(const char* category) {
        DM1.ADOQuery4.open(store::Statement(QStringLiteral("select * from 应收款还款记录 where 类别='%1' order by 日期")
                                                .arg(QString::fromUtf8(category))));
        return DM1.ADOQuery4;
    }
};

struct Operation {
    const char* name;
    std::function<void(PeriodLock&)> run;
};

void PrintTo(const Operation& operation, std::ostream* out) {
    *out << operation.name;
}

class RefusedOperation : public PeriodLock, public ::testing::WithParamInterface<Operation> {};

// Every writing operation refuses a date on or before the lock date, naming it, before anything is written: the
// ledger and its log stay exactly as they were.
TEST_P(RefusedOperation, RefusesTheClosedPeriodAndWritesNothing) {
    const QStringList before = everything();
    try {
        GetParam().run(*this);
        ADD_FAILURE() << "not refused";
    } catch (const store::PeriodLocked& refusal) {
        EXPECT_TRUE(refusal.message().contains(QStringLiteral("已关账至 2025-12-31")))
            << refusal.message().toStdString();
    }
    EXPECT_EQ(everything(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, RefusedOperation,
    ::testing::Values(
        Operation{"EntryAdded",
                  [](PeriodLock&) {
                      ledger::addEntry(ledger::receivablesRegister,
                                       {QStringLiteral("总店"), closed, QStringLiteral("补录"), "10", {}});
                  }},
        Operation{"ClosedEntryChanged",
                  [](PeriodLock&) {
                      ledger::changeEntry(
                          ledger::payablesRegister, "1",
                          {QStringLiteral("总店"), QDate(2025, 12, 20), QStringLiteral("旧供应商"), "50", {}},
                          {QStringLiteral("总店"), open, QStringLiteral("旧供应商"), "1", {}});
                  }},
        Operation{"EntryMovedIntoTheClosedPeriod",
                  [](PeriodLock&) {
                      ledger::changeEntry(
                          ledger::receivablesRegister, "2",
                          {QStringLiteral("总店"), QDate(2026, 2, 1), QStringLiteral("新客户"), "200", {}},
                          {QStringLiteral("总店"), closed, QStringLiteral("新客户"), "200", {}});
                  }},
        Operation{"ClosedEntryDeleted",
                  [](PeriodLock&) {
                      DM1.ADOQuery8.open(store::Statement("select * from 应收款 order by 日期,商家"));
                      const store::LoggedOperation operation(QStringLiteral("应收款删除"));
                      DM1.ADOQuery8.deleteRow(0);
                  }},
        Operation{"SettledOnAClosedDay",
                  [](PeriodLock&) {
                      ledger::settleEntry(ledger::receivables(), PeriodLock::receivable("2", "新客户", "200"),
                                          PeriodLock::settlement("50", closed));
                  }},
        Operation{"BatchSettledOnAClosedDay",
                  [](PeriodLock&) {
                      ledger::settleEntries(ledger::receivables(), {PeriodLock::receivable("2", "新客户", "200")},
                                            QStringLiteral("现金账户"), closed, QStringLiteral("张三"));
                  }},
        Operation{"OpeningBalancesOnAClosedDay",
                  [](PeriodLock&) {
                      ledger::saveOpeningBalances(Money::fromUnits(1), Money::fromUnits(2), QStringLiteral("现金账户"),
                                                  closed, QStringLiteral("张三"));
                  }},
        // The pair they replace is dated in the closed period.
        Operation{"OpeningBalancesReplacingAClosedPair",
                  [](PeriodLock&) {
                      ledger::saveOpeningBalances(Money::fromUnits(1), Money::fromUnits(2), QStringLiteral("现金账户"),
                                                  open, QStringLiteral("张三"));
                  }},
        Operation{"CashBookedOnAClosedDay",
                  [](PeriodLock&) {
                      funds::CashBooking booking;
                      booking.amount = Money::fromUnits(10000);
                      booking.account = QStringLiteral("现金账户");
                      booking.at = QDateTime(closed, QTime(18, 0));
                      funds::bookCashEntry(booking);
                  }},
        Operation{"TransferOnAClosedDay",
                  [](PeriodLock&) {
                      funds::transferBetweenAccounts({QStringLiteral("现金账户"),
                                                      QStringLiteral("工行"),
                                                      Money::fromUnits(10000),
                                                      {},
                                                      closed,
                                                      QStringLiteral("张三")});
                  }},
        Operation{"ClosedSettlementReversed",
                  [](PeriodLock& test) {
                      reports::reverseSettlement(ledger::receivables(), test.journalRow("应收款结帐"), 0, open);
                  }},
        Operation{"ClosedBookingDeleted",
                  [](PeriodLock&) {
                      DM1.ADOQuery15.open(store::Statement("select * from 日常支出记录"));
                      reports::deleteBooking(DM1.ADOQuery15, 0);
                  }},
        Operation{"HistoryOfTheClosedPeriodDeleted",
                  [](PeriodLock&) { maintenance::deleteHistoryBefore(QDate(2026, 1, 1)); }},
        Operation{"Initialised", [](PeriodLock&) { maintenance::initialiseLedger(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// What stays open: a debt of the closed period is settled today, that settlement reversed (the entry keeps its old
// date), and the open period is written as ever. Each operation logs one row per changed row, under its name.
TEST_F(PeriodLock, TheOpenPeriodStaysWritableAndEveryChangeIsLogged) {
    ledger::settleEntry(ledger::receivables(), receivable("1", "旧客户", "100"), settlement("40", open));
    EXPECT_EQ(column("select 日期 || '|' || 金额 from 应收款 where 编号=1"), QStringList{"2025-12-20|600000"});
    reports::reverseSettlement(ledger::receivables(), journalRow("应收款结帐"), 1, open);
    EXPECT_EQ(column("select 金额 from 应收款 where 编号=1"), QStringList{"1000000"});
    ledger::settleEntries(ledger::payables(), {{"1", "总店", "旧供应商", *Money::parse("50"), {}}},
                          QStringLiteral("现金账户"), open, QStringLiteral("张三"));
    ledger::addEntry(ledger::receivablesRegister, {QStringLiteral("总店"), closed.addDays(1), "新客户", "5", {}});

    EXPECT_EQ(logged(), (QStringList{"应收款结账|应收款", "应收款结账|应收款还款记录", "应收款结账冲销|应收款",
                                     "应收款结账冲销|应收款还款记录", "应付款结账|应付款", "应付款结账|应收款还款记录",
                                     "应收款录账|应收款"}));
    // The batch settlement's journal row, as an example of the values logged.
    EXPECT_EQ(column("select 行键 || '|' || 商家 || '|' || 改前 || '|' || 改后 from 操作日志 where 操作='应付款结账' "
                     "and 数据表='应付款'"),
              QStringList{"1|旧供应商|{\"编号\":1,\"分店\":\"总店\",\"日期\":\"2025-12-20\",\"商家\":\"旧供应商\","
                          "\"金额\":50,\"说明\":\"\"}|"});
}

// Moving the lock date later is the administrator's ordinary command; moving it back, or opening every period,
// takes his password again, and a wrong one changes nothing.
TEST_F(PeriodLock, MovingTheDateBackTakesTheAdministratorsPassword) {
    maintenance::moveLockDate(QDate(2026, 1, 31));
    EXPECT_EQ(store::lockDate(DM1.ADOConnection1), std::optional<QDate>(QDate(2026, 1, 31)));
    EXPECT_THROW(maintenance::moveLockDate(QDate(2026, 1, 30), QStringLiteral("猜的")), store::UserError);
    EXPECT_THROW(maintenance::moveLockDate(std::nullopt, QStringLiteral("猜的")), store::UserError);
    EXPECT_EQ(store::lockDate(DM1.ADOConnection1), std::optional<QDate>(QDate(2026, 1, 31)));
    // The administrator of a fresh ledger has no password: an empty one is his.
    maintenance::moveLockDate(QDate(2026, 1, 30), QString());
    maintenance::moveLockDate(std::nullopt, QString());
    EXPECT_EQ(store::lockDate(DM1.ADOConnection1), std::nullopt);
    EXPECT_EQ(column("select 操作 || '|' || 改后 from 操作日志 where 数据表='关账' order by 序号"),
              (QStringList{"关账|{\"关账日期\":\"2025-12-31\"}", "关账|{\"关账日期\":\"2026-01-31\"}",
                           "关账|{\"关账日期\":\"2026-01-30\"}", "关账|{\"关账日期\":null}"}));
    EXPECT_TRUE(maintenance::reopensClosedDays(QDate(2026, 1, 31), QDate(2026, 1, 1)));
    EXPECT_FALSE(maintenance::reopensClosedDays(std::nullopt, QDate(2026, 1, 1)));
    EXPECT_FALSE(maintenance::reopensClosedDays(QDate(2026, 1, 31), QDate(2026, 2, 1)));
}

// Once the lock date is moved back before them, history deletion and initialisation run, keep the log and add one
// summary row each with what they did.
TEST_F(PeriodLock, BulkOperationsKeepTheLogAndSummariseThemselves) {
    maintenance::moveLockDate(QDate(2024, 12, 31), QString());
    maintenance::deleteHistoryBefore(QDate(2026, 1, 1));
    const QString history = column("select 改后 from 操作日志 where 操作='历史数据删除'").value(0);
    EXPECT_TRUE(history.contains(QStringLiteral("\"删除此日期以前的数据\":\"2026-01-01\""))) << history.toStdString();
    EXPECT_TRUE(history.contains(QStringLiteral("\"应收款\":1"))) << history.toStdString();
    EXPECT_TRUE(history.contains(QStringLiteral("\"删除前余额\":\"38\""))) << history.toStdString();
    maintenance::initialiseLedger();
    EXPECT_EQ(column("select 操作 || '|' || 数据表 from 操作日志 order by 序号"),
              (QStringList{"关账|关账", "关账|关账", "历史数据删除|历史数据", "数据初始化|全部数据"}));
    EXPECT_EQ(store::lockDate(DM1.ADOConnection1), std::optional<QDate>(QDate(2024, 12, 31)));
    EXPECT_EQ(store::checkChain(DM1.ADOConnection1).rows, 4);
}

} // namespace
