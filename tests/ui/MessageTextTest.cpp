/*
 * Checks how message text is broken into lines for a given font and width, and how the program's
 * message boxes lay that text out. The first test feeds ui::brokenLines sample texts whose width
 * limit is measured from a sample string, so the expected breaks hold at any font size. The second
 * builds each box through ui::messageBox, shows it, and reads the label's rich text back as plain
 * lines. It then checks the label's ink bands against those lines.
 */
#include "TestSupport.h"
#include "ui/Dialogs.h"
#include "ui/TextLines.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QTextDocument>

namespace {

using testing_support::inkBands;
using testing_support::narrowestGap;

class MessageTextTest : public ::testing::Test {
protected:
    testing_support::ProgramFont font;
};

TEST_F(MessageTextTest, LinesBreakWithinTheWidthButNeverInsideAPath) {
    struct Case {
        const char* name;
        QString text;
        QString widthOf; // the widest line allowed, as a sample text
        QStringList expected;
    };
    const Case cases[] = {
        {"Chinese breaks between characters", "一二三四五六七八", "一二三四五", {"一二三四五", "六七八"}},
        {"its own line ends stay", "甲\n\n乙", "甲", {"甲", "", "乙"}},
        {"blanks opening a paragraph stay", "  甲乙", "  甲乙", {"  甲乙"}},
        {"a path that does not fit starts the next line",
         "原来的账本已保存为 /备份/旧账本-20260304.mdb，需要时恢复它。",
         "/备份/旧账本-20260304.mdb，需要时",
         {"原来的账本已保存为", "/备份/旧账本-20260304.mdb，需要时", "恢复它。"}},
        {"a path wider than a line stands alone",
         "见 C:\\备份\\旧账本-20260304-101500.mdb，好",
         "见 C:\\备份\\旧账本",
         {"见", "C:\\备份\\旧账本-20260304-101500.mdb，", "好"}},
        {"a server's place is kept whole as well",
         "连接成功：192.168.1.5:5432/账本 上的数据库是空的。",
         "连接成功：192.168.1",
         {"连接成功：", "192.168.1.5:5432/账本", "上的数据库是空的。"}},
    };
    const QFont shown = QApplication::font();
    for (const Case& c : cases) {
        // Measuring the sample with the same font that brokenLines receives makes the sample
        // exactly one allowed line wide, so it is the widest line the expected list may hold.
        const int width = QFontMetrics(shown).horizontalAdvance(c.widthOf);
        EXPECT_EQ(ui::brokenLines(c.text, shown, width), c.expected) << c.name;
    }
}

// The box every window's message comes in, as it is shown with the program's face.
TEST_F(MessageTextTest, EveryMessageBoxSpacesItsLinesAndKeepsFileNamesWhole) {
    const QString safetyCopy =
        QStringLiteral("/home/收银员/.local/share/Qandrel/backup/恢复前的账本-20260304-101500.mdb");
    struct Case {
        const char* name;
        QString text;
        QString whole; // a text that must stand on one line
    };
    const Case cases[] = {
        {"restore",
         QStringLiteral("恢复数据成功！请您重新运行软件！\n原来的账本已保存为 %1，需要时也可以用“数据恢复”恢复它。")
             .arg(safetyCopy),
         safetyCopy},
        {"two short lines", QStringLiteral("备份数据失败，请重试！!\n磁盘已满。"), QStringLiteral("磁盘已满。")},
        {"one long paragraph",
         QStringLiteral("为了防止错误操作，第三次进行核对：确实进行数据库恢复？如果进行本项操作，将要覆盖原来数据库"
                        "中所有的数据！该操作不可恢复(只有系统管理员可以进行此操作)！"),
         QStringLiteral("为了防止错误操作")},
    };
    for (const Case& c : cases) {
        const auto box = ui::messageBox(ui::Icon::Information, c.text, QStringLiteral("提示"), QMessageBox::Ok);
        box->show();
        // Lets the shown box lay out and size its label before its text and ink are read.
        QApplication::processEvents();
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        QTextDocument shown;
        shown.setHtml(label->text());
        const QStringList lines = shown.toPlainText().split(u'\n');
        // Joining the lines and dropping spaces on both sides proves the layout changed nothing
        // but line ends and spaces: no character was lost, added or reordered.
        EXPECT_EQ(lines.join(QString()).remove(u' '), QString(c.text).remove(u'\n').remove(u' ')) << c.name;
        EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&](const QString& l) { return l.contains(c.whole); }))
            << c.name << ": " << lines.join(u'|').toStdString();
        // Each ink band must match one text line, keep at least two pixels from its neighbour and
        // end two pixels above the label's bottom, as the failure messages below state.
        const QList<testing_support::InkBand> bands = inkBands(*label);
        EXPECT_EQ(bands.size(), lines.size()) << c.name << ": every line shows, each apart";
        EXPECT_GE(narrowestGap(bands), 2) << c.name << ": the glyphs of neighbouring lines touch";
        EXPECT_LE(bands.last().bottom, label->height() - 2) << c.name << ": the last line is cut";
    }
}

} // namespace
