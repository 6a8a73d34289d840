/*
 * Tests store::QueryModel against the test database: row counts and footer sums over results
 * larger than a page, exact Money in cells and exports, sorting that re-runs the statement,
 * deletion and the results that allow it, requery and failure. Most tests fill 应收款 through
 * testing_support::addReceivables, whose returned unit total gives the expected footer sum, then
 * open a Statement. They check that reading row by row with text() and reading through
 * forEachBatch give the same column. The fixture uses the shared DM1.ADOQuery8; other tests build
 * their own model on DM1.ADOConnection1.
 */
#include "store/QueryModel.h"
#include "LedgerRows.h"
#include "TestSupport.h"
#include "store/ChineseOrder.h"
#include "store/TDM1.h"

#include <QAbstractItemModelTester>
#include <QSet>
#include <functional>

using store::DM1;
using store::Money;
using store::QueryModel;
using store::SortKey;
using store::Statement;

namespace {

// More rows than one page, so reading, sorting and deleting cross page borders.
constexpr int manyRows = 600;

class QueryModelTest : public testing_support::ProgramFolderTest {
protected:
    // model refers to the shared DM1.ADOQuery8, which outlives each test, so it is closed before
    // the base fixture's own teardown runs.
    void TearDown() override {
        model.close();
        ProgramFolderTest::TearDown();
    }
    void openReceivables() {
        model.setSql(Statement(QStringLiteral("select * from 应收款 order by 商家,日期")));
        model.open();
    }
    QStringList columnOf(const QString& field) const { return columnOf(model, field); }
    // Reads a field cell by cell as the grid shows it, which walks through every page.
    static QStringList columnOf(const QueryModel& model, const QString& field) {
        QStringList values;
        for (int row = 0; row < model.rowCount(); ++row)
            values << model.text(row, field);
        return values;
    }
    QStringList exportedColumn(const QString& field) const { return exportedColumn(model, field); }
    // Reads the same field through export batches; Money cells are turned to text with
    // Money::toString so both readings compare as strings.
    static QStringList exportedColumn(const QueryModel& model, const QString& field) {
        QStringList values;
        const int column = model.fieldIndex(field);
        model.forEachBatch({column}, [&](store::PackedRows&& rows) {
            rows.forEachRow([&](const QVariantList& row) {
                values << (row[0].metaType() == QMetaType::fromType<Money>() ? row[0].value<Money>().toString()
                                                                             : row[0].toString());
            });
        });
        return values;
    }
    QString databaseCount(const QString& table) const {
        // Counts straight from the database, bypassing the model, so a delete is checked where it
        // lands.
        return column(QStringLiteral("select count(*) from ") + table).value(0);
    }

