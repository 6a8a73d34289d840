#include "ui/WaitingWindow.h"
#include "TestSupport.h"
#include "store/DbError.h"
#include "store/LockWait.h"
#include "store/TDM1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <sqlite3.h>

using store::DM1;
using store::Statement;

namespace {

class WaitingWindow : public testing_support::ProgramFolderTest {};

// Another program holds the ledger file's lock while a save waits for it: the busy cursor shows at once, past a
// second the waiting window with 取消, and 取消 ends the wait with the usual message instead of at its end.
TEST_F(WaitingWindow, ASaveWaitingForAnotherProgramsLockShowsItAndCanBeGivenUp) {
    SKIP_ON_SERVER();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path("mdb/zhangwu.mdb")).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    ui::installWaitingWindow();

    bool busyCursor = false;
    QString label;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        busyCursor =
            busyCursor || (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* waiting = qobject_cast<QProgressDialog*>(window);
            if (waiting && waiting->objectName() == QStringLiteral("waitingWindow") && waiting->isVisible() &&
                label.isEmpty()) {
                label = waiting->labelText();
                waiting->findChild<QPushButton*>()->click();
            }
        }
    });
    watcher.start(20);
    QElapsedTimer waited;
    waited.start();
    QString message;
    try {
        store::Query insert(DM1.ADOConnection1);
        insert.setSql(Statement("insert into 分店名称([分店名称]) values('东店')"));
        insert.execSql();
    } catch (const store::DbError& error) {
        message = error.message();
    }
    const qint64 elapsed = waited.elapsed();
    watcher.stop();
    store::watchLockWaits({});
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_TRUE(busyCursor);
    EXPECT_EQ(label, QStringLiteral("账务数据库正被其他程序使用，正在等待它完成……"));
    EXPECT_TRUE(message.startsWith(QStringLiteral("账务数据库正被其他程序使用（已锁定）"))) << message.toStdString();
    EXPECT_GE(elapsed, 1000);
    EXPECT_LT(elapsed, store::Connection::busyTimeoutMs - 1000) << "given up, not waited to the end";
    // Once the program is idle again the window and the busy cursor are gone.
    QTRY_VERIFY(QApplication::overrideCursor() == nullptr);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->objectName() == QStringLiteral("waitingWindow") && window->isVisible());
    EXPECT_EQ(column("select count(*) from 分店名称"), QStringList{"1"});
}

} // namespace
