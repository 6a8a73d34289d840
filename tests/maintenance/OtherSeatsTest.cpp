#include "TestSupport.h"

#include "maintenance/Backup.h"
#include "maintenance/HistoryDeletion.h"
#include "maintenance/Initialisation.h"
#include "store/DbError.h"
#include "store/TDM1.h"

#include <functional>

namespace {

using store::DM1;

// What replaces or removes the books wholesale waits until it is the only seat on the server ledger: another
// seat would go on writing into books that are no longer there.
class OtherSeats : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override {
        if (!testing_support::onServer())
            GTEST_SKIP() << "a server ledger only";
        ProgramFolderTest::SetUp();
        testing_support::execute(QStringLiteral(
            "insert into 应收款还款记录 (银行账户, 日期, 金额) values ('现金账户', '2020-03-01', 10000)"));
    }
};

struct WholesaleWork {
    const char* name;
    const char* refused; // the work as the refusal names it
    std::function<void(const QString& folder)> run;
};

const WholesaleWork works[] = {
    {"HistoryDeletion", "历史数据删除", [](const QString&) { maintenance::deleteHistoryBefore(QDate(2026, 1, 1)); }},
    {"Initialisation", "数据初始化", [](const QString&) { maintenance::initialiseLedger(); }},
    {"Restore", "数据恢复",
     [](const QString& folder) {
         const QString backup = folder + QStringLiteral("/chosen.bak");
         maintenance::backupLedger(backup);
         maintenance::restoreLedger(backup, folder + QStringLiteral("/mdb/zhangwu.mdb"), {});
     }},
};

class RefusedWhileAnotherSeatWorks : public OtherSeats, public testing::WithParamInterface<WholesaleWork> {};

TEST_P(RefusedWhileAnotherSeatWorks, NamingItAndChangingNothing) {
    {
        store::ServerLocation counter = testing_support::testServer();
        counter.seatName = QStringLiteral("柜台");
        store::Connection otherSeat;
        otherSeat.openServer(counter);
        otherSeat.announce(QStringLiteral("张三"));
        EXPECT_EQ(DM1.ADOConnection1.otherSeats(), QStringList{"柜台（张三）"});
        try {
            GetParam().run(folder.path());
            ADD_FAILURE() << "went ahead beside another seat";
        } catch (const store::DbError& error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("其他电脑正在使用这个账本：柜台（张三）。\n请让这些电脑先退出本程序，再进行%1。")
                          .arg(QString::fromUtf8(GetParam().refused)));
        }
        EXPECT_EQ(column(QStringLiteral("select count(*) from 应收款还款记录")), QStringList{"1"});
    }
    // Once the other seat has gone, the work is done.
    GetParam().run(folder.path());
}

INSTANTIATE_TEST_SUITE_P(Works, RefusedWhileAnotherSeatWorks, testing::ValuesIn(works),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