    QueryModel& model = DM1.ADOQuery8;
};

TEST_F(QueryModelTest, FooterFiguresCountAndSumTheWholeResultExactly) {
    const qint64 units = testing_support::addReceivables(manyRows);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    openReceivables();

    EXPECT_EQ(model.fieldNames(), (QStringList{"编号", "分店", "日期", "商家", "金额", "说明"}));
    EXPECT_EQ(model.rowCount(), manyRows);
    // The sum is exact in ten-thousandths: 600 rows of i + 0.25 give 179,700 plus 150, so 179,850
    // yuan in all.
    EXPECT_EQ(model.sum(QStringLiteral("金额")), Money::fromUnits(units));
    // Every row reads back in the statement's order, through any number of pages, as an export sees it.
    const QStringList merchants = columnOf(QStringLiteral("商家"));
    // The names 商家0 to 商家6 differ only in their last digit, so std::is_sorted confirms the
    // statement's order survived paging.
    EXPECT_TRUE(std::is_sorted(merchants.cbegin(), merchants.cend()));
    EXPECT_EQ(columnOf(QStringLiteral("说明")), exportedColumn(QStringLiteral("说明")));
    EXPECT_EQ(columnOf(QStringLiteral("金额")), exportedColumn(QStringLiteral("金额")));

    // All rows tie on the order key: rows read from the end must still meet those read from the start.
    model.setSql(Statement(QStringLiteral("select * from 应收款 order by 分店")));
    model.open();
    const QStringList ids = columnOf(QStringLiteral("编号"));
    EXPECT_EQ(ids, exportedColumn(QStringLiteral("编号")));
    // A distinct count of 600 ids proves no row was read twice or lost where pages meet.
    EXPECT_EQ(QSet<QString>(ids.cbegin(), ids.cend()).size(), manyRows);
}

TEST_F(QueryModelTest, AmountsShowAsExactMoney) {
    testing_support::addReceivables(30);
    // The {remark} placeholder is filled by text(), so the statement picks the row with i = 25,
    // stored as 25 × 10000 + 2500 = 252500 units.
    model.setSql(Statement(QStringLiteral("select * from 应收款 where 说明='{remark}'")).text("remark", "第25笔"));
    model.open();

    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex amount = model.index(0, model.fieldIndex(QStringLiteral("金额")));
    // The display role shows the amount in yuan with no trailing zeros, while ValueRole keeps the
    // exact Money.
    EXPECT_EQ(amount.data(Qt::DisplayRole).toString(), QStringLiteral("25.25"));
    EXPECT_EQ(amount.data(QueryModel::ValueRole).value<Money>(), Money::fromUnits(252500));
    EXPECT_EQ(model.headerData(amount.column(), Qt::Horizontal).toString(), QStringLiteral("金额"));
}

// An export reads chosen fields in its own column order, each cell with the type the database holds: an amount
// stored as a REAL still comes out as exact Money, and a text keeps a NUL inside it.
TEST_F(QueryModelTest, ExportBatchesKeepEveryCellAsStored) {
    SKIP_ON_SERVER();
    QueryModel model(DM1.ADOConnection1);
    model.setSql(Statement(QStringLiteral("select 7 as 编号, 12.34567 as 金额, 1.5 as 比率, "
                                          "cast(x'E794B200E4B999' as text) as 说明, x'0001' as 图, "
                                          "null as 备注, 250 as 支出金额")));
    model.open();
    QList<QVariantList> rows;
    // In the column list, 1 and 0 swap the first two fields, -1 and 99 name no field and give a
    // null cell, and 2 comes last, so the batch follows the list's order, not the statement's.
    model.forEachBatch({1, 0, -1, 3, 4, 5, 6, 2, 99}, [&](store::PackedRows&& batch) {
        batch.forEachRow([&](const QVariantList& row) { rows << row; });
    });
    ASSERT_EQ(rows.size(), 1);
    // 12.34567 held as a REAL comes out rounded to 123457 units, and the integer 250 under 支出金额 is
    // taken as units as it stands. The 1.5 under 比率 stays a double, the text keeps its NUL and the
    // blob stays bytes.
    const QVariantList expected{QVariant::fromValue(Money::fromUnits(123457)),
                                qlonglong(7),
                                QVariant(),
                                QString::fromUtf8("甲\0乙", 7),
                                QByteArray("\x00\x01", 2),
                                QVariant(),
                                QVariant::fromValue(Money::fromUnits(250)),
                                1.5,
                                QVariant()};
    ASSERT_EQ(rows[0].size(), expected.size());
    for (qsizetype c = 0; c < expected.size(); ++c) {
        SCOPED_TRACE(c);
        // Checking the meta type first catches a cell of the right value but the wrong type, such
        // as a double where Money is expected.
        EXPECT_EQ(rows[0][c].metaType(), expected[c].metaType());
        EXPECT_EQ(rows[0][c], expected[c]);
    }
}

// What an export reads from the ledger's own tables, on either kind: each cell as the grid shows it.
TEST_F(QueryModelTest, ExportBatchesReadLedgerRowsAsStored) {
    testing_support::execute("insert into 应收款(分店,日期,商家,金额,说明) values('总店','2026-03-01','华联超市',"
                             "1234567,null)");
    // The second row has an empty branch, no date, full-width letters with curly quotes and an
    // empty remark, so empty text and null must stay apart in the export.
    testing_support::execute("insert into 应收款(分店,日期,商家,金额,说明) values('',null,'Ｘ店 “引号”',-5,'')");
    QueryModel receivables(DM1.ADOConnection1);
    receivables.setSql(Statement(QStringLiteral("select * from 应收款 order by 编号")));
    receivables.open();
    QList<QVariantList> rows;
    receivables.forEachBatch({1, 2, 3, 4, 5}, [&](store::PackedRows&& batch) {
        batch.forEachRow([&](const QVariantList& row) { rows << row; });
    });
    const QList<QVariantList> expected{
        {QStringLiteral("总店"), QStringLiteral("2026-03-01"), QStringLiteral("华联超市"),
         QVariant::fromValue(Money::fromUnits(1234567)), QVariant()},
        {QString(), QVariant(), QStringLiteral("Ｘ店 “引号”"), QVariant::fromValue(Money::fromUnits(-5)), QString()},
    };
    // Empty strings come back as empty QString and nulls as an invalid QVariant, and -5 stays -5
    // units.
    EXPECT_EQ(rows, expected);
}

// One parameter set: a statement built fresh for each test, the expected row count and footer sum,
// and the table the model is told its rows belong to.
struct StatementCase {
    const char* name;
    std::function<Statement()> statement;
    int rows;
    const char* sum;      // of 金额, as the footer shows it
    const char* rowTable; // the table its owner names; "" for rows that are no table's rows
};

class GridStatementTest : public QueryModelTest, public testing::WithParamInterface<StatementCase> {};

// 20 entries: 商家<i % 7>, 金额 i + 0.25, 说明 "第<i>笔".
TEST_P(GridStatementTest, FiguresAndDeletionFollowWhatTheStatementSelects) {
    testing_support::addReceivables(20);
    QueryModel grid(DM1.ADOConnection1);
    grid.setRowTable(QString::fromUtf8(GetParam().rowTable));
    QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::Fatal);
    grid.setSql(GetParam().statement());
    grid.open();

