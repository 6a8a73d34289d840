/*
 * Drives the Tbeijing dialog through a RecordingLook that logs each change the dialog pushes to
 * the main window. Each test starts with a fresh window shown over the test's program folder.
 * Clicking BitBtn1 writes every field to myini.ini and then applies trimmed values, BitBtn2 closes
 * without writing, and Button1 to Button3 fill fields from file and colour choosers whose answers
 * are queued on dialogs. Colour fields hold decimal numbers whose lowest byte is red. A failed
 * write is reported in one error box while the window stays open with the typed values.
 */
#include "TestSupport.h"

#include "settings/MainWindowLook.h"
#include "settings/SettingsFile.h"
#include "settings/Tbeijing.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

using namespace settings;

namespace {

// Records what the window applies to the main window.
struct RecordingLook : MainWindowLook {
    // Each override appends a tagged string, so a test can compare the whole sequence and order of
    // calls at once.
    QStringList calls;
    void setStoreName(const QString& s) override { calls << "store:" + s; }
    void setMarqueeText(const QString& s) override { calls << "marquee:" + s; }
    void showPicture(const QString& p) override { calls << "picture:" + p; }
    void setToolbarTextColor(const QColor& c) override { calls << "toolbar:" + c.name(); }
    void setBannerColor(const QColor& c) override { calls << "banner:" + c.name(); }
    // A false value records as bannerVisible:0, as the save test expects.
    void setBannerVisible(bool v) override { calls << QStringLiteral("bannerVisible:%1").arg(v); }
};

class TbeijingTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The window keeps a pointer to look, which is declared before window and so is destroyed
        // after it.
        window = std::make_unique<Tbeijing>(&look);
        window->show();
    }
    RecordingLook look;
    std::unique_ptr<Tbeijing> window;
};

TEST_F(TbeijingTest, WithoutASettingsFileShowsTheDefaults) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("更改公司名称、背景图片、滚动字幕"));
    EXPECT_EQ(window->Edit5->text(), QString());
    EXPECT_EQ(window->Edit1->text(), QString());
    EXPECT_EQ(window->Edit4->text(), QString());
    // Colour defaults are plain decimal numbers, not colour names.
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("7996684"));
    EXPECT_EQ(window->Edit3->text(), QStringLiteral("32768"));
    EXPECT_TRUE(window->RadioShow->isChecked());
    EXPECT_TRUE(window->CheckBox1->isChecked());
    EXPECT_TRUE(window->CheckBox2->isChecked());
    EXPECT_EQ(window->focusWidget(), window->Edit5);
}

