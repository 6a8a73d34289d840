#include "TestSupport.h"

#include "store/ProgramFolder.h"
#include "store/TDM1.h"
#include "ui/MenuRegistry.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace testing_support {

void ProgramFolderTest::SetUp() {
    ASSERT_TRUE(folder.isValid());
    store::setProgramFolder(folder.path());
    store::setDataFolder(folder.path());
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs = scripted.get();
    previousDialogs_ = ui::installDialogs(std::move(scripted));
    ui::setClock([] { return QDateTime(QDate(2026, 3, 4), QTime(9, 30, 0)); });
    store::DM1.ADOConnection1.open(path(QStringLiteral("mdb/zhangwu.mdb")));
}

void ProgramFolderTest::TearDown() {
    store::DM1.close();
    ui::setClock({});
    ui::unregisterMenuItems();
    EXPECT_TRUE(dialogs->exhausted()) << "scripted answers left unused";
    expectEveryErrorAccountedFor();
    ui::installDialogs(std::move(previousDialogs_));
}

void ProgramFolderTest::expectEveryErrorAccountedFor() const {
    EXPECT_TRUE(dialogs->unexpectedErrors().isEmpty())
        << "error messages the test did not expect: " << dialogs->unexpectedErrors().join(u'|').toStdString();
}

QString ProgramFolderTest::path(const QString& relative) const {
    return folder.filePath(relative);
}

QStringList ProgramFolderTest::column(const QString& sql) const {
    QSqlQuery query(store::DM1.ADOConnection1.database());
    EXPECT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

void ProgramFolderTest::writeSettingsBytes(const QByteArray& bytes) const {
    QFile file(path(QStringLiteral("myini.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace testing_support
