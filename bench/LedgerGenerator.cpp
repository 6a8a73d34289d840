/*
 * Fills a new SQLite ledger with repeatable synthetic data: merchants, accounts, branches,
 * receivable and payable entries, journal rows and cash-book bookings, in counts taken from
 * LedgerSize. openSyntheticLedger opens the file through the shared connection and fills it only
 * if it did not exist before. The fill runs inside one transaction, with synchronous writes off,
 * and analyze runs after it. Insert wraps one prepared statement that is reused for every row of a
 * table. Pick draws from a fixed-seed generator, so the same sizes always give the same rows.
 */
#include "LedgerGenerator.h"

#include "store/TDM1.h"

#include <QDate>
#include <QFileInfo>
#include <random>
#include <sqlite3.h>
#include <stdexcept>

namespace bench {

namespace {

// The statement is prepared once and a failure throws with the engine's message. run() steps and
// then resets, and a reset keeps the bindings, so each row must rebind every position it uses.
class Insert {
public:
    Insert(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Insert() { sqlite3_finalize(stmt_); }
    Insert& text(int position, const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because `utf8` is destroyed
        // when text() returns.
        sqlite3_bind_text(stmt_, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert& integer(int position, qint64 value) {
        sqlite3_bind_int64(stmt_, position, value);
        return *this;
    }
    void run() {
        if (sqlite3_step(stmt_) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(stmt_)));
        sqlite3_reset(stmt_);
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

class Pick {
public:
    // Uniform over 0 to n−1 inclusive, so n must be at least 1: below(6) gives 0 to 5.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    // 3653 days is ten years including three leap days, returned as ISO text.
    QString date() { return QDate(2016, 1, 1).addDays(below(3653)).toString(Qt::ISODate); }
    // Two decimals: whole cents, stored in ten-thousandths of a yuan.
    qint64 amount() { return qint64(std::uniform_int_distribution<int>(1, 5'000'000)(random_)) * 100; }

private:
    // A fixed seed and a fixed order of draws make the data repeatable. Moving or adding a draw in
    // fill() shifts every later value.
    std::mt19937 random_{20260304};
};

void fill(sqlite3* db, const LedgerSize& size) {
    Pick pick;
    auto name = [](const char* kind, int n) { return QStringLiteral("%1%2").arg(QString::fromUtf8(kind)).arg(n); };
    const char* const categories[] = {"应收款结帐",     "应付款结帐",     "日常收支",
                                      "账户间资金转移", "期初应收款收入", "期初应付款支出"};

    // The values are positional, so they follow the table's column order.
    Insert merchant(db, "insert into 商家 values (?,?,?,?,?,?)");
    for (int i = 0; i < size.merchants; ++i)
        merchant.text(1, name("商家", i))
            .text(2, QStringLiteral("客户"))
            .text(3, name("联系人", i))
            .text(4, QStringLiteral("0571-8800%1").arg(i))
            .text(5, name("地址", i))
            .text(6, QString())
            .run();
    Insert account(db, "insert into 银行账户 values (?)");
    // These loops start at 1, so they insert size.accounts − 1 names (账户1 upward), and likewise
    // for branches.
    for (int i = 1; i < size.accounts; ++i)
        account.text(1, name("账户", i)).run();
    Insert branch(db, "insert into 分店名称 values (?)");
    for (int i = 1; i < size.branches; ++i)
        branch.text(1, name("分店", i)).run();

    for (const char* table : {"应收款", "应付款"}) {
        Insert entry(db, QStringLiteral("insert into %1 (分店,日期,商家,金额,说明) values (?,?,?,?,?)")
                             .arg(QString::fromUtf8(table))
                             .toUtf8()
                             .constData());
        // `table` is a const char*, so it is compared as text through std::string. 应收款 takes
        // size.receivables, and the other table takes size.payables.
        for (int i = 0; i < (table == std::string("应收款") ? size.receivables : size.payables); ++i)
            entry.text(1, name("分店", pick.below(size.branches)))
                .text(2, pick.date())
                .text(3, name("商家", pick.below(size.merchants)))
                .integer(4, pick.amount())
                .text(5, name("货款", i))
                .run();
    }
    Insert journal(db, "insert into 应收款还款记录 values (?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < size.journalRows; ++i) {
        // Even category indexes keep the amount positive and odd ones negate it: category 1 with
        // 5000 stores −5000.
        const int category = pick.below(6);
        const qint64 amount = pick.amount();
        journal.text(1, QString::number(i))
            .text(2, name("分店", pick.below(size.branches)))
            .text(3, name("商家", pick.below(size.merchants)))
            .text(4, QString::fromUtf8(categories[category]))
            .text(5, name("账户", pick.below(size.accounts)))
            .text(6, pick.date())
            .integer(7, category % 2 == 0 ? amount : -amount)
            .text(8, name("说明", i % 997))
            .text(9, name("操作员", pick.below(8)))
            .run();
    }
    Insert cash(db, "insert into 日常支出记录 values (?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < size.cashBookRows; ++i)
        cash.integer(1, i + 1)
            .text(2, name("分店", pick.below(size.branches)))
            .text(3, name("账户", pick.below(size.accounts)))
            .integer(4, pick.below(2) ? pick.amount() : -pick.amount())
            .text(5, name("提款人", pick.below(50)))
            .text(6, name("经手人", pick.below(8)))
            .text(7, name("支出", i % 500))
            .text(8, pick.date())
            .text(9, QStringLiteral("09:30:00"))
            .run();
}

} // namespace

void openSyntheticLedger(const QString& path, const LedgerSize& size) {
    // Checked before opening, because opening creates the file. An existing ledger is reused as it
    // is, and `size` is then ignored.
    const bool exists = QFileInfo::exists(path);
    store::DM1.ADOConnection1.open(path);
    if (exists)
        return;
    sqlite3* db = store::DM1.ADOConnection1.handle();
    // Synchronous writes are turned off and the fill runs in one transaction, which speeds up the
    // bulk load.
    sqlite3_exec(db, "pragma synchronous=OFF", nullptr, nullptr, nullptr);
    store::DM1.ADOConnection1.beginTrans();
    fill(db, size);
    store::DM1.ADOConnection1.commitTrans();
    // A ledger in daily use has the planner's statistics from its closings; a fresh one would be planned blind.
    sqlite3_exec(db, "pragma analysis_limit = 400; analyze", nullptr, nullptr, nullptr);
}

} // namespace bench
