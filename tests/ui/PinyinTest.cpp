/*
 * Tests the pinyin lookup used to find merchant names by typed text: the readings of single
 * characters, the matching and ranking done by store::PinyinIndex, and the ui::PinyinSearchBox
 * that lists matches under an edit box. Matching is checked case by case against
 * store::pinyinFinds, so the index and the single-name predicate must agree on every name. The box
 * tests drive real key, input-method and mouse events into a shown window whose Enter walk moves
 * focus to a following field. They also count how often the box reads its name source and how
 * often the walk runs.
 */
#include "store/Pinyin.h"
#include "ui/FieldKeys.h"
#include "ui/PinyinSearchBox.h"

#include "TestSupport.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

using store::PinyinIndex;

namespace {

// Builds a QStringList from UTF-8 literals, since the Chinese names are written as plain narrow
// strings.
QStringList listOf(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names)
        list << QString::fromUtf8(name);
    return list;
}

TEST(PinyinReadingsTest, PolyphonesCarryEveryCommonReadingTheCustomaryOneFirst) {
    const struct {
        char32_t character;
        QStringList readings; // the first one first, the others in any order
    } cases[] = {
        {U'长', {"zhang", "chang"}},
        {U'重', {"zhong", "chong"}},
        {U'行', {"xing", "hang"}},
        {U'乐', {"le", "yue"}},
        {U'绿', {"lv"}},
        {U'晨', {"chen"}},
        {U'女', {"nv"}},
        {U'𪚥', {"zhe"}},
    };
    for (const auto& [character, expected] : cases) {
        SCOPED_TRACE(QString::fromUcs4(&character, 1).toStdString());
        const QStringList readings = store::pinyinReadings(character);
        ASSERT_FALSE(readings.isEmpty());
        // Only the first reading's place is fixed; the rest may come in any order, so each
        // expected reading is checked by containment, and readings beyond those listed are
        // allowed.
        EXPECT_EQ(readings.first(), expected.first());
        for (const QString& reading : expected)
            EXPECT_TRUE(readings.contains(reading)) << reading.toStdString();
    }
    // Latin letters, digits, full-width punctuation and kana have no reading at all.
    for (const char32_t other : {U'A', U'7', U'，', U'ア'})
        EXPECT_TRUE(store::pinyinReadings(other).isEmpty());
}

// Mixes polyphones, Latin words, digits with a hyphen, bracketed Latin, full-width Latin and a
// name that is the tail of others, so each kind of match is covered.
const QStringList merchants = listOf({
    "晨光文具店",
    "重庆火锅",
    "长沙银行",
    "中国银行",
    "银河商店",
    "张三",
    "张三丰",
    "李四",
    "Apple Store",
    "7-11便利店",
    "绿叶超市",
    "上海(SH)贸易",
    "ＡＢＣ商店",
    "银行",
});