    // An empty rowTable marks results that are no table's rows, such as grouped or distinct ones,
    // and the model must then refuse deletion.
    const bool deletable = *GetParam().rowTable != '\0';
    EXPECT_EQ(grid.rowCount(), GetParam().rows);
    // For whole_table, 20 rows of i + 0.25 sum to 190 + 5 = 195. bound_text picks i = 3, 10 and
    // 17, giving 30.75, and pattern picks remarks containing 1笔, i = 1 and 11, giving 12.5.
    // distinct has no 金额 column and sums to 0.
    EXPECT_EQ(grid.sum(QStringLiteral("金额")).toString(), QString::fromUtf8(GetParam().sum));
    EXPECT_EQ(grid.rowsCanBeDeleted(), deletable);
    // The empty cash book has no row to delete, so the delete checks stop here.
    if (GetParam().rows == 0)
        return;
    if (deletable) {
        // Deleting removes the row from both the grid and the table, whose count falls from the 20
        // inserted to 19.
        grid.deleteRow(0);
        EXPECT_EQ(grid.rowCount(), GetParam().rows - 1);
        EXPECT_EQ(databaseCount(QStringLiteral("应收款")), QStringLiteral("19"));
    } else {
        // A result with no row table throws DbError and leaves both the grid and the table
        // unchanged.
        EXPECT_THROW(grid.deleteRow(0), store::DbError);
        EXPECT_EQ(grid.rowCount(), GetParam().rows);
        EXPECT_EQ(databaseCount(QStringLiteral("应收款")), QStringLiteral("20"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statements, GridStatementTest,
    testing::Values(
        StatementCase{"whole_table", [] { return Statement("select * from 应收款 order by 商家,日期"); }, 20, "195",
                      "应收款"},
        StatementCase{"bound_text",
                      [] {
                          return Statement("select 商家, 金额 from 应收款 where 商家='{merchant}' order by 日期")
                              .text("merchant", "商家3");
                      },
                      3, "30.75", "应收款"},
        StatementCase{
            "bracketed_table",
            [] { return Statement("select * from [应收款] where 商家='{merchant}'").text("merchant", "商家3"); }, 3,
            "30.75", "应收款"},
        StatementCase{"pattern",
                      [] { return Statement("select * from 应收款 where 说明 like '%{text}%'").text("text", "1笔"); },
                      2, "12.5", "应收款"},
        StatementCase{"group_sum",
                      [] { return Statement("select 商家,sum(金额) as 金额 from 应收款 group by 商家 order by 商家"); },
                      7, "195", ""},
        StatementCase{"distinct", [] { return Statement("select distinct 商家 from 应收款 order by 商家"); }, 7, "0",
                      ""},
        StatementCase{"empty_cash_book",
                      [] { return Statement("SELECT  *  FROM   日常支出记录  order by 提款人,日期"); }, 0, "0",
                      "日常支出记录"}),
    [](const testing::TestParamInfo<StatementCase>& info) { return std::string(info.param.name); });

struct SortCase {
    const char* name;
    QList<SortKey> keys;
};

class GridSortTest : public QueryModelTest, public testing::WithParamInterface<SortCase> {};

TEST_P(GridSortTest, SortingReRunsTheStatementInTheChosenOrder) {
    const qint64 units = testing_support::addReceivables(manyRows);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    openReceivables();
    model.sortBy(GetParam().keys);

    EXPECT_EQ(model.sortKeys(), GetParam().keys);
    ASSERT_EQ(model.rowCount(), manyRows);
    EXPECT_EQ(model.sum(QStringLiteral("金额")), Money::fromUnits(units));
    // Returns whether row a may precede row b under the model's current sort keys. Each key is
    // compared in turn and a tie passes to the next key; rows tied on every key count as in order.
    auto before = [this](int a, int b) {
        for (const SortKey& key : model.sortKeys()) {
            const QVariant x = model.value(a, key.field);
            const QVariant y = model.value(b, key.field);
            // Amounts and numbers by size, text in Chinese order.
            const auto size = [](qint64 a, qint64 b) { return int(a > b) - int(a < b); };
            // Money is compared by units, text by store::compareChinese, and anything else as a
            // 64-bit integer.
            const int order = x.metaType() == QMetaType::fromType<Money>()
                                  ? size(x.value<Money>().units(), y.value<Money>().units())
                              : x.typeId() == QMetaType::QString ? store::compareChinese(x.toString(), y.toString())
                                                                 : size(x.toLongLong(), y.toLongLong());
            if (order != 0)
                return key.order == Qt::AscendingOrder ? order < 0 : order > 0;
        }
        return true;
    };
    for (int row = 1; row < manyRows; ++row)
        ASSERT_TRUE(before(row - 1, row)) << "rows " << row - 1 << " and " << row << " out of order";
    // The export must follow the chosen sort too, row for row.
    EXPECT_EQ(columnOf(QStringLiteral("编号")), exportedColumn(QStringLiteral("编号")));
}

INSTANTIATE_TEST_SUITE_P(Keys, GridSortTest,
                         testing::Values(SortCase{"amount_descending", {{"金额", Qt::DescendingOrder}}},
                                         SortCase{"merchant_then_amount_descending",
                                                  {{"商家", Qt::AscendingOrder}, {"金额", Qt::DescendingOrder}}},
                                         SortCase{"date", {{"日期", Qt::AscendingOrder}}},
                                         SortCase{"number_descending", {{"编号", Qt::DescendingOrder}}}),
                         [](const testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

// Text sorts in the order of lists whether or not the rows carry their table's key, and an export follows,
// also with names written after the sort.
struct ChineseSortCase {
    const char* name;
    const char* statement;
    const char* rowTable;
    Qt::SortOrder order;
};

class ChineseSortTest : public QueryModelTest, public testing::WithParamInterface<ChineseSortCase> {};

TEST_P(ChineseSortTest, TextComesInTheOrderOfListsAndExportsFollow) {
    // Chinese, Latin of both cases and names starting with digits are mixed, and 重 and 长 are
    // polyphones, so the expected order comes from store::sortedChinese rather than being written
    // out.
    QStringList names = {"张", "阿", "Zebra", "北京", "重庆", "长沙", "7-11便利店", "apple", "3号店", "银行"};
    const auto insert = DM1.ADOConnection1.prepare(
        QStringLiteral("insert into 应收款 (分店,日期,商家,金额,说明) values ('总店','2026-03-01',?,1,'')"));
    for (const QString& name : std::as_const(names))
        insert->run({name});
    QueryModel grid(DM1.ADOConnection1);
    grid.setRowTable(QString::fromUtf8(GetParam().rowTable));
    grid.open(Statement(QString::fromUtf8(GetParam().statement)));
    grid.sortBy({{"商家", GetParam().order}});
    EXPECT_EQ(columnOf(grid, QStringLiteral("商家")), store::sortedChinese(names, GetParam().order));

    // These two rows are written after the sort and the grid is not reopened. The export must
    // still list them in their sorted places, which holds only if it reads the table afresh in the
    // sort order.
    for (const QString& name : {QStringLiteral("厦门"), QStringLiteral("Ángel")}) {
        insert->run({name});
        names << name;
    }
    EXPECT_EQ(exportedColumn(grid, QStringLiteral("商家")), store::sortedChinese(names, GetParam().order));
}

INSTANTIATE_TEST_SUITE_P(
    Statements, ChineseSortTest,
    testing::Values(
        ChineseSortCase{"rows_ascending", "select * from 应收款 order by 日期", "应收款", Qt::AscendingOrder},
        ChineseSortCase{"rows_descending", "select * from 应收款 order by 日期", "应收款", Qt::DescendingOrder},
        ChineseSortCase{"groups_ascending", "select 商家,sum(金额) as 金额 from 应收款 group by 商家", "",
                        Qt::AscendingOrder},
        ChineseSortCase{"groups_descending", "select 商家,sum(金额) as 金额 from 应收款 group by 商家", "",
                        Qt::DescendingOrder}),
    [](const testing::TestParamInfo<ChineseSortCase>& info) { return std::string(info.param.name); });

TEST_F(QueryModelTest, DeletedRowLeavesAtOnceAndTheFootersFollow) {
    const qint64 units = testing_support::addReceivables(manyRows);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The deletion is tried once in the statement's own order and once sorted by amount, reopening
    // between the two, so each path removes a row from the second page.
    for (const QList<SortKey>& keys : {QList<SortKey>{}, QList<SortKey>{{"金额", Qt::DescendingOrder}}}) {
        openReceivables();
        model.sortBy(keys);
        const int count = model.rowCount();
        const int row = 300; // in the second page
        const QString id = model.text(row, QStringLiteral("编号"));
        const Money amount = model.value(row, QStringLiteral("金额")).value<Money>();
        const QString next = model.text(row + 1, QStringLiteral("编号"));
        const Money sum = model.sum(QStringLiteral("金额"));

        model.deleteRow(row);

        EXPECT_EQ(model.rowCount(), count - 1);
        EXPECT_EQ(model.sum(QStringLiteral("金额")), sum - amount);
        // The row after the deleted one moves up into its place without a reopen.
        EXPECT_EQ(model.text(row, QStringLiteral("编号")), next);
        EXPECT_TRUE(column(QStringLiteral("select 编号 from 应收款 where 编号=") + id).isEmpty());
    }
    // Two rows were deleted, one per pass.
    EXPECT_EQ(model.rowCount(), manyRows - 2);
    EXPECT_LT(model.sum(QStringLiteral("金额")), Money::fromUnits(units));
    // The footer sum must equal the database's own sum in units, so the footer is not left stale
    // after deletion.
    EXPECT_EQ(model.sum(QStringLiteral("金额")).units(),
              column(QStringLiteral("select sum(金额) from 应收款")).value(0).toLongLong());
}

TEST_F(QueryModelTest, DeletingWithoutCurrentRowFailsAndChangesNothing) {
    testing_support::addReceivables(3);
    openReceivables();
    // -1 is no row and 3 is one past the last of three rows; both are refused with the same
    // message.
    for (int row : {-1, 3}) {
        try {
            model.deleteRow(row);
            ADD_FAILURE() << "row " << row << " was deleted";
        } catch (const store::DbError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("没有当前记录，无法删除"));
        }
    }
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(databaseCount(QStringLiteral("应收款")), QStringLiteral("3"));
}

// A row another program deleted first: the delete is refused, and what the same operation wrote before it
// is undone.
TEST_F(QueryModelTest, ARowDeletedBehindTheGridsBackIsRefusedAndTheOperationUndone) {
    testing_support::addReceivables(3);
    openReceivables();
    // The row is deleted directly in the database, so the grid still shows a row the table no
    // longer holds.
    column(QStringLiteral("delete from 应收款 where 编号 = ") + model.text(0, QStringLiteral("编号")));
    // DM1.transaction undoes the branch insert when deleteRow throws RecordGone, leaving 分店名称 at
    // one row. The direct delete stays, so 应收款 keeps two.
    EXPECT_THROW(DM1.transaction([&] {
        column(QStringLiteral("insert into 分店名称(分店名称) values ('东店')"));
        model.deleteRow(0);
    }),
                 store::RecordGone);
    EXPECT_EQ(databaseCount(QStringLiteral("分店名称")), QStringLiteral("1"));
    EXPECT_EQ(databaseCount(QStringLiteral("应收款")), QStringLiteral("2"));
}

TEST_F(QueryModelTest, RequeryRunsTheLastStatementAgainInItsSortOrder) {
    testing_support::addReceivables(10);
    openReceivables();
    model.sortBy({{"金额", Qt::DescendingOrder}});
    // ADOall inserts a row outside the model, with the amount bound as a number through number().
    DM1.ADOall.setSql(
        Statement("insert into 应收款 (分店,日期,商家,金额,说明) values ('总店','2026-3-4','新商家',{amount},'')")
            .number("amount", "1000.5"));
    DM1.ADOall.execSql();

    model.requery();

    EXPECT_EQ(model.rowCount(), 11);
    EXPECT_EQ(model.text(0, QStringLiteral("金额")), QStringLiteral("1000.5"));
    // Ten rows sum to 45 + 2.5 = 47.5, and with the new 1000.5 the footer shows 1048; the new row
    // leads because the descending amount sort is kept.
    EXPECT_EQ(model.sum(QStringLiteral("金额")).toString(), QStringLiteral("1048"));

    model.setSql(Statement("select * from 应收款"));
    // Setting a new statement drops the sort keys of the old one.
    EXPECT_TRUE(model.sortKeys().isEmpty());
}

TEST_F(QueryModelTest, FailingStatementLeavesTheQueryClosedWithTheDatabaseMessage) {
    model.setSql(Statement("select * from 没有的表"));
    try {
        model.open();
        ADD_FAILURE() << "statement ran";
    } catch (const store::DbError& error) {
        // Each engine names the missing table in its own words.
        EXPECT_TRUE(error.message().contains(QStringLiteral("没有的表"))) << error.message().toStdString();
    }
    // After the failure the model is closed and exposes no rows and no columns.
    EXPECT_FALSE(model.isOpen());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

} // namespace
