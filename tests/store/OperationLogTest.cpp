#include "TestSupport.h"

#include "store/LedgerCopy.h"
#include "store/OperationLog.h"
#include "store/PeriodLock.h"
#include "store/TDM1.h"

#include <stdexcept>

using store::DM1;
using store::Statement;
using testing_support::execute;
using testing_support::sqlRows;

namespace {

class OperationLog : public testing_support::ProgramFolderTest {
protected:
    store::Connection& ledger() { return DM1.ADOConnection1; }
    // One line per log row: 操作|数据表|行键|商家|改前|改后.
    QStringList logged() const {
        return column("select 操作 || '|' || 数据表 || '|' || 行键 || '|' || 商家 || '|' || 改前 || '|' || 改后 from "
                      "操作日志 order by 序号");
    }
    qint64 addEntry(const char* day, const char* merchant, const char* amount) {
        const store::LoggedOperation operation(QStringLiteral("应收款录账"));
        store::writeLogged(ledger(), Statement("insert into 应收款 ([分店],[日期],[商家],[金额],[说明]) values "
                                               "('总店','{day}','{merchant}',{amount},'')")
                                         .inserts("应收款")
                                         .date("day", QDate::fromString(QString::fromLatin1(day), Qt::ISODate))
                                         .text("merchant", QString::fromUtf8(merchant))
                                         .number("amount", QString::fromLatin1(amount)));
        return sqlRows("select max(编号) from 应收款").value(0).value(0).toLongLong();
    }
    // After 甲公司's entry was saved and 乙公司's was not: nothing of the second is left, in the entries nor in the
    // log, and the next operation goes on from the committed head.
    void expectOnlyTheFirstEntryKeptAndTheChainGoingOn() {
        EXPECT_EQ(column("select 商家 from 应收款"), QStringList{"甲公司"});
        EXPECT_EQ(column("select 商家 from 操作日志"), QStringList{"甲公司"});
        addEntry("2026-03-03", "丙公司", "3");
        EXPECT_EQ(column("select 序号 || 商家 from 操作日志 order by 序号"), (QStringList{"1甲公司", "2丙公司"}));
        EXPECT_EQ(store::checkChain(ledger()).problem, "");
    }
};

// Every kind of write leaves one row per changed row, with the values before and after in column order, amounts
// as exact decimals, and the operation that its scope names.
TEST_F(OperationLog, RecordsEveryChangedRowWithItsValuesBeforeAndAfter) {
    const qint64 first = addEntry("2026-03-01", "甲公司", "120.5");
    const qint64 second = addEntry("2026-03-02", "乙\"公司", "80");
    {
        const store::LoggedOperation outer(QStringLiteral("应收款修改"));
        const store::LoggedOperation inner(QStringLiteral("不该出现"));
        EXPECT_EQ(store::writeLogged(ledger(), Statement("update 应收款 set 金额=金额+{amount} where 编号={number}")
                                                   .updates("应收款", "编号={number}")
                                                   .money("amount", store::Money::fromUnits(1))
                                                   .integer("number", first)),
                  1);
    }
    EXPECT_EQ(store::writeLogged(ledger(), Statement("delete  from 应收款 where 商家 like '%公司'").deletes("应收款")),
              2);

    const QString one =
        QStringLiteral("{\"编号\":%1,\"分店\":\"总店\",\"日期\":\"2026-03-01\",\"商家\":\"甲公司\",").arg(first);
    const QString two =
        QStringLiteral("{\"编号\":%1,\"分店\":\"总店\",\"日期\":\"2026-03-02\",\"商家\":\"乙\\\"公司\",").arg(second);
    EXPECT_EQ(logged(),
              (QStringList{
                  QStringLiteral("应收款录账|应收款|%1|甲公司||%2\"金额\":120.5,\"说明\":\"\"}").arg(first).arg(one),
                  QStringLiteral("应收款录账|应收款|%1|乙\"公司||%2\"金额\":80,\"说明\":\"\"}").arg(second).arg(two),
                  QStringLiteral("应收款修改|应收款|%1|甲公司|%2\"金额\":120.5,\"说明\":\"\"}|%2\"金额\":120.5001,"
                                 "\"说明\":\"\"}")
                      .arg(first)
                      .arg(one),
                  QStringLiteral("删除应收款|应收款|%1|甲公司|%2\"金额\":120.5001,\"说明\":\"\"}|").arg(first).arg(one),
                  QStringLiteral("删除应收款|应收款|%1|乙\"公司|%2\"金额\":80,\"说明\":\"\"}|").arg(second).arg(two),
              }));
    EXPECT_EQ(column("select 序号 from 操作日志 order by 序号"), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(store::chainHead(ledger()).position, 5);
}

// An update whose new values come from a subquery with a condition of its own is read before the change by its own
// key condition.
TEST_F(OperationLog, AnUpdateWithASubqueryKeepsItsValuesBefore) {
    const qint64 first = addEntry("2026-03-01", "甲公司", "1");
    addEntry("2026-03-02", "乙公司", "2");
    execute("insert into 商家([商家名称],[备注]) values ('甲公司','老客户')");
    EXPECT_EQ(store::writeLogged(ledger(), Statement("update 应收款 set 说明=(select 备注 from 商家 where "
                                                     "商家名称='甲公司') where 编号={number}")
                                               .updates("应收款", "编号={number}")
                                               .integer("number", first)),
              1);
    EXPECT_EQ(logged().last(),
              QStringLiteral("修改应收款|应收款|%1|甲公司|{\"编号\":%1,\"分店\":\"总店\",\"日期\":"
                             "\"2026-03-01\",\"商家\":\"甲公司\",\"金额\":1,\"说明\":\"\"}|{\"编号\":%1,"
                             "\"分店\":\"总店\",\"日期\":\"2026-03-01\",\"商家\":\"甲公司\",\"金额\":1,"
                             "\"说明\":\"老客户\"}")
                  .arg(first));
}

// The log goes by what a write declares; a write that declares nothing, or other than its text does, is refused
// before it changes anything.
TEST_F(OperationLog, RefusesAWriteThatDoesNotDeclareWhatItWrites) {
    const qint64 first = addEntry("2026-03-01", "甲公司", "1");
    const Statement refused[] = {
        Statement("update 应收款 set 金额=2 where 编号={n}").integer("n", first),
        Statement("update 应收款 set 金额=2 where 编号={n}").updates("应付款", "编号={n}").integer("n", first),
        Statement("update 应收款 set 金额=2 where 编号={n}").updates("应收款", "编号>0").integer("n", first),
        Statement("update 应收款 set 金额=2 where 编号={n}").deletes("应收款").integer("n", first),
        Statement("delete from 应收款 where 编号={n}").updates("应收款", "编号={n}").integer("n", first),
    };
    for (const Statement& statement : refused) {
        SCOPED_TRACE(statement.templateText().toStdString());
        EXPECT_THROW(store::writeLogged(ledger(), statement), store::DbError);
    }
    EXPECT_EQ(column("select 金额 from 应收款"), QStringList{"10000"});
    EXPECT_EQ(logged().size(), 1);
}

// A failure anywhere in the operation after its changes takes the log rows with the changes.
TEST_F(OperationLog, RowsGoWithAFailedTransaction) {
    addEntry("2026-03-01", "甲公司", "1");
    EXPECT_THROW(ledger().transaction([&] {
        addEntry("2026-03-02", "乙公司", "2");
        store::logSummary(ledger(), QStringLiteral("商家"), QJsonObject{{QStringLiteral("导入条数"), 3}});
        throw std::runtime_error("after the change");
    }),
                 std::runtime_error);
    expectOnlyTheFirstEntryKeptAndTheChainGoingOn();
}

// The log's rows go to the ledger last, with the commit: when they cannot be written, the operation is not saved
// either, and the next operation goes on from the head as it was.
TEST_F(OperationLog, AnOperationWhoseLogRowsCannotBeWrittenIsNotSaved) {
    addEntry("2026-03-01", "甲公司", "1");
    execute(testing_support::onServer()
                ? "alter table 操作日志 add constraint 不收乙公司 check (商家 <> '乙公司')"
                : "create trigger 不收乙公司 before insert on 操作日志 when new.商家 = '乙公司' begin select "
                  "raise(abort, 'refused'); end");
    EXPECT_THROW(addEntry("2026-03-02", "乙公司", "2"), store::DbError);
    expectOnlyTheFirstEntryKeptAndTheChainGoingOn();
}

// A head row removed outside the program is put back by the next operation, once, from the log's last row.
TEST_F(OperationLog, AMissingHeadRowIsPutBackOnce) {
    addEntry("2026-03-01", "甲公司", "1");
    execute("delete from 操作日志链头");
    addEntry("2026-03-02", "乙公司", "2");
    addEntry("2026-03-03", "丙公司", "3");
    EXPECT_EQ(column("select 序号 from 操作日志链头"), QStringList{"3"});
    const store::ChainCheck check = store::checkChain(ledger());
    EXPECT_EQ(check.rows, 3);
    EXPECT_EQ(check.problem, QString());
}

// The chain is built over text both engines keep alike, so a ledger copied to the other kind (or to a file, as a
// server's backup is) still verifies there, and goes on from the same head.
TEST_F(OperationLog, ACopiedLedgerStillVerifies) {
    addEntry("2026-03-01", "甲公司", "12.34");
    store::setLockDate(ledger(), QDate(2025, 12, 31));
    store::Connection copy;
    copy.open(path(QStringLiteral("copy.mdb")));
    store::copyLedger(ledger(), copy);
    const store::ChainCheck check = store::checkChain(copy);
    EXPECT_EQ(check.rows, 2);
    EXPECT_EQ(check.problem, QString());
    EXPECT_EQ(store::chainHead(copy).hash, store::chainHead(ledger()).hash);
    EXPECT_EQ(store::lockDate(copy), std::optional<QDate>(QDate(2025, 12, 31)));
    copy.close();
}

// A log written before, whose hashes were taken over the text of Qt's own JSON writer, still verifies, control
// characters, quotes, backslashes and a character beyond the basic plane included; the chain goes on from it.
TEST_F(OperationLog, AChainWrittenBeforeStillVerifies) {
    const QString merchant = QString::fromUtf8("甲\"公司\\分\b店\f\x01\n\xF0\x9F\x98\x80");
    const QList<QVariantList> rows{
        {1, "2026-03-01T01:02:03.004Z", "2026-03-01 09:02:03", "系统管理员", "柜台", "应收款录账", "应收款", "7",
         merchant, "", "{\"商家\":\"甲\\\"公司\\\\分店\",\"说明\":\"第一行\\n第二行\\t\\b\\f\\u0001 😀\"}",
         "6cffcfeff9d1594e47a4e9d65967baa3fdc12b78ded72a7e2787ed2324b2ca66"},
        {2, "2026-03-02T10:00:00.000Z", "2026-03-02 18:00:00", "张三", "后台", "商家导入", "商家", "", "", "",
         "{\"导入条数\":3}", "6a2360b810a7d8233cb1db01bac0f4375906e571d4cd0ec5508d84ad72c70629"},
    };
    const auto insert = ledger().prepare(QStringLiteral(
        "insert into 操作日志 (序号,时间,本地时间,操作员,电脑,操作,数据表,行键,商家,改前,改后,哈希) values "
        "(?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const QVariantList& row : rows)
        insert->run(row);
    ledger().prepare(QStringLiteral("update 操作日志链头 set 序号=?, 哈希=?"))->run({2, rows[1][11]});
    EXPECT_EQ(store::checkChain(ledger()).problem, QString());

    addEntry("2026-03-03", "乙公司", "3");
    const store::ChainCheck check = store::checkChain(ledger());
    EXPECT_EQ(check.rows, 3);
    EXPECT_EQ(check.problem, QString());
}

struct Tampering {
    const char* name;
    const char* sql;
    qint64 brokenAt;
};

void PrintTo(const Tampering& tampering, std::ostream* out) {
    *out << tampering.name;
}

class ChainCheck : public OperationLog, public ::testing::WithParamInterface<Tampering> {};

// A change made with a database tool, not through the program, is found at the first row where the chain breaks.
TEST_P(ChainCheck, FindsTheFirstBrokenRow) {
    for (const char* merchant : {"甲", "乙", "丙", "丁"})
        addEntry("2026-03-01", merchant, "10");
    ASSERT_EQ(store::checkChain(ledger()).rows, 4);
    ASSERT_FALSE(store::checkChain(ledger()).brokenAt.has_value());

    execute(QString::fromUtf8(GetParam().sql));
    const store::ChainCheck check = store::checkChain(ledger());
    EXPECT_EQ(check.brokenAt, std::optional<qint64>(GetParam().brokenAt)) << check.problem.toStdString();
    EXPECT_FALSE(check.problem.isEmpty());
    logTampered = true;
}

INSTANTIATE_TEST_SUITE_P(
    Tamperings, ChainCheck,
    ::testing::Values(
        Tampering{"AmountEdited", "update 操作日志 set 改后=replace(改后, '\"金额\":10', '\"金额\":1') where 序号=2",
                  2},
        Tampering{"OperatorEdited", "update 操作日志 set 操作员='别人' where 序号=3", 3},
        Tampering{"MiddleRowDeleted", "delete from 操作日志 where 序号=2", 2},
        Tampering{"LastRowDeleted", "delete from 操作日志 where 序号=4", 4},
        Tampering{
            "RowInserted",
            "insert into 操作日志 (序号,时间,本地时间,操作员,电脑,操作,数据表,行键,商家,改前,改后,哈希) select 5,时间,"
            "本地时间,操作员,电脑,操作,数据表,'99',商家,改前,改后,哈希 from 操作日志 where 序号=4",
            5},
        Tampering{"HeadMovedOn", "update 操作日志链头 set 序号=5", 5},
        Tampering{"HashEdited", "update 操作日志 set 哈希=upper(哈希) where 序号=1", 1}),
    [](const auto& info) { return std::string(info.param.name); });

class PeriodLockRule : public OperationLog {};

// A write that touches a row dated on or before the lock date, before or after the change, is refused with the lock
// date named, and nothing of it stays; the rows after the date are as open as ever.
TEST_F(PeriodLockRule, RefusesEveryWriteThatTouchesTheClosedPeriod) {
    const qint64 old = addEntry("2025-12-31", "旧账", "10");
    const qint64 open = addEntry("2026-01-01", "新账", "20");
    store::setLockDate(ledger(), QDate(2025, 12, 31));
    EXPECT_EQ(store::lockDate(ledger()), std::optional<QDate>(QDate(2025, 12, 31)));
    const int logRows = column("select 序号 from 操作日志").size();

    const std::pair<const char*, Statement> refused[] = {
        {"added",
         Statement("insert into 应收款 ([日期],[商家],[金额]) values ('2025-06-30','补录',1)").inserts("应收款")},
        {"changed",
         Statement("update 应收款 set 金额=1 where 编号={n}").updates("应收款", "编号={n}").integer("n", old)},
        {"moved into it", Statement("update 应收款 set 日期='2025-12-01' where 编号={n}")
                              .updates("应收款", "编号={n}")
                              .integer("n", open)},
        {"deleted", Statement("delete from 应收款 where 编号={n}").deletes("应收款").integer("n", old)},
    };
    for (const auto& [what, statement] : refused) {
        try {
            store::writeLogged(ledger(), statement);
            ADD_FAILURE() << what << " was not refused";
        } catch (const store::PeriodLocked& refusal) {
            EXPECT_TRUE(refusal.message().contains(QStringLiteral("已关账至 2025-12-31"))) << what;
        }
    }
    EXPECT_EQ(column("select 日期 || '|' || 金额 from 应收款 order by 编号"),
              (QStringList{"2025-12-31|100000", "2026-01-01|200000"}));
    EXPECT_EQ(column("select 序号 from 操作日志").size(), logRows);

    // A settlement's own date decides: the old entry may be lowered by the caller that checked it.
    EXPECT_EQ(store::writeLogged(
                  ledger(),
                  Statement("update 应收款 set 金额=1 where 编号={n}").updates("应收款", "编号={n}").integer("n", old),
                  store::LockRule::CallerChecked),
              1);
    EXPECT_EQ(
        store::writeLogged(
            ledger(),
            Statement("update 应收款 set 金额=2 where 编号={n}").updates("应收款", "编号={n}").integer("n", open)),
        1);
    EXPECT_THROW(store::requireOpenPeriod(ledger(), QDate(2025, 12, 31)), store::PeriodLocked);
    EXPECT_NO_THROW(store::requireOpenPeriod(ledger(), QDate(2026, 1, 1)));

    store::setLockDate(ledger(), std::nullopt);
    EXPECT_EQ(store::lockDate(ledger()), std::nullopt);
    EXPECT_EQ(store::writeLogged(ledger(),
                                 Statement("delete from 应收款 where 编号={n}").deletes("应收款").integer("n", old)),
              1);
    EXPECT_EQ(column("select 操作 || '|' || 改前 || '|' || 改后 from 操作日志 where 数据表='关账' order by 序号"),
              (QStringList{"关账|{\"关账日期\":null}|{\"关账日期\":\"2025-12-31\"}",
                           "关账|{\"关账日期\":\"2025-12-31\"}|{\"关账日期\":null}"}));
}

} // namespace