TEST(PinyinMatchTest, TypedTextFindsMerchantsByCharactersFullPinyinAndInitials) {
    const PinyinIndex index(merchants);
    // Typed text may mix characters, full readings and initials, ignores case and blanks, and may
    // stop partway through a name; text longer than the name, initials of Latin words (as) or
    // digits out of order (17) find nothing.
    const struct {
        const char* typed;
        QStringList found;
        QStringList notFound;
    } cases[] = {
        {"cgwj", listOf({"晨光文具店"}), listOf({"重庆火锅", "长沙银行"})},
        {"chenguang", listOf({"晨光文具店"}), {}},
        {"CGWJ", listOf({"晨光文具店"}), {}},
        {" cg wj ", listOf({"晨光文具店"}), {}},
        {"chenguangwj", listOf({"晨光文具店"}), {}},
        {"cgwjd", listOf({"晨光文具店"}), {}},
        {"cgwjdx", {}, listOf({"晨光文具店"})},
        {"晨光", listOf({"晨光文具店"}), {}},
        {"晨gwj", listOf({"晨光文具店"}), {}},
        {"wj", listOf({"晨光文具店"}), {}},
        {"cq", listOf({"重庆火锅"}), {}},
        {"zq", listOf({"重庆火锅"}), {}},
        {"chongqing", listOf({"重庆火锅"}), {}},
        {"cs", listOf({"长沙银行"}), {}},
        {"changsha", listOf({"长沙银行"}), {}},
        {"yh", listOf({"长沙银行", "中国银行", "银河商店", "银行"}), listOf({"晨光文具店"})},
        {"zgyh", listOf({"中国银行"}), listOf({"长沙银行"})},
        {"zs", listOf({"张三", "张三丰"}), listOf({"李四"})},
        {"zhangsan", listOf({"张三", "张三丰"}), {}},
        {"zhangsanf", listOf({"张三丰"}), listOf({"张三"})},
        {"apple", listOf({"Apple Store"}), {}},
        {"APPLE st", listOf({"Apple Store"}), {}},
        {"applestore", listOf({"Apple Store"}), {}},
        {"store", listOf({"Apple Store"}), {}},
        {"as", {}, listOf({"Apple Store"})},
        {"711", listOf({"7-11便利店"}), {}},
        {"7-11", listOf({"7-11便利店"}), {}},
        {"711bl", listOf({"7-11便利店"}), {}},
        {"71", listOf({"7-11便利店"}), {}},
        {"17", {}, listOf({"7-11便利店"})},
        {"lv", listOf({"绿叶超市"}), {}},
        {"lvye", listOf({"绿叶超市"}), {}},
        {"shmy", listOf({"上海(SH)贸易"}), {}},
        {"sh", listOf({"上海(SH)贸易"}), {}},
        {"abc", listOf({"ＡＢＣ商店"}), {}},
        {"abcsd", listOf({"ＡＢＣ商店"}), {}},
        {"xyz", {}, merchants},
        {"q", listOf({"重庆火锅"}), listOf({"李四"})},
    };
    for (const auto& [typed, found, notFound] : cases) {
        SCOPED_TRACE(typed);
        const QStringList result = index.find(QString::fromUtf8(typed));
        for (const QString& name : found)
            EXPECT_TRUE(result.contains(name)) << name.toStdString() << " in " << result.join(u'|').toStdString();
        for (const QString& name : notFound)
            EXPECT_FALSE(result.contains(name)) << name.toStdString();
        // Besides the listed hits and misses, every merchant's presence in the result must equal
        // what store::pinyinFinds says for that name alone, so the index keeps no matching rule of
        // its own.
        for (const QString& name : merchants)
            EXPECT_EQ(result.contains(name), store::pinyinFinds(name, QString::fromUtf8(typed))) << name.toStdString();
    }
}

TEST(PinyinMatchTest, AnExactMatchComesFirstThenMatchesFromTheStartThenTheRest) {
    const PinyinIndex index(listOf({"长沙银行", "银河商店", "中国银行", "银行", "张三丰", "张三"}));
    // The initials yh begin two names and sit inside two others. The two that start with it come
    // first, then the rest, each group in the order the names were given. Typing the initials of a
    // whole name does not count as an exact match.
    EXPECT_EQ(index.find(QStringLiteral("yh")), listOf({"银河商店", "银行", "长沙银行", "中国银行"}));
    // Typed characters equal to a whole name make the exact match, which leads.
    EXPECT_EQ(index.find(QStringLiteral("银行")), listOf({"银行", "长沙银行", "中国银行"}));
    EXPECT_EQ(index.find(QStringLiteral("张三")), listOf({"张三", "张三丰"}));
    // match takes a name's position in the given list; the blank in the typed text is ignored, so
    // position 5 matches exactly.
    EXPECT_EQ(index.match(5, QStringLiteral("张 三")), PinyinIndex::Match::Exact);
    EXPECT_EQ(index.match(4, QStringLiteral("sanf")), PinyinIndex::Match::Inside);
    // Nothing typed finds every name, in the given order.
    EXPECT_EQ(index.find(QStringLiteral("  ")), index.names());
    // A default-built index holds no names and so finds nothing.
    EXPECT_TRUE(PinyinIndex().find(QStringLiteral("yh")).isEmpty());
}