TEST_F(TbeijingTest, SaveWritesEveryKeyAsTypedAndAppliesTrimmedValues) {
    window->Edit5->setText(QStringLiteral("  张记  "));
    window->Edit4->setText(QStringLiteral("新品上市"));
    window->Edit2->setText(QStringLiteral("255"));
    window->Edit3->setText(QStringLiteral("65280"));
    window->RadioHide->setChecked(true);
    window->CheckBox1->setChecked(false);
    QTest::mouseClick(window->BitBtn1, Qt::LeftButton);

    QFile file(path("myini.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw file keeps the spaces as typed, with a CRLF line end, while the main window receives
    // the trimmed 张记 below.
    EXPECT_TRUE(decodeIniText(file.readAll()).contains(QStringLiteral("店铺名称=  张记  \r\n")));
    // An empty picture field is written as an empty value, yet the main window is shown the
    // default image/001.jpg.
    EXPECT_EQ(readSetting(key::background, QStringLiteral("missing")), QString());
    // RadioHide and the unchecked CheckBox1 store 否; CheckBox2, still checked, stores 是.
    EXPECT_EQ(readSetting(key::showBanner, {}), QStringLiteral("否"));
    EXPECT_EQ(readSetting(key::loginHint, {}), QStringLiteral("否"));
    EXPECT_EQ(readSetting(key::backupPrompt, {}), QStringLiteral("是"));
    // 255 reaches the toolbar as #ff0000 and 65280 reaches the banner as #00ff00, because the
    // lowest byte of the number is red and the next is green.
    EXPECT_EQ(look.calls, (QStringList{"picture:" + path("image/001.jpg"), "store:张记", "marquee:新品上市",
                                       "toolbar:#ff0000", "banner:#00ff00", "bannerVisible:0"}));
    // A successful save closes the window and shows no message.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

TEST_F(TbeijingTest, ColourThatIsNoNumberIsStoredButChangesNothingOnScreen) {
    window->Edit2->setText(QStringLiteral("abc"));
    window->Edit3->setText(QStringLiteral("abc"));
    QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
    // The text is written as typed even though it cannot be read as a colour.
    EXPECT_EQ(readSetting(key::toolbarColor, {}), QStringLiteral("abc"));
    for (const QString& call : look.calls)
        EXPECT_FALSE(call.startsWith("toolbar") || call.startsWith("banner")) << call.toStdString();
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

TEST_F(TbeijingTest, EmptyColourIsRefusedAndNothingIsWritten) {
    window->Edit3->setText(QStringLiteral("  "));
    QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
    // only() expects exactly one message box; the whitespace-only banner colour is rejected before
    // anything is saved or applied.
    const auto shown = dialogs->only();
    EXPECT_EQ(shown.text, QStringLiteral("请您选择颜色!"));
    EXPECT_EQ(shown.caption, QStringLiteral("提示"));
    EXPECT_EQ(shown.icon, ui::Icon::Error);
    EXPECT_EQ(window->focusWidget(), window->Edit2);
    EXPECT_FALSE(QFile::exists(path("myini.ini")));
    EXPECT_TRUE(look.calls.isEmpty());
}

TEST_F(TbeijingTest, ButtonsFillTheFieldsAndExitWritesNothing) {
    // Queues the answer that the next file chooser returns.
    dialogs->nextFile(ui::FileDialogResult{QStringLiteral("/pictures/shop.jpg"), 1});
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("/pictures/shop.jpg"));
    dialogs->nextColor(QColor(12, 5, 122));
    QTest::mouseClick(window->Button3, Qt::LeftButton);
    // QColor(12, 5, 122) becomes 12 + 5·256 + 122·65536 = 7996684, with red in the lowest byte.
    EXPECT_EQ(window->Edit3->text(), QStringLiteral("7996684"));
    // A cancelled colour chooser leaves Edit2 at its default.
    dialogs->nextColor(std::nullopt);
    QTest::mouseClick(window->Button2, Qt::LeftButton);
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("7996684"));

    QTest::mouseClick(window->BitBtn2, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(QFile::exists(path("myini.ini")));
    // Shown again, it re-reads the file rather than keeping what was typed.
    window->show();
    EXPECT_EQ(window->Edit1->text(), QString());
}

// The limit on the size of files this process writes; beyond it a write fails as on a full disk.
class FileSizeLimit {
public:
    // Lowers only the soft limit and keeps the hard limit from saved_. SIGXFSZ is ignored so that
    // an oversize write returns an error instead of ending the test process.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Not copyable, so the saved limit and handler are put back exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // Puts back the saved limit and then the previous SIGXFSZ handler.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(TbeijingTest, ASettingsFileThatCannotBeWrittenIsToldAndKeptAsItWas) {
    struct Case {
        const char* name;
        const char* cause;
        bool folder; // a folder holds the file's name; otherwise the write stops part-way
    };
    // Longer than the 8-byte limit set below, so rewriting this file must stop part-way.
    const QByteArray stored = QStringLiteral("[程序参数]\r\n店铺名称=老店\r\n").toUtf8();
    for (const Case& c : {Case{"a folder holds its name", "无法读取设置文件 %1：同名的文件夹占用了这个文件名", true},
                          Case{"the write stops part-way", "无法写入设置文件 %1：文件超出了系统允许的大小", false}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(path("myini.ini"));
        // Clears a folder left by the previous case as well as a file.
        QDir(path("myini.ini")).removeRecursively();
        if (c.folder)
            QDir(folder.path()).mkpath("myini.ini");
        else
            writeSettingsBytes(stored);
        dialogs->clear();
        look.calls.clear();
        window->show();
        window->Edit5->setText(QStringLiteral("张记"));
        {
            // The limit holds only for the click; RLIM_INFINITY leaves the folder case unlimited.
            const FileSizeLimit limit(c.folder ? RLIM_INFINITY : rlim_t(8));
            QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
        }

        const auto shown = dialogs->only();
        // The cause is filled with the native path first, then placed into the outer message.
        EXPECT_EQ(shown.text, QStringLiteral("设置没有保存！\n%1\n\n更改只在本次运行中有效，下次启动时仍是原来的设置。")
                                  .arg(QString::fromUtf8(c.cause).arg(QDir::toNativeSeparators(path("myini.ini")))));
        EXPECT_EQ(shown.caption, QStringLiteral("错误"));
        EXPECT_EQ(shown.icon, ui::Icon::Error);
        // Shown on the main window for this run; the typed values wait in the open window for another try.
        EXPECT_TRUE(look.calls.contains(QStringLiteral("store:张记")));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->Edit5->text(), QStringLiteral("张记"));
        if (c.folder) {
            EXPECT_TRUE(QFileInfo(path("myini.ini")).isDir());
        } else {
            QFile file(path("myini.ini"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // The stored bytes are unchanged, so the failed write did not replace the old file.
            EXPECT_EQ(file.readAll(), stored);
        }
        // No temporary or partial file named after myini.ini is left in the folder.
        EXPECT_EQ(QDir(folder.path()).entryList({"myini.ini.*"}, QDir::AllEntries | QDir::Hidden), QStringList{});

        // Once the cause is gone, the same window saves.
        QDir(path("myini.ini")).removeRecursively();
        dialogs->clear();
        QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
        EXPECT_TRUE(dialogs->shown.isEmpty());
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(readSetting(key::storeName, {}), QStringLiteral("张记"));
    }
}

} // namespace

// Return accepts and saves from each focused widget, including the three chooser buttons, and no
// file chooser is ever requested.
TEST_F(TbeijingTest, EnterPressesOkWhereverTheFocusIsAndNeverOpensAChooser) {
    for (QWidget* focus : std::initializer_list<QWidget*>{window->Edit5, window->Edit1, window->Button1,
                                                          window->Button2, window->Button3}) {
        SCOPED_TRACE(focus->objectName().toStdString());
        window->show();
        window->activateWindow();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->result(), QDialog::Accepted);
        EXPECT_TRUE(dialogs->fileRequests.isEmpty());
    }
    // Each pass saved, so the file now exists.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("myini.ini"))));
}
