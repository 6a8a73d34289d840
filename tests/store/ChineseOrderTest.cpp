#include "store/ChineseOrder.h"
#include "store/Pinyin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

QStringList listOf(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names)
        list << QString::fromUtf8(name);
    return list;
}

// As a spreadsheet sorts names: symbols, digits, Latin letters without regard to case, then Han characters by
// pinyin, a word's characters read as in the word.
TEST(ChineseOrderTest, NamesComeInTheOrderOfASpreadsheet) {
    const QStringList expected = listOf({
        "(未命名)",   "7-11便利店", "8号仓库",  "apple", "Banana", "cherry", "阿里商贸", "北京商行",
        "长城超市",   // chang cheng
        "长沙银行",   // chang sha
        "晨光文具店", // chen
        "重庆火锅",   // chong qing
        "大华超市",
        "工商银行", // gong shang yin hang
        "建设银行",   "李四",       "上海贸易", "王五",
        "西安商店", // xi an
        "厦门银行", // xia men
        "现金账户", // xian
        "张三",       "张三丰",
        "中国移动", // zhong guo yi dong
        "中国银行", // zhong guo yin hang
    });
    QStringList shuffled = expected;
    std::mt19937 random(18);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        EXPECT_EQ(store::sortedChinese(shuffled), expected);
    }
    QStringList descending = expected;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(store::sortedChinese(expected, Qt::DescendingOrder), descending);
    EXPECT_EQ(store::sortedChinese({}), QStringList());
}

TEST(ChineseOrderTest, TiesBreakTheSameWayWhicheverWayTheNamesCome) {
    const QStringList pairs[] = {listOf({"ABC", "abc"}), listOf({"张", "章"}), listOf({"ＡＢＣ", "ABC"}),
                                 listOf({"甲 店", "甲店"})};
    for (const QStringList& pair : pairs) {
        SCOPED_TRACE(pair.join(u'|').toStdString());
        EXPECT_EQ(store::sortedChinese(pair), store::sortedChinese({pair[1], pair[0]}));
        EXPECT_NE(store::compareChinese(pair[0], pair[1]), 0);
        EXPECT_EQ(store::compareChinese(pair[0], pair[1]), -store::compareChinese(pair[1], pair[0]));
    }
    EXPECT_EQ(store::compareChinese(QStringLiteral("银行"), QStringLiteral("银行")), 0);
}

// The key is what a grid's title click orders by on either engine: plain bytes, compared as the names are.
TEST(ChineseOrderTest, TheSortKeyIsPlainTextThatOrdersAsTheNames) {
    const QStringList names = listOf({"7-11便利店", "apple", "长沙银行", "厦门银行", "中国银行", "Ω店", ""});
    for (const QString& a : names) {
        const QByteArray key = store::chineseSortKey(a);
        EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](char c) { return c > 0; })) << a.toStdString();
        for (const QString& b : names) {
            const int byKey = key.compare(store::chineseSortKey(b));
            EXPECT_EQ(byKey < 0 ? -1 : byKey > 0, store::compareChinese(a, b)) << a.toStdString() << b.toStdString();
        }
    }
}

TEST(ChineseOrderTest, AWordIsReadAsAWholeAndOtherCharactersCustomarily) {
    const struct {
        const char* name;
        const char* readings;
    } cases[] = {
        {"长沙银行", "chang sha yin hang"},
        {"厦门", "xia men"},
        {"重庆", "chong qing"},
        {"长大", "zhang da"},
        {"行人", "xing ren"},
        {"A银行", " yin hang"},
        {"大厦门", "da sha men"}, // the longer word at the start wins
    };
    for (const auto& [name, readings] : cases)
        EXPECT_EQ(store::readingsInName(QString::fromUtf8(name)).join(u' '), QString::fromUtf8(readings)) << name;
}

} // namespace
