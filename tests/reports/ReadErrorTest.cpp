#include "TestSupport.h"

#include "access/Tloginform.h"
#include "funds/Tzhichu.h"
#include "reports/AgingWindow.h"
#include "reports/StatementWindow.h"
#include "ui/DataGrid.h"
#include "ui/RefillingComboBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QtEndian>

namespace {

using store::DM1;

const QString damaged = QStringLiteral("账务数据库文件已损坏");

// A ledger file one of whose tables spans many pages, one page in the middle of it zeroed: the first rows read
// well, then a step fails. A list filled by stepping must say so and show none of the rows it read.
class ReadErrorPartWay : public testing_support::ProgramFolderTest {
protected:
    // Fills `table` with `rows` rows through `insert` (one value, the row's number), then zeroes a page in the
    // middle of it in the closed file and opens the ledger again.
    void damageTableWith(const QString& table, int rows, const QString& insert) {
        DM1.transaction([&] {
            const auto statement = DM1.ADOConnection1.prepare(insert);
            for (int i = 1; i <= rows; ++i)
                statement->run({QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))});
        });
        const QString file = DM1.ADOConnection1.path();
        DM1.ADOConnection1.close();
        zeroMiddlePage(file, table);
        DM1.ADOConnection1.open(file);
    }

    // The error messages shown, each a damaged file, one per failed read.
    void expectDamageReported(int times = 1) {
        const QStringList errors = dialogs->takeErrors();
        EXPECT_EQ(errors.size(), times) << errors.join(u'\n').toStdString();
        for (const QString& error : errors)
            EXPECT_TRUE(error.contains(damaged)) << error.toStdString();
    }

private:
    // The table's root page is an interior page once the table spans many pages; the page its middle cell
    // points to is a leaf in the middle of the table's rows.
    static void zeroMiddlePage(const QString& file, const QString& table) {
        int pageSize = 0;
        qint64 root = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(QStringLiteral("pragma page_size")) && query.next());
            pageSize = query.value(0).toInt();
            ASSERT_TRUE(query.exec(QStringLiteral("select rootpage from sqlite_master where name='%1'").arg(table)) &&
                        query.next());
            root = query.value(0).toLongLong();
            query.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("damage"));
        QFile ledger(file);
        ASSERT_TRUE(ledger.open(QIODevice::ReadWrite));
        ASSERT_TRUE(ledger.seek((root - 1) * pageSize));
        const QByteArray page = ledger.read(pageSize);
        const auto* bytes = reinterpret_cast<const uchar*>(page.constData());
        ASSERT_EQ(bytes[0], 0x05) << "the table fits one page";
        const int cells = qFromBigEndian<quint16>(bytes + 3);
        ASSERT_GT(cells, 4);
        const int cell = qFromBigEndian<quint16>(bytes + 12 + 2 * (cells / 2));
        const qint64 leaf = qFromBigEndian<quint32>(bytes + cell);
        ASSERT_TRUE(ledger.seek((leaf - 1) * pageSize));
        ASSERT_EQ(ledger.write(QByteArray(pageSize, '\0')), pageSize);
    }
};

TEST_F(ReadErrorPartWay, TheCashBookWindowsBranchListSaysSoAndListsNoBranch) {
    SKIP_ON_SERVER();
    damageTableWith(
        QStringLiteral("分店名称"), 1500,
        QStringLiteral("insert into 分店名称 (分店名称) values ('分店' || ? || '号，城东开发区人民路商业街')"));
    funds::Tzhichu window;
    window.show();
    QApplication::processEvents();
    expectDamageReported();
    EXPECT_EQ(window.ComboBox5->count(), 0);
}

TEST_F(ReadErrorPartWay, TheAgingWindowsBranchListKeepsOnlyItsFirstItem) {
    SKIP_ON_SERVER();
    damageTableWith(
        QStringLiteral("分店名称"), 1500,
        QStringLiteral("insert into 分店名称 (分店名称) values ('分店' || ? || '号，城东开发区人民路商业街')"));
    reports::AgingWindow window;
    window.show();
    QApplication::processEvents();
    window.branchBox->showPopup();
    window.branchBox->hidePopup();
    expectDamageReported();
    EXPECT_EQ(window.branchBox->count(), 1);
    EXPECT_EQ(window.branchBox->itemText(0), "全部分店");
}

TEST_F(ReadErrorPartWay, TheLoginListsNoOperator) {
    SKIP_ON_SERVER();
    damageTableWith(QStringLiteral("人员"), 1500,
                    QStringLiteral("insert into 人员 (用户名, 密码) values ('操作员' || ? || '号', '尚未设置的密码')"));
    operators::Tloginform login;
    login.show();
    QApplication::processEvents();
    expectDamageReported();
    EXPECT_EQ(login.cbusername->count(), 0);
}

TEST_F(ReadErrorPartWay, TheStatementOfAccountShowsNoneOfItsEntries) {
    SKIP_ON_SERVER();
    damageTableWith(QStringLiteral("应收款"), 1500,
                    QStringLiteral("insert into 应收款 (分店,日期,商家,金额,说明) values ('总店','2026-01-05','甲',"
                                   "10000,'第' || ? || '批货款，按合同约定分期结算，请核对后签章确认')"));
    reports::StatementWindow window;
    window.prepare({reports::Side::Receivable, QDate(2026, 3, 4), {}, QStringLiteral("甲")});
    window.show();
    QApplication::processEvents();
    expectDamageReported();
    EXPECT_FALSE(window.statement().has_value());
    EXPECT_EQ(window.entriesGrid->model()->rowCount(), 0);
    EXPECT_EQ(window.totalLabel->text(), "未结金额合计：");
    EXPECT_FALSE(window.printButton->isEnabled());
}

} // namespace
