/*
 * Exercises the settings file myini.ini in the program folder fixture. readSetting falls back to
 * the caller's default when the file or the key is absent. It reads files encoded as GBK, as UTF-8
 * or as UTF-8 with a byte-order mark, and it trims values. writeSetting rewrites a key in the
 * [程序参数] section, leaves other sections untouched, and returns false when the file cannot be
 * written.
 */
#include "TestSupport.h"

#include "settings/SettingsFile.h"

#include <QFile>
#include <QStringEncoder>

using namespace settings;

namespace {

class SettingsFile : public testing_support::ProgramFolderTest {};

TEST_F(SettingsFile, MissingFileOrKeyReadsAsTheReadersDefault) {
    // No file exists yet, so the given default comes back unchanged.
    EXPECT_EQ(readSetting(key::storeName, QStringLiteral("**公司")), QStringLiteral("**公司"));
    writeSetting(key::marquee, QStringLiteral("欢迎光临"));
    // Once the file exists, an absent key still yields the default, here an empty string.
    EXPECT_EQ(readSetting(key::storeName, {}), QString());
    EXPECT_EQ(readSetting(key::marquee, {}), QStringLiteral("欢迎光临"));
}

TEST_F(SettingsFile, ReadsGbkAndUtf8FilesWrittenByOtherPrograms) {
    // The spaces around the store name must be trimmed on read; the lines end in CRLF as another
    // program would write them.
    const QString content = QStringLiteral("[程序参数]\r\n店铺名称=  张记五金  \r\n显示中部文字=否\r\n");
    QStringEncoder gbk("GBK");
    for (const QByteArray& bytes :
         {QByteArray(gbk.encode(content)), content.toUtf8(), "\xEF\xBB\xBF" + content.toUtf8()}) {
        writeSettingsBytes(bytes);
        EXPECT_EQ(readSetting(key::storeName, {}), QStringLiteral("张记五金"));
        // The stored 否 wins over the default 是, so isYes reports false.
        EXPECT_FALSE(isYes(readSetting(key::showBanner, QStringLiteral("是"))));
    }
}

TEST_F(SettingsFile, WritingKeepsOtherKeysAndSectionsAndEveryCharacter) {
    writeSettingsBytes(
        QStringEncoder("GBK").encode(QStringLiteral("[其他]\r\n店铺名称=别处\r\n[程序参数]\r\n广告语=旧\r\n")));
    // Each written character, including ¥ and €, must come back unchanged on the next read.
    ASSERT_TRUE(writeSetting(key::storeName, QStringLiteral("¥€ 店")));
    ASSERT_TRUE(writeSetting(key::marquee, QStringLiteral("新")));
    EXPECT_EQ(readSetting(key::storeName, {}), QStringLiteral("¥€ 店"));
    EXPECT_EQ(readSetting(key::marquee, {}), QStringLiteral("新"));
    QFile file(path("myini.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // iniValue parses the raw bytes, showing that the same key in the other section kept its own
    // value.
    EXPECT_EQ(iniValue(bytes, QStringLiteral("其他"), key::storeName, {}), QStringLiteral("别处"));
    // GB18030 reads as GBK for the common characters.
    EXPECT_TRUE(bytes.contains(QByteArray(QStringEncoder("GBK").encode(QStringLiteral("[程序参数]")))));
}

TEST_F(SettingsFile, AnUnwritableFileFailsQuietly) {
    QFile::remove(path("myini.ini"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("myini.ini")); // a folder in the way
    // A folder where the file should be makes writeSetting return false rather than throw.
    EXPECT_FALSE(writeSetting(key::storeName, QStringLiteral("x")));
    EXPECT_EQ(readSetting(key::storeName, QStringLiteral("默认")), QStringLiteral("默认"));
}

} // namespace