// A merchant box in a window with a field after it, with the window's Enter walk on the box.
class PinyinSearchBoxTest : public ::testing::Test {
protected:
    // The layout reparents box and next into window, which then deletes them. The name source
    // counts each read, and the Enter walk counts each step and moves focus to next. The window is
    // made active before the box takes focus so that focus and key events reach the box.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(next);
        box->setNameSource([this] {
            ++reads;
            return names;
        });
        ui::onEnter(box, [this] {
            ++walks;
            next->setFocus();
        });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }

    QStringList shown() const {
        QStringList rows;
        const QAbstractItemModel* model = box->matchList()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << model->index(row, 0).data().toString();
        return rows;
    }

    // The chosen row of the list of matches, -1 for none.
    int chosen() const {
        const QListView* list = box->matchList();
        const QModelIndex current = list->currentIndex();
        // A current index can stay after the selection is cleared, so a row counts as chosen only
        // while it is also selected.
        return current.isValid() && list->selectionModel()->isSelected(current) ? current.row() : -1;
    }

    // Given in no particular order, so the sorted lists the box shows prove it orders them itself.
    QStringList names = listOf({"张三丰", "晨光文具店", "张三", "长沙银行", "中国银行"});
    QWidget window;
    ui::PinyinSearchBox* box = new ui::PinyinSearchBox;
    QLineEdit* next = new QLineEdit;
    int reads = 0;
    int walks = 0;
};

TEST_F(PinyinSearchBoxTest, TypingOffersTheMatchesWithTheFirstChosenSoEnterTakesIt) {
    QSignalSpy taken(box, &ui::PinyinSearchBox::matchTaken);
    QTest::keyClicks(box, QStringLiteral("cgwj"));
    ASSERT_TRUE(box->matchesShown());
    EXPECT_EQ(shown(), listOf({"晨光文具店"}));
    EXPECT_EQ(chosen(), 0);
    EXPECT_EQ(reads, 1) << "the names are read once per visit, not per keystroke";

    // Enter with a chosen match that differs from the text puts the match in the box, closes the
    // list and emits matchTaken, but keeps focus in the box.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->currentText(), QStringLiteral("晨光文具店"));
    EXPECT_FALSE(box->matchesShown());
    EXPECT_EQ(taken.count(), 1);
    EXPECT_EQ(walks, 0) << "taking a match is not yet the Enter of the walk";
    EXPECT_EQ(QApplication::focusWidget(), box);

    // Down chooses the next match.
    box->setEditText({});
    QTest::keyClicks(box, QStringLiteral("yh"));
    ASSERT_TRUE(box->matchesShown());
    EXPECT_EQ(shown(), listOf({"长沙银行", "中国银行"}));
    EXPECT_EQ(chosen(), 0) << "each keystroke chooses the first match again";
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->currentText(), QStringLiteral("中国银行"));
    EXPECT_EQ(taken.count(), 2);

    // Han characters come from an input method: the exact match comes first and is the one chosen. The box
    // holds it already, so Enter goes on with the walk at once.
    box->setEditText({});
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("张三"));
    // A committed input-method string arrives as one edit, the way Han text does from a real input
    // method.
    QApplication::sendEvent(box, &typed);
    EXPECT_EQ(shown(), listOf({"张三", "张三丰"}));
    EXPECT_EQ(chosen(), 0);
    // The chosen match already equals the text, so Enter emits no matchTaken and runs the walk at
    // once.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->currentText(), QStringLiteral("张三"));
    EXPECT_FALSE(box->matchesShown());
    EXPECT_EQ(walks, 1);
    EXPECT_EQ(taken.count(), 2);
}

