/*
 * Test fixture whose static helpers write ledger rows and read back what widgets show. Write
 * helpers feed statements through the shared `DM1.ADOall` query, except `addJournal`, which binds
 * positional values through `testing_support::execute`. Read helpers turn a grid's rows, footer,
 * titles and widths, a list's items and an exported file into plain lists that a test can compare
 * with `EXPECT_EQ`. `TearDown` closes three shared queries a test may have left open, then runs
 * the base tear-down.
 */
#pragma once

#include "PdfText.h"
#include "TestSupport.h"
#include "store/TDM1.h"
#include "ui/DataGrid.h"
#include "ui/PinyinSearchBox.h"

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <optional>

namespace testing_support {

// A fresh ledger with helpers that write rows as the entry windows do and read back what a grid shows.
class BillQueryTest : public ProgramFolderTest {
protected:
    void TearDown() override {
        // These shared queries outlive a single test, so they are closed here, before the base
        // tear-down rather than after it, so that none is still open when the base class does its
        // own cleanup.
        for (store::QueryModel* query : {&store::DM1.ADOQuery6, &store::DM1.ADOQuery7, &store::DM1.ADOQuery14})
            query->close();
        ProgramFolderTest::TearDown();
    }

    static void run(const store::Statement& statement) {
        // `ADOall` is one shared query reused by every write helper, so it is closed before new
        // SQL is set on it.
        store::DM1.ADOall.close();
        store::DM1.ADOall.setSql(statement);
        store::DM1.ADOall.execSql();
    }
    static void addEntry(const char* table, const char* branch, QDate date, const char* merchant, const char* amount,
                         const QString& remark = {}) {
        // The table name is pasted into the text with `arg`, while branch, date, merchant, amount
        // and remark go through the statement's typed placeholders; an empty remark is written as
        // an empty text.
        run(store::Statement(QStringLiteral("insert into %1 (分店,日期,商家,金额,说明) values "
                                            "('{b}','{d}','{m}',{a},'{r}')")
                                 .arg(QString::fromUtf8(table)))
                .text("b", QString::fromUtf8(branch))
                .date("d", date)
                .text("m", QString::fromUtf8(merchant))
                .number("a", QString::fromUtf8(amount))
                .text("r", remark));
    }
    static void addMerchant(const char* name) {
        // Each merchant is written with the fixed category 客户.
        run(store::Statement("insert into 商家 (商家名称,类别) values ('{n}','客户')")
                .text("n", QString::fromUtf8(name)));
    }
    static void addBranch(const char* name) {
        run(store::Statement("insert into 分店名称 (分店名称) values ('{n}')").text("n", QString::fromUtf8(name)));
    }
    // A journal row; a null branch or merchant stays unset, as transfers and opening balances leave them.
    static void addJournal(const char* account, const char* category, QDate date, const char* amount,
                           const char* branch = nullptr, const char* merchant = nullptr, const char* remark = "") {
        // A null pointer becomes a null `QVariant`, so the column stays NULL rather than holding
        // an empty string.
        auto textOrNull = [](const char* text) { return text ? QVariant(QString::fromUtf8(text)) : QVariant(); };
        // The row always gets 编号 "1" and the handler 系统管理员. The date is stored as ISO text and the
        // amount as the integer units of `Money`; `parseOrThrow` throws on text it cannot parse,
        // so a malformed amount ends the test.
        testing_support::execute(
            QStringLiteral("insert into 应收款还款记录 (编号,分店,商家,类别,银行账户,日期,金额,说明,经手人) "
                           "values (?,?,?,?,?,?,?,?,?)"),
            {QStringLiteral("1"), textOrNull(branch), textOrNull(merchant), QString::fromUtf8(category),
             QString::fromUtf8(account), date.toString(Qt::ISODate),
             qlonglong(store::Money::parseOrThrow(QString::fromUtf8(amount)).units()), QString::fromUtf8(remark),
             QStringLiteral("系统管理员")});
    }

    // The grid's rows, each its cells of `fields` joined by '|', in the grid's order.
    static QStringList rows(const ui::DataGrid& grid, const QStringList& fields) {
        QStringList result;
        // Rows are read in the model's order, so a test also checks the grid's sorting.
        for (int row = 0; row < grid.model()->rowCount(); ++row) {
            QStringList cells;
            for (const QString& field : fields)
                cells << grid.model()->text(row, field);
            result << cells.join(u'|');
        }
        return result;
    }
    static QStringList footer(const ui::DataGrid& grid) {
        QStringList texts;
        // Every column gives one entry, even when its footer is empty, so positions line up with
        // `titles` and `widths`.
        for (int column = 0; column < grid.columns().size(); ++column)
            texts << grid.footerText(column);
        return texts;
    }
    static QStringList titles(const ui::DataGrid& grid) {
        QStringList texts;
        for (const ui::GridColumn& column : grid.columns())
            texts << column.shownTitle();
        return texts;
    }
    static QList<int> widths(const ui::DataGrid& grid) {
        QList<int> result;
        for (const ui::GridColumn& column : grid.columns())
            result << column.width;
        return result;
    }
    // Types `text` over the list's selected text, as a user does.
    static void typeOver(QComboBox& list, const QString& text) {
        // Selecting everything first makes `insert` replace the whole edit text instead of adding
        // to it.
        list.lineEdit()->selectAll();
        list.lineEdit()->insert(text);
    }
    // Chooses the item `text`, which must be in the list below its "all" item.
    static void choose(QComboBox& list, const QString& text) {
        // `findText` returns -1 when the text is missing. Index 0 is taken to be the "all" item,
        // so the assertion fails both for a missing text and for the first item.
        list.setCurrentIndex(list.findText(text));
        // A fatal assertion inside a helper leaves only this helper, so a caller that must stop
        // has to check for a fatal failure itself.
        ASSERT_GT(list.currentIndex(), 0) << text.toStdString();
    }
    static QStringList items(const QComboBox& list) {
        QStringList result;
        for (int i = 0; i < list.count(); ++i)
            result << list.itemText(i);
        return result;
    }

    // A tab-separated export read back as lines of cells joined by '|'.
    static QStringList exportedLines(const QString& fileName) {
        QFile file(fileName);
        // The check is not fatal. When the open fails, `readAll` returns nothing and the result is
        // an empty list, after the failure has been recorded.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
        QString text = QString::fromUtf8(file.readAll());
        // A leading byte-order mark is dropped so the first cell compares equal to plain text.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        // Lines are split on CRLF, and empty pieces are skipped, so a trailing line ending adds no
        // empty line.
        QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (QString& line : lines)
            line.replace(u'\t', u'|');
        return lines;
    }
    void expectExportSuccessOnly() {
        // Whatever `dialogs->only()` returns must be the information box with the export-success
        // text and the 提示 caption.
        const Shown shown = dialogs->only();
        EXPECT_EQ(shown.text, QStringLiteral("导出数据成功！"));
        EXPECT_EQ(shown.caption, QStringLiteral("提示"));
        EXPECT_EQ(shown.icon, ui::Icon::Information);
    }
};

} // namespace testing_support
