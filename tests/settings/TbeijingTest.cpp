#include "TestSupport.h"

#include "settings/MainWindowLook.h"
#include "settings/SettingsFile.h"
#include "settings/Tbeijing.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace settings;

namespace {

// Records what the window applies to the main window.
struct RecordingLook : MainWindowLook {
    QStringList calls;
    void setStoreName(const QString& s) override { calls << "store:" + s; }
    void setMarqueeText(const QString& s) override { calls << "marquee:" + s; }
    void showPicture(const QString& p) override { calls << "picture:" + p; }
    void setToolbarTextColor(const QColor& c) override { calls << "toolbar:" + c.name(); }
    void setBannerColor(const QColor& c) override { calls << "banner:" + c.name(); }
    void setBannerVisible(bool v) override { calls << QStringLiteral("bannerVisible:%1").arg(v); }
};

class TbeijingTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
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
    EXPECT_TRUE(decodeIniText(file.readAll()).contains(QStringLiteral("店铺名称=  张记  \r\n")));
    EXPECT_EQ(readSetting(key::background, QStringLiteral("missing")), QString());
    EXPECT_EQ(readSetting(key::showBanner, {}), QStringLiteral("否"));
    EXPECT_EQ(readSetting(key::loginHint, {}), QStringLiteral("否"));
    EXPECT_EQ(readSetting(key::backupPrompt, {}), QStringLiteral("是"));
    EXPECT_EQ(look.calls, (QStringList{"picture:" + path("image/001.jpg"), "store:张记", "marquee:新品上市",
                                       "toolbar:#ff0000", "banner:#00ff00", "bannerVisible:0"}));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

TEST_F(TbeijingTest, ColourThatIsNoNumberIsStoredButChangesNothingOnScreen) {
    window->Edit2->setText(QStringLiteral("abc"));
    window->Edit3->setText(QStringLiteral("abc"));
    QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(readSetting(key::toolbarColor, {}), QStringLiteral("abc"));
    for (const QString& call : look.calls)
        EXPECT_FALSE(call.startsWith("toolbar") || call.startsWith("banner")) << call.toStdString();
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

TEST_F(TbeijingTest, EmptyColourIsRefusedAndNothingIsWritten) {
    window->Edit3->setText(QStringLiteral("  "));
    QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
    const auto shown = dialogs->only();
    EXPECT_EQ(shown.text, QStringLiteral("请您选择颜色!"));
    EXPECT_EQ(shown.caption, QStringLiteral("提示"));
    EXPECT_EQ(shown.icon, ui::Icon::Error);
    EXPECT_EQ(window->focusWidget(), window->Edit2);
    EXPECT_FALSE(QFile::exists(path("myini.ini")));
    EXPECT_TRUE(look.calls.isEmpty());
}

TEST_F(TbeijingTest, ButtonsFillTheFieldsAndExitWritesNothing) {
    dialogs->nextFile(ui::FileDialogResult{QStringLiteral("/pictures/shop.jpg"), 1});
    QTest::mouseClick(window->Button1, Qt::LeftButton);
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("/pictures/shop.jpg"));
    dialogs->nextColor(QColor(12, 5, 122));
    QTest::mouseClick(window->Button3, Qt::LeftButton);
    EXPECT_EQ(window->Edit3->text(), QStringLiteral("7996684"));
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

} // namespace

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
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("myini.ini"))));
}