TEST_F(PinyinSearchBoxTest, UpLeavesTheListAndEscapeClosesItKeepingTheText) {
    QTest::keyClicks(box, QStringLiteral("zhangsan"));
    EXPECT_EQ(shown(), listOf({"张三", "张三丰"}));
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down); // stays on the last
    EXPECT_EQ(chosen(), 1);
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Up); // above the first: nothing chosen
    EXPECT_EQ(chosen(), -1);
    // With nothing chosen, Enter keeps the typed text, closes the list and walks on, moving focus
    // to next.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->currentText(), QStringLiteral("zhangsan"));
    EXPECT_FALSE(box->matchesShown());
    EXPECT_EQ(walks, 1);
    EXPECT_EQ(QApplication::focusWidget(), next);

    // Escape closes the list and keeps the text; the next Enter walks on with it.
    box->setFocus();
    // One Backspace followed by n restores zhangsan, so the list opens again while the text ends
    // up unchanged.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, QStringLiteral("n"));
    ASSERT_TRUE(box->matchesShown());
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(box->matchesShown());
    EXPECT_EQ(box->currentText(), QStringLiteral("zhangsan"));
    EXPECT_EQ(walks, 1);
    EXPECT_TRUE(window.isVisible()) << "Escape went no further than the list";
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->currentText(), QStringLiteral("zhangsan"));
    EXPECT_EQ(walks, 2);

    // Clicking a row takes it.
    box->setFocus();
    box->setEditText({});
    QTest::keyClicks(box, QStringLiteral("zs"));
    // zs lists the name whose first character also reads zhang ahead of the other two, in Chinese
    // order; row 2 is the last of them.
    ASSERT_EQ(shown(), listOf({"长沙银行", "张三", "张三丰"}));
    QListView* list = box->matchList();
    // The click goes to the centre of row 2's rectangle in the list's viewport, which is where the
    // list takes mouse input.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
    EXPECT_EQ(box->currentText(), QStringLiteral("张三丰"));
    EXPECT_FALSE(box->matchesShown());
}

TEST_F(PinyinSearchBoxTest, NoMatchOrNothingTypedShowsNoListAndEachVisitReadsTheNamesAgain) {
    // xq finds no name in the current source, so no list opens, and deleting back to empty opens
    // none either.
    QTest::keyClicks(box, QStringLiteral("xq"));
    EXPECT_FALSE(box->matchesShown());
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_FALSE(box->matchesShown());

    // A changed source is seen only after focus leaves and re-enters the box, which then reads the
    // names a second time.
    names << QStringLiteral("新桥五金");
    next->setFocus();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("xq"));
    EXPECT_EQ(shown(), listOf({"新桥五金"}));
    EXPECT_EQ(reads, 2);
    next->setFocus();
    EXPECT_FALSE(box->matchesShown()) << "leaving the box closes the list";

    // The box's own list: every name the typed text finds, in Chinese order.
    EXPECT_EQ(box->namesFound({}), listOf({"长沙银行", "晨光文具店", "新桥五金", "张三", "张三丰", "中国银行"}))
        << "长沙 reads chang sha";
    EXPECT_EQ(box->namesFound(QStringLiteral("zs")), listOf({"长沙银行", "张三", "张三丰"})) << "长 also reads zhang";

    // A text that finds nothing stands as typed, and Enter walks on with it.
    box->setFocus();
    box->setEditText({});
    // qqq matches nothing, so Enter has no list to take from and walks at once; walks starts from
    // zero here because the fixture is built anew for each test.
    QTest::keyClicks(box, QStringLiteral("qqq"));
    EXPECT_FALSE(box->matchesShown());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(box->currentText(), QStringLiteral("qqq"));
    EXPECT_EQ(walks, 1);
    EXPECT_EQ(QApplication::focusWidget(), next);
}

} // namespace
