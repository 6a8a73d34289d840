/*
 * Checks addEntry and changeEntry on both registers by running each test once per RegisterKind.
 * rows reads the table that the kind names, so the same expectations cover both tables. Every
 * refusal must throw store::UserError, leave the rows unchanged and end with no transaction open.
 */
#include "TestSupport.h"

#include "ledger/Entries.h"
#include "store/DbError.h"
#include "store/TDM1.h"

namespace {

class EntriesTest : public testing_support::ProgramFolderTest,
                    public ::testing::WithParamInterface<const ledger::RegisterKind*> {
protected:
    const ledger::RegisterKind& kind() const { return *GetParam(); }
    QStringList rows() const {
        return column(
            QStringLiteral("select 编号 || '|' || 分店 || '|' || 日期 || '|' || 商家 || '|' || 金额 || '|' || "
                           "说明 from %1 order by 编号")
                .arg(QString::fromUtf8(kind().table)));
    }
};

// 1234.5678 is stored as 12345678 ten-thousandths and -0.5 as -5000. The quote and "--" are kept
// as typed.
TEST_P(EntriesTest, AddAndChangeWriteExactlyWhatWasTyped) {
    ledger::addEntry(kind(), {"总店", QDate(2026, 3, 1), "O'Brien 文具", "1234.5678", "首批 -- 货"});
    EXPECT_EQ(rows(), QStringList{"1|总店|2026-03-01|O'Brien 文具|12345678|首批 -- 货"});
    // changeEntry takes the 编号, the values as last shown, and the new values.
    ledger::changeEntry(kind(), "1", {"总店", QDate(2026, 3, 1), "O'Brien 文具", "1234.5678", "首批 -- 货"},
                        {"东店", QDate(2026, 3, 2), "乙", "-0.5", ""});
    EXPECT_EQ(rows(), QStringList{"1|东店|2026-03-02|乙|-5000|"});
}

TEST_P(EntriesTest, RefusalsWriteNothing) {
    const ledger::EntryInput shown{"总店", QDate(2026, 3, 1), "甲", "10", ""};
    ledger::addEntry(kind(), shown);
    const QStringList before = rows();
    struct Case {
        std::function<void()> write;
        const char* message; // part of the error
    };
    const Case cases[] = {
        {[&] {
             ledger::addEntry(kind(), {"总店", QDate(2026, 3, 1), "甲", "1-2", ""});
         },
         "1-2"},
        {[&] {
             ledger::changeEntry(kind(), "1", shown, {"总店", QDate(2026, 3, 1), "甲", "1.23456", ""});
         },
         "1.23456"},
        {[&] {
             // A 编号 with no row, or an empty one, is reported as a vanished record.
             ledger::changeEntry(kind(), "7", shown, {"总店", QDate(2026, 3, 1), "甲", "5", ""});
         },
         "要修改的记录已不存在"},
        {[&] {
             ledger::changeEntry(kind(), "", shown, {"总店", QDate(2026, 3, 1), "甲", "5", ""});
         },
         "要修改的记录已不存在"},
        {[&] {
             // Shown amount 9 differs from the stored 10, which is reported as a change made
             // elsewhere.
             ledger::changeEntry(kind(), "1", {"总店", QDate(2026, 3, 1), "甲", "9", ""},
                                 {"总店", QDate(2026, 3, 1), "甲", "5", ""});
         },
         "该记录已被其他电脑修改，请刷新后再试"},
    };
    for (const Case& c : cases) {
        try {
            c.write();
            ADD_FAILURE() << "no refusal for " << c.message;
        } catch (const store::UserError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.message))) << error.message().toStdString();
        }
        EXPECT_EQ(rows(), before);
        // No transaction may be left open after a refusal.
        EXPECT_FALSE(store::DM1.ADOConnection1.inTransaction());
    }
}

INSTANTIATE_TEST_SUITE_P(Twins, EntriesTest, ::testing::Values(&ledger::receivablesRegister, &ledger::payablesRegister),
                         [](const auto& info) { return info.index == 0 ? "Receivables" : "Payables"; });

} // namespace
