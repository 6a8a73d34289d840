/*
 * Tests deleting history before a cut day, its preview, and initialising the ledger. addHistory
 * puts rows on both sides of 2026-01-01 into the dated tables and the journal, plus rows in the
 * undated tables. everything captures every row of every table, so a test can compare the whole
 * ledger before and after. Parameterised tests show that the copies of paid-off entries and their
 * start day follow the cut, and that a trigger aborting the last step leaves every table
 * unchanged, with no transaction left open.
 */
#include "LedgerFiles.h"
#include "TestSupport.h"

#include "maintenance/HistoryDeletion.h"
#include "maintenance/Initialisation.h"
#include "store/DbError.h"
#include "store/Schema.h"
#include "store/TDM1.h"

#include <QSqlQuery>
#include <QSqlRecord>

using ledger_files::run;

namespace {

class BulkOperations : public testing_support::ProgramFolderTest {
protected:
    // Rows on both sides of 2026-01-01 in every dated table; amounts in ten-thousandths of a yuan.
    void addHistory() {
        // Two tables with four days each: two rows fall before the cut and two on or after it.
        for (const char* table : {"应收款", "应付款"})
            for (const char* day : {"2025-06-30", "2025-12-31", "2026-01-01", "2026-02-01"})
                run(QStringLiteral("insert into %1(分店,日期,商家,金额) values('总店','%2','甲',1000000)")
                        .arg(QString::fromUtf8(table), QString::fromUtf8(day)));
        // An expense before the cut with a negative amount, and one on the cut day that must stay.
        run("insert into 日常支出记录(ID,分店,银行账户,支出金额,日期) values(1,'总店','现金账户',-50000,'2025-12-31')");
        run("insert into 日常支出记录(ID,分店,银行账户,支出金额,日期) values(2,'总店','现金账户',80000,'2026-01-01')");
        run("insert into 应付款还款记录(类别,日期,金额) values('旧','2025-01-01',1)");
        // Before the cut, 现金账户 has 5000000 and -1200000, 工商银行 has 2500000, and 农业银行 has nothing.
        const char* journal[][3] = {
            {"现金账户", "2025-03-01", "5000000"}, {"现金账户", "2025-12-31", "-1200000"},
            {"现金账户", "2026-01-01", "300000"},  {"工商银行", "2025-07-01", "2500000"},
            {"工商银行", "2026-02-01", "-100000"}, {"农业银行", "2026-01-05", "700000"},
        };
        for (const auto& [account, day, amount] : journal)
            run(QStringLiteral("insert into 应收款还款记录(类别,银行账户,日期,金额) values('日常收支','%1','%2',%3)")
                    .arg(QString::fromUtf8(account), QString::fromUtf8(day), QString::fromUtf8(amount)));
        // Rows in undated tables, which history deletion must leave in place.
        run("insert into 商家(商家名称,类别) values('甲','客户')");
        run("insert into 人员(用户名,密码,[1]) values('张三','x',1)");
        run("insert into 银行账户(银行账户) values('工商银行')");
        run("insert into 分店名称(分店名称) values('二店')");
    }
    // Every row of every table, for comparing the whole ledger before and after.
    QStringList everything() const {
        // Each row becomes "table:field|field"; NULL is spelled out, so a null and an empty string
        // compare as different.
        QStringList rows;
        for (const QString& table : store::Schema::tableNames()) {
            for (const QVariantList& row : testing_support::sqlRows(QStringLiteral("select * from %1").arg(table))) {
                QStringList fields;
                for (const QVariant& field : row)
                    fields << (field.isNull() ? QStringLiteral("NULL") : field.toString());
                rows << table + u':' + fields.join(u'|');
            }
        }
        return rows;
    }
    QString count(const QString& table) const {
        return column(QStringLiteral("select count(*) from %1").arg(table)).value(0);
    }
    QString balance(const QString& account) const {
        return column(QStringLiteral("select sum(金额) from 应收款还款记录 where 银行账户='%1'").arg(account)).value(0);
    }
};

TEST_F(BulkOperations, HistoryDeletionKeepsTheChosenDayAndThePreviewSaysWhatGoes) {
    addHistory();
    const QDate cut(2026, 1, 1);
    const auto preview = maintenance::previewHistoryDeletion(cut);

    QStringList before;
    for (const QString& table : maintenance::historyTables())
        before << count(table);
    // Five tables in a fixed order, with the counts that addHistory puts before the cut.
    ASSERT_EQ(preview.tables.size(), 5);
    const std::pair<const char*, qint64> expectedRows[] = {
        {"应付款", 2}, {"应收款", 2}, {"日常支出记录", 1}, {"应付款还款记录", 1}, {"应收款还款记录", 3}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(preview.tables[i].name, QString::fromUtf8(expectedRows[i].first));
        EXPECT_EQ(preview.tables[i].rows, expectedRows[i].second) << expectedRows[i].first;
    }
    // tables[1] is 应收款: two rows of 1000000 before the cut give 2000000.
    EXPECT_EQ(preview.tables[1].amount, store::Money::fromUnits(2000000));
    EXPECT_EQ(preview.tables[2].amount, store::Money::fromUnits(-50000));
    // 2+2+1+1+3 = 9 rows in all.
    EXPECT_EQ(preview.totalRows(), 9);

    // Only the accounts that lose rows, with the change their balance takes.
    ASSERT_EQ(preview.accounts.size(), 2);
    EXPECT_EQ(preview.accounts[0].name, QStringLiteral("工商银行"));
    // The balance before deletion is 2500000-100000 = 2400000; deleting the 2500000 row changes it
    // by -2500000.
    EXPECT_EQ(preview.accounts[0].balance, store::Money::fromUnits(2400000));
    EXPECT_EQ(preview.accounts[0].change, store::Money::fromUnits(-2500000));
    EXPECT_EQ(preview.accounts[1].name, QStringLiteral("现金账户"));
    // Two rows go: 5000000 and -1200000, so the balance falls by 3800000.
    EXPECT_EQ(preview.accounts[1].change, store::Money::fromUnits(-3800000));
    EXPECT_EQ(preview.accounts[1].deletedRows, 2);

    // A key added straight into the sort-key table is gone after the deletion as well.
    run("insert into qandrel_sort_keys (name, sort_key) values ('乙','x')");
    maintenance::deleteHistoryBefore(cut);
    EXPECT_EQ(count(QStringLiteral("qandrel_sort_keys")), QStringLiteral("0")) << "a deleted name leaves no key";
    // Each table lost exactly the rows the preview named.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(count(preview.tables[i].name).toLongLong(), before[i].toLongLong() - preview.tables[i].rows)
            << preview.tables[i].name.toStdString();
    EXPECT_EQ(column("select min(日期) from 应收款"), QStringList{"2026-01-01"});
    // No balance is carried forward: what remains is the sum of the rows kept.
    EXPECT_EQ(balance(QStringLiteral("现金账户")), QStringLiteral("300000"));
    EXPECT_EQ(balance(QStringLiteral("工商银行")), QStringLiteral("-100000"));
    EXPECT_EQ(balance(QStringLiteral("农业银行")), QStringLiteral("700000"));
    // The merchant stays, though its older entries are gone.
    EXPECT_EQ(count(QStringLiteral("商家")), QStringLiteral("1"));
}

TEST_F(BulkOperations, HistoryDeletionBeforeTheEarliestDayDeletesNothing) {
    addHistory();
    const QStringList before = everything();
    const auto preview = maintenance::previewHistoryDeletion(QDate(2020, 1, 1));
    EXPECT_EQ(preview.totalRows(), 0);
    EXPECT_TRUE(preview.accounts.isEmpty());
    maintenance::deleteHistoryBefore(QDate(2020, 1, 1));
    // A cut before every row changes nothing at all.
    EXPECT_EQ(everything(), before);
}

// The aging as of a day reads the copies of paid-off entries: they go with the entries of their days, and
// the day from which they are kept moves to the chosen day, never back.
struct KeptHistoryCase {
    const char* name;
    const char* startBefore; // "": kept from the ledger's start
    const char* startAfter;
};

class HistoryDeletionOfPaidOffEntries : public BulkOperations, public testing::WithParamInterface<KeptHistoryCase> {};

TEST_P(HistoryDeletionOfPaidOffEntries, FollowsTheEntriesAndMovesTheStart) {
    addHistory();
    run("insert into 已结账款 (编号,分店,日期,商家,金额,说明,类别) values "
        "('90','总店','2025-12-31','甲',50000,'','应收款'), ('91','总店','2026-01-01','甲',60000,'','应付款')");
    // An empty startBefore means no start row is inserted.
    if (*GetParam().startBefore)
        run(QStringLiteral("insert into 已结账款起点 (日期) values ('%1')")
                .arg(QString::fromUtf8(GetParam().startBefore)));
    const auto preview = maintenance::previewHistoryDeletion(QDate(2026, 1, 1));
    // The copies of paid-off entries are not counted in the preview.
    EXPECT_EQ(preview.totalRows(), 9) << "the preview names the user's own tables";
    maintenance::deleteHistoryBefore(QDate(2026, 1, 1));
    // Entry 90, dated before the cut, goes; 91, dated on the cut day, stays.
    EXPECT_EQ(column("select 编号 from 已结账款"), QStringList{"91"});
    // The start moves up to the cut day, but a later start is kept as it was.
    EXPECT_EQ(column("select 日期 from 已结账款起点"), QStringList{QString::fromUtf8(GetParam().startAfter)});
}

INSTANTIATE_TEST_SUITE_P(Starts, HistoryDeletionOfPaidOffEntries,
                         testing::Values(KeptHistoryCase{"KeptFromTheStart", "", "2026-01-01"},
                                         KeptHistoryCase{"KeptFromAnEarlierDay", "2025-06-01", "2026-01-01"},
                                         KeptHistoryCase{"KeptFromALaterDay", "2026-02-01", "2026-02-01"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulkOperations, HistoryDeletionThatDeletesNothingLeavesTheStartOfPaidOffEntries) {
    run("insert into 应收款(分店,日期,商家,金额) values('总店','2026-02-01','甲',1000000)");
    run("insert into 日常支出记录(ID,分店,银行账户,支出金额,日期) values(1,'总店','现金账户',-50000,'2025-12-31')");
    maintenance::deleteHistoryBefore(QDate(2026, 1, 1));
    // The expense before the cut is deleted, yet this alone does not set a start for paid-off
    // entries.
    EXPECT_EQ(count(QStringLiteral("日常支出记录")), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("已结账款起点")), QStringLiteral("0")) << "no entry or settlement went";
}

// A statement that fails part-way (here the last of the chain) leaves every table exactly as it was.
struct FailingStep {
    const char* name;
    const char* trigger;
    void (*operation)();
};

// Each trigger aborts a delete on the table the step lists last, so the earlier deletes have
// already run when it fails.
const FailingStep failingSteps[] = {
    {"HistoryDeletion", "create trigger stop before delete on 应收款还款记录 begin select raise(abort, '停止'); end",
     [] { maintenance::deleteHistoryBefore(QDate(2026, 1, 1)); }},
    {"Initialisation", "create trigger stop before delete on 商家 begin select raise(abort, '停止'); end",
     [] { maintenance::initialiseLedger(); }},
};

class BulkOperationFails : public BulkOperations, public testing::WithParamInterface<FailingStep> {};

TEST_P(BulkOperationFails, AndLeavesTheLedgerAsItWas) {
    addHistory();
    run(QString::fromUtf8(GetParam().trigger));
    const QStringList before = everything();
    EXPECT_THROW(GetParam().operation(), store::DbError);
    EXPECT_EQ(everything(), before);
    // The failed operation leaves no transaction open on the connection.
    EXPECT_FALSE(store::DM1.ADOConnection1.inTransaction());
}

INSTANTIATE_TEST_SUITE_P(Operations, BulkOperationFails, testing::ValuesIn(failingSteps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulkOperations, InitialisationLeavesExactlyTheSeedRows) {
    addHistory();
    run("insert into 已结账款 (编号,分店,日期,商家,金额,说明,类别) values "
        "('90','总店','2025-12-31','甲',50000,'','应收款')");
    run("insert into 已结账款起点 (日期) values ('2025-06-01')");
    run("insert into qandrel_sort_keys (name, sort_key) values ('甲','x')");
    maintenance::initialiseLedger();
    EXPECT_EQ(column("select 银行账户 from 银行账户"), QStringList{"现金账户"});
    EXPECT_EQ(column("select 分店名称 from 分店名称"), QStringList{"总店"});
    // The one seeded operator is the administrator, with a null password and its thirteen numbered
    // columns summing to 13.
    EXPECT_EQ(column("select 用户名 || '|' || ifnull(密码, 'NULL') || '|' || ([1]+[2]+[3]+[4]+[5]+[6]+[7]+[8]+[9]+[10]+"
                     "[11]+[12]+[13]) from 人员"),
              QStringList{"系统管理员|NULL|13"});
    // Every other table ends empty, including the copies of paid-off entries, their start and the
    // sort keys.
    for (const char* table : {"商家", "应收款", "应付款", "应收款还款记录", "应付款还款记录", "日常支出记录",
                              "已结账款", "已结账款起点", "qandrel_sort_keys"})
        EXPECT_EQ(count(QString::fromUtf8(table)), QStringLiteral("0")) << table;
}

} // namespace
