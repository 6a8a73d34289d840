/*
 * Checks the masterdata writers for merchants and name lists directly against the database, with
 * no window involved. merchants() joins the six merchant columns with "|" in insertion order, so
 * each row compares as one text. The tests check that quotes and statement separators are stored
 * exactly as given and that changeMerchant rewrites every row with the old name. They also check
 * that a failing insert raises store::DbError, adds nothing and leaves no transaction open.
 */
#include "TestSupport.h"

#include "masterdata/Merchants.h"
#include "store/DbError.h"
#include "store/TDM1.h"

namespace {

class MerchantsTest : public testing_support::ProgramFolderTest {
protected:
    // SQLite's || yields NULL when any part is NULL, so only rows whose six columns are all filled
    // give a full text.
    QStringList merchants() const {
        return column(
            "select 商家名称 || '|' || 类别 || '|' || 联系人 || '|' || 联系电话 || '|' || 地址 || '|' || 备注 "
            "from 商家 order by rowid");
    }
};

TEST_F(MerchantsTest, AddAndChangeStoreTheFieldsAsTyped) {
    masterdata::addMerchant({"O'Brien;drop table 商家", "客户", "王 五", "+86 138", "北京'路", "--"});
    // addMerchant itself accepts a repeated name. Refusing duplicates is left to the windows.
    masterdata::addMerchant({"O'Brien;drop table 商家", "供应商", "", "", "", ""}); // an import may repeat a name
    EXPECT_EQ(merchants(), (QStringList{"O'Brien;drop table 商家|客户|王 五|+86 138|北京'路|--",
                                        "O'Brien;drop table 商家|供应商||||"}));
    // Both rows named "O'Brien;drop table 商家" take on the new values, as the two identical
    // expected rows show.
    masterdata::changeMerchant("O'Brien;drop table 商家", {"晨光文具店", "供应商+客户", "李四", "010", "上海", ""});
    EXPECT_EQ(merchants(),
              (QStringList{"晨光文具店|供应商+客户|李四|010|上海|", "晨光文具店|供应商+客户|李四|010|上海|"}));
}

TEST_F(MerchantsTest, NamesGoIntoTheirOwnListAndAFailureWritesNothing) {
    masterdata::addName(masterdata::branchList, "东'店");
    masterdata::addName(masterdata::accountList, "工商银行");
    EXPECT_EQ(column("select 分店名称 from 分店名称 order by rowid"), (QStringList{"总店", "东'店"}));
    EXPECT_EQ(column("select 银行账户 from 银行账户 order by rowid"), (QStringList{"现金账户", "工商银行"}));

    // Makes every insert into this table abort with an error, so the next addName must fail.
    column("create trigger refuse before insert on 银行账户 begin select raise(abort, '磁盘已满'); end");
    EXPECT_THROW(masterdata::addName(masterdata::accountList, "建设银行"), store::DbError);
    EXPECT_EQ(column("select 银行账户 from 银行账户 order by rowid"), (QStringList{"现金账户", "工商银行"}));
    EXPECT_FALSE(store::DM1.ADOConnection1.inTransaction());
}

} // namespace
