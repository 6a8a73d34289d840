// Finding merchants by pinyin and sorting names in Chinese order. Run by hand on a release build:
//   pinyin_bench [--benchmark_...]   (the ledger is written once to $QANDREL_BENCH_LEDGER or /tmp/qandrel-bench)
// - the keys of 5,000 merchants, and the filtering of them on each keystroke (goal: under 20 ms each);
// - 5,000 names put in Chinese order;
// - the journal of the ten-year ledger ordered by merchant, with realistic Chinese names, by the database's
//   character-code order and in Chinese order as the store asks SQLite for it, stepping through every row.
#include "BenchSupport.h"
#include "LedgerGenerator.h"
#include "store/ChineseOrder.h"
#include "store/Pinyin.h"
#include "store/TDM1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <random>

namespace {

using store::DM1;

constexpr int merchantCount = 5000;

// Names as a shop's merchant list holds them: a place or family name, a trade word, a kind of firm; some in
// Latin letters, some with digits.
QStringList merchantNames() {
    const QStringList heads =
        QString::fromUtf8("北京 上海 重庆 长沙 广州 深圳 杭州 南京 武汉 成都 西安 天津 苏州 郑州 青岛 厦门 "
                          "张记 王氏 李家 刘记 陈记 杨家 赵氏 黄记 周家 吴记 徐氏 孙家 马记 朱家 胡记 郭氏 "
                          "晨光 宏达 金源 银河 华联 永辉 大华 新桥 绿叶 长城 东方 远大 恒通 瑞丰 鑫盛 佳美")
            .split(u' ');
    const QStringList trades =
        QString::fromUtf8("文具 五金 建材 食品 茶行 火锅 超市 百货 电器 服装 印刷 物流 家具 水果 药房 书店 粮油 "
                          "汽配 灯饰 布艺")
            .split(u' ');
    const QStringList kinds = QString::fromUtf8("店 商行 有限公司 批发部 经营部 贸易公司 门市 中心").split(u' ');
    const QStringList latin = {"Apple Store", "CG Trading", "Metro", "7-11", "IKEA", "OK Mart", "Lotus", "Ole"};
    std::mt19937 random(18);
    auto pick = [&random](const QStringList& list) { return list[int(random() % list.size())]; };
    QStringList names;
    for (int i = 0; names.size() < merchantCount; ++i) {
        QString name = i % 25 == 0 ? pick(latin) + pick(kinds) : pick(heads) + pick(trades) + pick(kinds);
        if (i % 7 == 0)
            name += QString::number(i % 97);
        if (!names.contains(name))
            names << name;
    }
    return names;
}

const QStringList& merchants() {
    static const QStringList names = merchantNames();
    return names;
}

void buildKeys(benchmark::State& state) {
    for (auto _ : state) {
        store::PinyinIndex index(merchants());
        benchmark::DoNotOptimize(index);
    }
}

// Every keystroke of typing `typed` filters the 5,000 merchants afresh, as the merchant box does.
void filterPerKeystroke(benchmark::State& state, const char* typed) {
    const store::PinyinIndex index(merchants());
    const QString text = QString::fromUtf8(typed);
    qsizetype found = 0;
    for (auto _ : state) {
        const QStringList matches = index.find(text);
        found = matches.size();
        benchmark::DoNotOptimize(matches);
    }
    state.counters["found"] = double(found);
}

void sortInChineseOrder(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(store::sortedChinese(merchants()));
}

// The journal with the generator's "商家N" replaced by realistic names, in a temporary table of its own.
void prepareJournalWithChineseNames() {
    store::Connection& connection = DM1.ADOConnection1;
    auto run = [&](const char* sql) { connection.prepare(QString::fromUtf8(sql))->run({}); };
    run("drop table if exists temp.名称");
    run("create temp table 名称 (编号 integer primary key, 名称 text)");
    connection.transaction([&] {
        const auto insert = connection.prepare(QStringLiteral("insert into temp.名称 values (?, ?)"));
        for (int i = 0; i < merchantCount; ++i)
            insert->run({qlonglong(i), merchants()[i]});
    });
    run("drop table if exists temp.流水");
    run("create temp table 流水 as select 日期,银行账户,分店,金额,说明,经手人,类别,"
        "(select 名称 from temp.名称 where 编号 = cast(substr(商家, 3) as integer)) as 商家 "
        "from 应收款还款记录");
}

// Prepare, step through every row reading every column, finalise: what a grid's sort costs in the engine.
void stepThrough(benchmark::State& state, const QString& sql) {
    for (auto _ : state) {
        const std::int64_t rows = bench::stepThroughEveryRow(sql);
        state.counters["rows"] = double(rows);
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::useOffscreenUnlessSet();
    QApplication application(argc, argv);

    auto inMilliseconds = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    inMilliseconds(benchmark::RegisterBenchmark("keys_of_5000_merchants", buildKeys));
    for (const char* typed : {"c", "cg", "cgw", "cgwj", "chenguang", "yh", "晨光", "7-11", "xyzq"})
        inMilliseconds(
            benchmark::RegisterBenchmark((std::string("filter_5000/") + typed).c_str(), filterPerKeystroke, typed));
    inMilliseconds(benchmark::RegisterBenchmark("sort_5000_in_chinese_order", sortInChineseOrder));

    const bool withLedger = !qEnvironmentVariableIsSet("PINYIN_BENCH_NO_LEDGER");
    if (withLedger) {
        bench::openSyntheticLedger(bench::ledgerFolder() + "/zhangwu.mdb");
        prepareJournalWithChineseNames();
        // The engine's own sort of the journal's merchant column, which a title click in Chinese order is
        // measured against.
        for (const QString& sql : {QStringLiteral("select * from temp.流水 order by 商家"),
                                   QStringLiteral("select * from temp.流水 order by 商家,日期")})
            benchmark::RegisterBenchmark(sql.toStdString().c_str(), stepThrough, sql)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
    }

    bench::runRegistered(argc, argv);
    if (withLedger)
        DM1.ADOConnection1.close();
    return 0;
}
