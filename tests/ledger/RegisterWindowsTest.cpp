/*
 * Runs every test once for the receivables register and once for the payables register, checking
 * the list, search, delete, print, export, entry and change behaviour against the program-folder
 * fixture's database. Each Twin row supplies factories for the register window, its entry form and
 * its change form, plus the names, captions, widths and flags in which the two registers differ.
 * SetUp builds the three windows, links the two forms into the register and stores three open
 * entries, so every test starts from the same rows, whose amounts total 330.5. Results are read
 * back through SQL (stored), through the grid's model (listed) and through the dialogs the fixture
 * records. Modal forms are driven from dialogs->onModal callbacks keyed by the form's object name.
 */
#include "OpenEntries.h"
#include "PdfText.h"
#include "TestSupport.h"

#include "ledger/Tyingfukuan.h"
#include "ledger/Tyingfukuanluzhang.h"
#include "ledger/Tyingfuxiugai.h"
#include "ledger/Tyingshoukuan.h"
#include "ledger/Tyingshoukuanluzhang.h"
#include "ledger/Tyingshouxiugai.h"
#include "output/ReportPreview.h"
#include "store/TDM1.h"
#include "ui/AmountEdit.h"
#include "ui/DataGrid.h"
#include "ui/MenuRegistry.h"
#include "ui/PinyinSearchBox.h"
#include "ui/RefillingComboBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFont>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

using ledger::RegisterChangeForm;
using ledger::RegisterEntryForm;
using ledger::RegisterForm;
using ledger::RegisterWindow;
using store::DM1;
using store::Statement;
using testing_support::Shown;

// The receivables and the payables register, with what the user sees that tells them apart.
struct Twin {
    // Used only by PrintTo and by the instantiation's name generator, so it becomes the suffix of
    // every test name and of every failure message.
    const char* name;
    // Factories rather than instances: each SetUp calls them again, so no window state carries
    // over from one test to the next.
    std::function<std::unique_ptr<RegisterWindow>()> makeRegister;
    std::function<std::unique_ptr<RegisterEntryForm>()> makeEntry;
    std::function<std::unique_ptr<RegisterChangeForm>()> makeChange;
    // Expected objectName of each window; entryClass and changeClass are also the keys that
    // dialogs->onModal waits on when the register opens a form modally.
    const char* registerClass;
    const char* entryClass;
    const char* changeClass;
    // It is also the SQL table name that table(), stored() and the ad hoc column() queries put
    // into their statements.
    const char* table; // also the noun of the messages, the printed title and the export name
    const char* registerCaption;
    const char* entryCaption;
    const char* changeCaption;
    // Width of grid column 2, which the grid's title list shows to be the merchant column.
    int merchantColumnWidth;
    // True when all three windows' QPalette::Window colour equals the RGB value compared in the
    // first test, and false when none of them uses it.
    bool skyBlue;
    // Whether the show-all button returns rows ordered by date and then merchant; when it is
    // false, tests sort the rows before comparing them.
    bool showAllSorted;
    const char* ownCategory;   // offered in the merchant lists besides "供应商+客户"
    const char* otherCategory; // never offered
    // Only the payables row sets this, so only its change form is expected to have merchant items
    // right after it is shown.
    bool changeFormFillsMerchantsAtShowing;
};

// GoogleTest finds this overload by argument-dependent lookup in the same unnamed namespace, so
// parameters print as their name rather than as raw bytes of the function objects.
void PrintTo(const Twin& twin, std::ostream* out) {
    *out << twin.name;
}

// Values follow the order of Twin's fields. The rows differ in merchant column width (240 against
// 200), colour, sorting, the swapped own and other merchant categories, and the change-form flag.
const Twin twins[] = {
    {"Receivables", [] { return std::make_unique<ledger::Tyingshoukuan>(); },
     [] { return std::make_unique<ledger::Tyingshoukuanluzhang>(); },
     [] { return std::make_unique<ledger::Tyingshouxiugai>(); }, "Tyingshoukuan", "Tyingshoukuanluzhang",
     "Tyingshouxiugai", "应收款", "应收款管理/录账", "应收款录账", "应收款修改", 240, true, true, "客户", "供应商",
     false},
    {"Payables", [] { return std::make_unique<ledger::Tyingfukuan>(); },
     [] { return std::make_unique<ledger::Tyingfukuanluzhang>(); },
     [] { return std::make_unique<ledger::Tyingfuxiugai>(); }, "Tyingfukuan", "Tyingfukuanluzhang", "Tyingfuxiugai",
     "应付款", "应付款管理/录账", "应付款录账", "应付款修改", 200, false, false, "供应商", "客户", true},
};

// Turns the UTF-8 literals held in Twin and the case tables into QString, so every expectation
// compares Unicode text.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// ProgramFolderTest provides dialogs, path(), column() and writeSettingsBytes(), and
// WithParamInterface supplies the Twin through GetParam().
class RegisterWindowsTest : public testing_support::ProgramFolderTest, public ::testing::WithParamInterface<Twin> {
protected:
    // The base SetUp must run first so the database exists before addEntry writes. The three
    // entries use two branches, two of them share a date, and their amounts are 100 + 250.5 - 20 =
    // 330.5, which gives the show-all ordering and the footer totals something to prove.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        registerWindow = GetParam().makeRegister();
        entry = GetParam().makeEntry();
        change = GetParam().makeChange();
        registerWindow->setEntryWindows(entry.get(), change.get());
        addEntry("总店", QDate(2026, 1, 9), "乙", "100", "货款");
        addEntry("城东店", QDate(2026, 1, 5), "甲", "250.5", "运费");
        addEntry("总店", QDate(2026, 1, 5), "丙", "-20", "");
    }
    void TearDown() override {
        // The register is destroyed first because setEntryWindows gave it raw pointers to the two
        // forms, which must still exist while it is torn down.
        registerWindow.reset();
        entry.reset();
        change.reset();
        ProgramFolderTest::TearDown();
    }

    // The twin's noun, used as the table name in every SQL string below.
    QString table() const { return utf8(GetParam().table); }
    // The grid's query model; rowCount and text reflect whatever query the register ran last.
    store::QueryModel& list() const { return *registerWindow->DBGridEh1->model(); }

    // Amounts are plain ASCII digits, so Latin-1 decoding is enough; the other texts are UTF-8.
    void addEntry(const char* branch, QDate date, const char* merchant, const char* amount, const char* remark) {
        testing_support::addOpenEntry(table(), utf8(merchant), QString::fromLatin1(amount), utf8(remark), utf8(branch),
                                      date);
    }
    void addMerchant(const QString& name, const QString& category, const QString& contact = {}) {
        // Columns go in the order name, category, contact, phone, address, remark. Phone, address
        // and remark are built from the name, which is why a click on 甲 expects 电话甲, 地址甲 and 备注甲.
        DM1.ADOall.setSql(Statement("insert into 商家 values ('{n}','{c}','{p}','电话{n}','地址{n}','备注{n}')")
                              .text("n", name)
                              .text("c", category)
                              .text("p", contact));
        DM1.ADOall.execSql();
    }
    // Every stored entry as "分店|日期|商家|金额|说明", by number.
    // The change form on the first entry, as the list shows it.
    void changeFirstEntry() const {
        // The lowest 编号 is the first SetUp entry (总店, 乙, 100, 货款), and the values passed are
        // exactly that row, so the form holds an unchanged copy until a test alters the stored
        // row.
        change->showEntry(column("select min(编号) from " + table()).value(0),
                          {QStringLiteral("总店"), QDate(2026, 1, 9), QStringLiteral("乙"), QStringLiteral("100"),
                           QStringLiteral("货款")});
    }
    QStringList stored() const {
        // The SQL concatenation returns one string per row. Amounts come back in stored units, for
        // example 100 as 1000000.
        return column("select 分店||'|'||日期||'|'||商家||'|'||金额||'|'||说明 from " + table() + " order by 编号");
    }
    // The register's rows as "日期|商家|金额", in the grid's order.
    QStringList listed() const {
        // Reads the model in its current row order, so the result also shows the order the
        // register chose.
        QStringList rows;
        for (int row = 0; row < list().rowCount(); ++row)
            rows << list().text(row, "日期") + u'|' + list().text(row, "商家") + u'|' + list().text(row, "金额");
        return rows;
    }
    QStringList details() const {
        // The six merchant-detail fields; six empty strings means no merchant is shown.
        const RegisterWindow& w = *registerWindow;
        return {w.Edit1->text(), w.Edit2->text(), w.Edit3->text(),
                w.Edit4->text(), w.Edit5->text(), w.Memo1->toPlainText()};
    }
    // Waits for activation because the focusWidget checks and the key clicks only work on the
    // active window. A failed ASSERT here returns from this helper only, not from the test.
    static void showActive(QWidget& window) {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Both forms share these RegisterForm members: ComboBox2 is the branch, ComboBox1 the
    // merchant, Edit1 the amount and Memo1 the remark.
    static void fill(RegisterForm& form, const QString& branch, const QString& merchant, const QString& amount,
                     const QString& remark) {
        form.ComboBox2->setEditText(branch);
        form.ComboBox1->setEditText(merchant);
        form.Edit1->setText(amount);
        form.Memo1->setPlainText(remark);
    }
    // Entry form first, then change form; tests loop over both because both derive from
    // RegisterForm.
    QList<RegisterForm*> forms() const { return {entry.get(), change.get()}; }

    std::unique_ptr<RegisterWindow> registerWindow;
    std::unique_ptr<RegisterEntryForm> entry;
    std::unique_ptr<RegisterChangeForm> change;
};

TEST_P(RegisterWindowsTest, ShowingListsEveryEntryAtOnceUnderTheTwinsOwnNamesAndLook) {
    const Twin& twin = GetParam();
    // Showing is what fills the list, so the three rows are expected right after this call with no
    // search typed.
    showActive(*registerWindow);
    EXPECT_EQ(registerWindow->objectName(), utf8(twin.registerClass));
    EXPECT_EQ(registerWindow->windowTitle(), utf8(twin.registerCaption));
    // System menu and minimise box only (the close box comes with the system menu).
    EXPECT_TRUE(registerWindow->windowFlags() & Qt::WindowMinimizeButtonHint);
    // Together with the minimise check, this pins down the window's title-bar buttons.
    EXPECT_FALSE(registerWindow->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(entry->objectName(), utf8(twin.entryClass));
    EXPECT_EQ(entry->windowTitle(), utf8(twin.entryCaption));
    EXPECT_EQ(change->objectName(), utf8(twin.changeClass));
    EXPECT_EQ(change->windowTitle(), utf8(twin.changeCaption));
    // The three windows must agree with the twin's colour flag; the streamed objectName says which
    // window failed.
    for (QWidget* window : {static_cast<QWidget*>(registerWindow.get()), static_cast<QWidget*>(entry.get()),
                            static_cast<QWidget*>(change.get())})
        EXPECT_EQ(window->palette().color(QPalette::Window) == QColor(166, 202, 240), twin.skyBlue)
            << window->objectName().toStdString();

    QStringList fields;
    for (int i = 0; i < registerWindow->ComboBox1->count(); ++i)
        fields << registerWindow->ComboBox1->itemText(i);
    // The search-field choices in the order the combo box offers them.
    EXPECT_EQ(fields, (QStringList{"分店", "商家", "说明"}));
    EXPECT_EQ(registerWindow->ComboBox1->currentText(), QStringLiteral("商家"));
    EXPECT_EQ(list().rowCount(), 3);

    const ui::DataGrid& grid = *registerWindow->DBGridEh1;
    QStringList titles;
    for (const ui::GridColumn& c : grid.columns())
        titles << c.shownTitle();
    EXPECT_EQ(titles, (QStringList{"日期", "分店", "商家", "金额", "说明"}));
    EXPECT_EQ(grid.columns()[2].width, twin.merchantColumnWidth);
    // The count footer sits under column 1 and the total under column 3, formatted to two
    // decimals: 100 + 250.5 - 20 = 330.50.
    EXPECT_EQ((QStringList{grid.footerText(0), grid.footerText(1), grid.footerText(2), grid.footerText(3),
                           grid.footerText(4)}),
              (QStringList{"合计条数", "3", "合计金额", "330.50", ""}));

    // A second showing forgets the search and the merchant shown.
    registerWindow->ComboBox1->setCurrentIndex(2);
    // Edit6 is the search text. With field index 2 (说明), no remark contains 甲, so the list
    // empties. The text typed into Edit2 proves that the re-show clears the details too.
    registerWindow->Edit6->setText(QStringLiteral("甲"));
    registerWindow->Edit2->setText(QStringLiteral("typed"));
    EXPECT_EQ(list().rowCount(), 0) << "no remark contains 甲";
    registerWindow->hide();
    // Re-showing must reset the field to 商家, clear Edit6 and the details, and list all three rows
    // again.
    showActive(*registerWindow);
    EXPECT_TRUE(registerWindow->Edit6->text().isEmpty());
    EXPECT_EQ(details(), QStringList(6, QString()));
    EXPECT_EQ(registerWindow->ComboBox1->currentText(), QStringLiteral("商家"));
    EXPECT_EQ(list().rowCount(), 3);
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
}

TEST_P(RegisterWindowsTest, QuickSearchRunsOnEveryChangeOfTheTextInTheChosenField) {
    // Adds a fourth row whose merchant holds a quote and whose remark looks like SQL, to prove
    // that both are only matched as text.
    addEntry("总店", QDate(2026, 2, 1), "O'Brien", "7", "x'; drop table 商家; --");
    registerWindow->show();
    registerWindow->ComboBox1->setCurrentText(QStringLiteral("说明"));
    // insert() changes the text, and that alone must start a search; only the 运费 remark contains
    // 运.
    registerWindow->Edit6->insert(QStringLiteral("运"));
    EXPECT_EQ(listed(), QStringList{"2026-01-05|甲|250.5"});
    // Another field alone changes nothing until the text changes.
    registerWindow->ComboBox1->setCurrentText(QStringLiteral("分店"));
    EXPECT_EQ(listed(), QStringList{"2026-01-05|甲|250.5"});
    // Three of the four rows are in branch 总店 (two from SetUp plus the O'Brien row), so 总 gives
    // three rows.
    registerWindow->Edit6->setText(QStringLiteral("总"));
    EXPECT_EQ(list().rowCount(), 3);
    registerWindow->ComboBox1->setCurrentText(QStringLiteral("商家"));
    registerWindow->Edit6->setText(QStringLiteral("O'"));
    EXPECT_EQ(listed(), QStringList{"2026-02-01|O'Brien|7"});
    registerWindow->ComboBox1->setCurrentText(QStringLiteral("说明"));
    registerWindow->Edit6->setText(QStringLiteral("drop table"));
    EXPECT_EQ(listed(), QStringList{"2026-02-01|O'Brien|7"});
    // The 商家 table is still there and still empty after searching for the remark's SQL-like text.
    EXPECT_EQ(column("select count(*) from 商家"), QStringList{"0"}) << "the text is a value, never SQL";
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
}

TEST_P(RegisterWindowsTest, AFieldThatIsNoSearchableColumnIsRefusedAndTheListStaysEmpty) {
    registerWindow->show();
    // Amounts are kept in ten-thousandths, so their digits cannot be matched as typed.
    for (const QString& field : {QStringLiteral("金额"), QStringLiteral("商家 or 1=1"), QStringLiteral("备注")}) {
        dialogs->clear();
        registerWindow->ComboBox1->setCurrentText(field);
        // Appending 1 on each pass makes sure the text really changes ("1", "11", "111"), because
        // the search only runs on a text change.
        registerWindow->Edit6->setText(registerWindow->Edit6->text() + u'1');
        const Shown shown = dialogs->only();
        EXPECT_EQ(shown.kind, Shown::Kind::Error);
        EXPECT_TRUE(shown.text.contains(field)) << shown.text.toStdString();
        // After a refusal the query stays closed and the view shows nothing.
        EXPECT_FALSE(list().isOpen());
        EXPECT_EQ(registerWindow->DBGridEh1->view()->model()->rowCount(), 0);
    }
    // The numbers and dates are plain text to search in.
    dialogs->clear();
    registerWindow->ComboBox1->setCurrentText(QStringLiteral("日期"));
    // Dates are matched as text, so "-01-09" finds the single entry of that day.
    registerWindow->Edit6->setText(QStringLiteral("-01-09"));
    EXPECT_EQ(listed(), QStringList{"2026-01-09|乙|100"});
    EXPECT_TRUE(dialogs->shown.isEmpty());
}

TEST_P(RegisterWindowsTest, ShowAllListsEveryEntryAndKeepsTheSearchText) {
    registerWindow->show();
    registerWindow->Edit6->setText(QStringLiteral("甲"));
    ASSERT_EQ(list().rowCount(), 1);
    // Show-all must ignore the search text without clearing it.
    registerWindow->BitBtn7->click();
    EXPECT_EQ(registerWindow->Edit6->text(), QStringLiteral("甲"));
    QStringList rows = listed();
    if (!GetParam().showAllSorted)
        rows.sort(); // no order is asked for
    // For the sorted twin, the two rows on the same date are ordered by merchant, 丙 before 甲.
    const QStringList byDateThenMerchant{"2026-01-05|丙|-20", "2026-01-05|甲|250.5", "2026-01-09|乙|100"};
    QStringList sorted = byDateThenMerchant;
    sorted.sort();
    EXPECT_EQ(rows, GetParam().showAllSorted ? byDateThenMerchant : sorted);
}

TEST_P(RegisterWindowsTest, AMouseClickInACellShowsThatRowsMerchantAndTheKeyboardDoesNot) {
    // 甲 and 乙 become merchants with contacts; 丙 stays unknown.
    addMerchant(QStringLiteral("甲"), QStringLiteral("客户"), QStringLiteral("张三"));
    addMerchant(QStringLiteral("乙"), QStringLiteral("供应商"), QStringLiteral("李四"));
    showActive(*registerWindow);
    registerWindow->BitBtn7->click();
    QTableView* view = registerWindow->DBGridEh1->view();
    // In date-then-merchant order (丙, 甲, 乙), 甲 sits at row 1; otherwise its row is looked up.
    const int rowOfJia = GetParam().showAllSorted ? 1 : listed().indexOf(QStringLiteral("2026-01-05|甲|250.5"));
    // Clicks the centre of the merchant cell (column 2) of the given row.
    auto click = [view](int row) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 2)).center());
    };
    click(rowOfJia);
    EXPECT_EQ(details(), (QStringList{"甲", "张三", "电话甲", "地址甲", "客户", "备注甲"}));

    view->setFocus();
    // Moves away by the arrow key that stays inside the three rows. The current row changes, but
    // the details must keep showing 甲.
    QTest::keyClick(view, rowOfJia == 0 ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_NE(registerWindow->DBGridEh1->currentRow(), rowOfJia);
    EXPECT_EQ(details().first(), QStringLiteral("甲"));

    const int rowOfBing = listed().indexOf(QStringLiteral("2026-01-05|丙|-20"));
    click(rowOfBing);
    // Clicking a row whose merchant has no 商家 record clears all six detail fields.
    EXPECT_EQ(details(), QStringList(6, QString())) << "丙 is no merchant";
}

TEST_P(RegisterWindowsTest, DeletingAsksThreeTimesAndOnlyTheThirdOkDeletesTheCurrentRow) {
    registerWindow->show();
    registerWindow->BitBtn7->click();
    const QString noun = table();
    const QStringList questions{
        "确实删除该笔" + noun + "？该操作不可恢复！请谨慎核对后删除！",
        "再次核对：确实删除该笔" + noun + "？该操作不可恢复！请谨慎核对后删除！",
        "第三次核对：确实删除该笔" + noun + "？该操作不可恢复！请谨慎核对后删除！",
    };
    const QStringList before = stored();
    // Each pass answers yes cancelAt times and then no. For cancelAt = 2 that is yes, yes, no: all
    // three questions appear and nothing is deleted.
    for (int cancelAt = 0; cancelAt < 3; ++cancelAt) {
        dialogs->clear();
        for (int i = 0; i < cancelAt; ++i)
            dialogs->answer({true});
        dialogs->answer({false});
        registerWindow->BitBtn3->click();
        EXPECT_EQ(dialogs->texts(), questions.mid(0, cancelAt + 1));
        EXPECT_EQ(stored(), before);
    }
    // dialogs is cleared at the start of each pass, so this checks the three questions of the last
    // pass.
    for (const Shown& shown : dialogs->shown) {
        EXPECT_EQ(shown.caption, QStringLiteral("郑重提醒"));
        EXPECT_EQ(shown.icon, ui::Icon::Question);
    }

    // Through the context menu this time.
    registerWindow->DBGridEh1->setCurrentRow(list().rowCount() - 1);
    const QString doomed = listed().last();
    dialogs->clear();
    dialogs->answer({true, true, true});
    registerWindow->N2->trigger();
    EXPECT_EQ(dialogs->texts(), questions) << "no message after the deletion";
    EXPECT_EQ(stored().size(), 2);
    EXPECT_FALSE(listed().contains(doomed));
    // The count footer drops from 3 to 2 at once.
    EXPECT_EQ(registerWindow->DBGridEh1->footerText(1), QStringLiteral("2"));
}

TEST_P(RegisterWindowsTest, ChangeAndDeleteOnAnEmptyListDoNothing) {
    registerWindow->show();
    // A search that matches nothing leaves the list with no current row.
    registerWindow->Edit6->setText(QStringLiteral("没有这个商家"));
    ASSERT_EQ(list().rowCount(), 0);
    // All four triggers are pressed on the empty list; none may open a dialog, open a modal window
    // or delete.
    registerWindow->BitBtn2->click();
    registerWindow->BitBtn3->click();
    registerWindow->N1->trigger();
    registerWindow->N2->trigger();
    EXPECT_TRUE(dialogs->shown.isEmpty());
    EXPECT_TRUE(dialogs->modalWindows.isEmpty());
    EXPECT_EQ(stored().size(), 3);
}

TEST_P(RegisterWindowsTest, PrintTitlesTheListWithTheStoreNameAndTotalsIt) {
    registerWindow->show();
    // The first print runs with no settings file; Edit7 receives the report title.
    registerWindow->BitBtn4->click();
    EXPECT_EQ(registerWindow->Edit7->text(), table()) << "no store name: the noun alone";

    // The settings are encoded in the system code page with CRLF line ends, under the section and
    // key the window reads the store name from.
    writeSettingsBytes(
        QStringEncoder(QStringEncoder::System).encode(QStringLiteral("[程序参数]\r\n店铺名称=金源商行\r\n")));
    // Inside the second preview, the PDF is saved to the path offered by nextFile; filter index 1
    // produces list.pdf.
    dialogs->onModal(QStringLiteral("reportPreview"),
                     [](QDialog& preview) { static_cast<output::ReportPreview&>(preview).saveAsPdf(); });
    dialogs->nextFile(ui::FileDialogResult{path(QStringLiteral("list")), 1});
    registerWindow->BitBtn4->click();

    EXPECT_EQ(registerWindow->Edit7->text(), "金源商行" + table());
    EXPECT_EQ(dialogs->modalWindows, (QStringList{"reportPreview", "reportPreview"}));
    const QString text = testing_support::pdfText(path("list.pdf"));
    // The printed total is 330.5 without the footer's trailing zero, and the page counter reads 1
    // of 1.
    for (const QString& expected : {"金源商行" + table(), QStringLiteral("序号 分店 商家 日期 金额 说明"),
                                    QStringLiteral("合计金额： 330.5"), QStringLiteral("1 of 1")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
}

TEST_P(RegisterWindowsTest, ExportWritesTheGridUnderTheDefaultNameOrNothingWhenCancelled) {
    registerWindow->show();
    // nullopt stands for a cancelled save dialog; the export must then write nothing and say
    // nothing.
    dialogs->nextFile(std::nullopt);
    registerWindow->BitBtn5->click();
    EXPECT_TRUE(dialogs->shown.isEmpty());

    dialogs->nextFile(ui::FileDialogResult{path(table()), 5});
    registerWindow->BitBtn5->click();
    // Both clicks asked for a file. The first request shows what the window suggests: the noun as
    // the name and filter index 5, which yields the .xls file checked below.
    ASSERT_EQ(dialogs->fileRequests.size(), 2);
    EXPECT_EQ(dialogs->fileRequests.first().directory, table());
    EXPECT_EQ(dialogs->fileRequests.first().filterIndex, 5);
    EXPECT_GT(QFileInfo(path(table() + ".xls")).size(), 0);
    const Shown shown = dialogs->only();
    EXPECT_EQ(shown.text, QStringLiteral("导出数据成功！"));
    EXPECT_EQ(shown.caption, QStringLiteral("提示"));
    EXPECT_EQ(shown.icon, ui::Icon::Information);
}

TEST_P(RegisterWindowsTest, TheEntryFormStartsEmptyOnTodayAndSendsTheUserToSetUpBranchesWhenThereAreNone) {
    // These actions are registered under the menu names the form looks up, so its jumps to the
    // branch and merchant setup can be counted.
    QAction branches;
    QAction merchants;
    int branchClicks = 0;
    int merchantClicks = 0;
    QObject::connect(&branches, &QAction::triggered, [&] { ++branchClicks; });
    QObject::connect(&merchants, &QAction::triggered, [&] { ++merchantClicks; });
    ui::registerMenuItem(QStringLiteral("N21"), &branches);
    ui::registerMenuItem(QStringLiteral("N8"), &merchants);

    // The form is filled with old values first, to prove that showing it clears them.
    entry->ComboBox2->refill({QStringLiteral("总店")});
    fill(*entry, QStringLiteral("总店"), QStringLiteral("甲"), QStringLiteral("5"), QStringLiteral("旧"));
    entry->DateTimePicker1->setDate(QDate(2020, 1, 1));
    showActive(*entry);
    EXPECT_TRUE(dialogs->shown.isEmpty()) << "there is a branch";
    // Both lists stay empty on showing; they are filled only when opened.
    EXPECT_EQ(entry->ComboBox2->count() + entry->ComboBox1->count(), 0);
    for (const QString& text : {entry->ComboBox2->currentText(), entry->ComboBox1->currentText(), entry->Edit1->text(),
                                entry->Memo1->toPlainText()})
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    EXPECT_EQ(entry->DateTimePicker1->date(), QDate(2026, 3, 4));
    // Focus starts on the date picker, where the Enter walk begins.
    EXPECT_EQ(QApplication::focusWidget(), entry->DateTimePicker1);
    EXPECT_EQ(branchClicks, 0);

    entry->hide();
    // With no branch stored, showing must report it, trigger the branch action once and still
    // leave the form open.
    column("delete from 分店名称");
    showActive(*entry);
    const Shown shown = dialogs->only();
    EXPECT_EQ(shown.kind, Shown::Kind::Message);
    EXPECT_EQ(shown.text, QStringLiteral("请设置您的分店名称!"));
    EXPECT_EQ(branchClicks, 1);
    EXPECT_TRUE(entry->isVisible());

    // SpeedButton1 triggers the branch action and SpeedButton2 the merchant action.
    // QAction::trigger on a disabled action does nothing, so the merchant count stays at 1.
    entry->SpeedButton1->click();
    entry->SpeedButton2->click();
    merchants.setEnabled(false);
    entry->SpeedButton2->click();
    EXPECT_EQ(branchClicks, 2);
    EXPECT_EQ(merchantClicks, 1) << "a disabled menu item does nothing";
}

TEST_P(RegisterWindowsTest, EnterWalksThroughTheFieldsAndStopsOnSave) {
    for (RegisterForm* form : forms()) {
        SCOPED_TRACE(form->objectName().toStdString());
        showActive(*form);
        form->DateTimePicker1->setFocus();
        // Each Return moves focus one step. The last step only reaches the save button and does
        // not press it, so nothing is saved.
        const std::pair<QWidget*, QWidget*> steps[] = {
            {form->DateTimePicker1, form->ComboBox2},
            {form->ComboBox2, form->ComboBox1},
            {form->ComboBox1, form->Edit1},
            {form->Edit1, form->Memo1},
            {form->Memo1, form->BitBtn1},
        };
        for (const auto& [from, to] : steps) {
            EXPECT_EQ(QApplication::focusWidget(), from);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        EXPECT_EQ(QApplication::focusWidget(), form->BitBtn1);
        EXPECT_TRUE(form->isVisible());

        // Choosing from the lists: the change form goes from the branch straight to the amount.
        form->ComboBox2->refill({QStringLiteral("总店")});
        form->ComboBox1->refill({QStringLiteral("甲")});
        form->ComboBox2->setFocus();
        emit form->ComboBox2->activated(0);
        QWidget* afterBranch = form == entry.get() ? static_cast<QWidget*>(form->ComboBox1) : form->Edit1;
        EXPECT_EQ(QApplication::focusWidget(), afterBranch);
        form->ComboBox1->setFocus();
        emit form->ComboBox1->activated(0);
        EXPECT_EQ(QApplication::focusWidget(), form->Edit1);

        // The amount box drops typed letters and blanks.
        form->Edit1->clear();
        // Only digits, minus and point are kept: "a1 2-x.5" becomes "12-.5".
        QTest::keyClicks(form->Edit1, QStringLiteral("a1 2-x.5"));
        EXPECT_EQ(form->Edit1->text(), QStringLiteral("12-.5"));
        form->hide();
    }
    EXPECT_TRUE(dialogs->shown.isEmpty()) << dialogs->texts().join(u'|').toStdString();
    EXPECT_EQ(stored().size(), 3);
}

TEST_P(RegisterWindowsTest, OpeningTheListsRefillsThemWithBranchesAndTheTwinsMerchantsContainingWhatWasTyped) {
    // Adds a second branch so the branch list has two items.
    column("insert into 分店名称 values ('城东店')");
    const QString own = utf8(GetParam().ownCategory);
    const QString other = utf8(GetParam().otherCategory);
    // Two merchants of the register's own category, one of both categories and one of the other
    // category, which must never be offered.
    addMerchant(QStringLiteral("金源商行"), own);
    addMerchant(QStringLiteral("金海公司"), QStringLiteral("供应商+客户"));
    addMerchant(QStringLiteral("金星超市"), other);
    addMerchant(QStringLiteral("银河商行"), own);
    // Opening the popup is what refills the list; the items are read after it is closed again.
    auto items = [](QComboBox* box) {
        box->showPopup();
        box->hidePopup();
        QStringList names;
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        return names;
    };
    for (RegisterForm* form : forms()) {
        SCOPED_TRACE(form->objectName().toStdString());
        form->show();
        EXPECT_EQ(items(form->ComboBox2), (QStringList{"总店", "城东店"}));
        // In Chinese order, narrowed by the characters or by pinyin.
        form->ComboBox1->setEditText(QStringLiteral("金"));
        // 金星超市 is left out as the other category; 金海 comes before 金源 in Chinese order.
        EXPECT_EQ(items(form->ComboBox1), (QStringList{"金海公司", "金源商行"}));
        EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("金")) << "the typed text stays";
        form->ComboBox1->setEditText(QStringLiteral("JH"));
        EXPECT_EQ(items(form->ComboBox1), (QStringList{"金海公司"}));
        form->ComboBox1->setEditText(QStringLiteral("sh"));
        // Both names ending in 商行 match sh.
        EXPECT_EQ(items(form->ComboBox1), (QStringList{"金源商行", "银河商行"}));
        form->ComboBox1->setEditText({});
        // With no text, every eligible merchant is listed: 金海, 金源, 银河.
        EXPECT_EQ(items(form->ComboBox1), (QStringList{"金海公司", "金源商行", "银河商行"}));
        form->hide();
    }
}

TEST_P(RegisterWindowsTest, TheMerchantBoxFindsMerchantsByPinyinAndTakingOneMovesToTheAmount) {
    const QString own = utf8(GetParam().ownCategory);
    // The three merchants all start with c in pinyin; 陈記茶行 is of the other category and must never
    // be offered.
    addMerchant(QStringLiteral("晨光文具店"), own);
    addMerchant(QStringLiteral("长城超市"), QStringLiteral("供应商+客户"));
    addMerchant(QStringLiteral("陈記茶行"), utf8(GetParam().otherCategory));
    for (RegisterForm* form : forms()) {
        SCOPED_TRACE(form->objectName().toStdString());
        showActive(*form);
        form->ComboBox1->setEditText({});
        form->ComboBox1->setFocus();
        QTest::keyClicks(form->ComboBox1, QStringLiteral("c"));
        // Reads the match list's own model, which holds what is offered while typing.
        auto offered = [form] {
            QStringList names;
            const QAbstractItemModel* model = form->ComboBox1->matchList()->model();
            for (int row = 0; row < model->rowCount(); ++row)
                names << model->index(row, 0).data().toString();
            return names;
        };
        // Only the register's own kind of merchant, in Chinese order.
        EXPECT_EQ(offered(), (QStringList{"长城超市", "晨光文具店"}));
        // The text is now "cgwj", the initials of 晨光文具, so only that merchant is left.
        QTest::keyClicks(form->ComboBox1, QStringLiteral("gwj"));
        EXPECT_EQ(offered(), QStringList{"晨光文具店"});
        QTest::keyClick(form->ComboBox1, Qt::Key_Return);
        EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("晨光文具店"));
        EXPECT_EQ(QApplication::focusWidget(), form->Edit1);

        // Escape keeps the typed text.
        form->ComboBox1->setEditText({});
        form->ComboBox1->setFocus();
        // "ccc" matches only the initials of 长城超市; Escape must keep the typed text and not take
        // that match.
        QTest::keyClicks(form->ComboBox1, QStringLiteral("ccc"));
        EXPECT_EQ(offered(), QStringList{"长城超市"});
        QTest::keyClick(form->ComboBox1, Qt::Key_Escape);
        EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("ccc"));
        EXPECT_TRUE(form->isVisible());

        // A name that finds no merchant stands as typed (it need not be a merchant), and Enter walks on.
        form->ComboBox1->setEditText({});
        QTest::keyClicks(form->ComboBox1, QStringLiteral("xyz"));
        // No match list is shown, and Return keeps the typed name and still moves to the amount.
        EXPECT_FALSE(form->ComboBox1->matchesShown());
        QTest::keyClick(form->ComboBox1, Qt::Key_Return);
        EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("xyz"));
        EXPECT_EQ(QApplication::focusWidget(), form->Edit1);
        form->hide();
    }
}

// A shopkeeper types the merchant's initials and presses Enter: the entry is saved for the merchant found.
TEST_P(RegisterWindowsTest, InitialsAndEnterSaveTheEntryForTheMerchantFound) {
    // The initials hlcs fit only 华联超市, not 恒隆商厦 (hlss).
    addMerchant(QStringLiteral("华联超市"), utf8(GetParam().ownCategory));
    addMerchant(QStringLiteral("恒隆商厦"), QStringLiteral("供应商+客户"));
    registerWindow->show();
    // The callback runs while the register has the entry form open modally after BitBtn1 is
    // clicked.
    dialogs->onModal(utf8(GetParam().entryClass), [this](QDialog&) {
        showActive(*entry);
        entry->DateTimePicker1->setDate(QDate(2026, 2, 1));
        entry->ComboBox2->setEditText(QStringLiteral("总店"));
        entry->ComboBox1->setFocus();
        QTest::keyClicks(entry->ComboBox1, QStringLiteral("hlcs"));
        QTest::keyClick(entry->ComboBox1, Qt::Key_Return);
        EXPECT_EQ(entry->ComboBox1->currentText(), QStringLiteral("华联超市"));
        ASSERT_EQ(QApplication::focusWidget(), entry->Edit1);
        QTest::keyClicks(entry->Edit1, QStringLiteral("35"));
        QTest::keyClick(entry->Edit1, Qt::Key_Return);
        // Return in the remark moves to the save button, and Return on the button saves the entry.
        QTest::keyClick(entry->Memo1, Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), entry->BitBtn1);
        QTest::keyClick(entry->BitBtn1, Qt::Key_Return);
    });
    registerWindow->BitBtn1->click();
    // mid(3) skips the SetUp rows; 35 is stored as 350000 and the empty remark leaves the line
    // ending in "|".
    EXPECT_EQ(stored().mid(3), QStringList{"总店|2026-02-01|华联超市|350000|"});
}

TEST_P(RegisterWindowsTest, OnlyThePayablesChangeFormFillsItsMerchantListWhenShown) {
    addMerchant(QStringLiteral("金源商行"), utf8(GetParam().ownCategory));
    addMerchant(QStringLiteral("金海公司"), QStringLiteral("供应商+客户"));
    addMerchant(QStringLiteral("金星超市"), utf8(GetParam().otherCategory));
    // The text is set before showing, to prove that showing keeps it even when the list is
    // refilled.
    change->ComboBox1->setEditText(QStringLiteral("乙"));
    showActive(*change);
    const QStringList expected =
        GetParam().changeFormFillsMerchantsAtShowing ? QStringList{"金海公司", "金源商行"} : QStringList{};
    QStringList names;
    for (int i = 0; i < change->ComboBox1->count(); ++i)
        names << change->ComboBox1->itemText(i);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(change->ComboBox1->currentText(), QStringLiteral("乙"));
    EXPECT_EQ(QApplication::focusWidget(), change->DateTimePicker1);
}

TEST_P(RegisterWindowsTest, SavingANewEntryStoresItAsTypedKeepsDateBranchAndMerchantAndTheRegisterShowsIt) {
    registerWindow->show();
    dialogs->onModal(utf8(GetParam().entryClass), [this](QDialog&) {
        entry->DateTimePicker1->setDate(QDate(2026, 2, 1));
        // The blanks around each value must be trimmed and the quotes kept as they are.
        fill(*entry, QStringLiteral(" 总'店 "), QStringLiteral("  O'Brien "), QStringLiteral(" 12.5 "),
             QStringLiteral(" 货'款 "));
        entry->BitBtn1->click();
        // The register's list already has the new fourth row while the entry form is still open.
        EXPECT_EQ(listed().size(), 4) << "the register's list follows at once";
        // The second save keeps date, branch and merchant, and clears only the amount and the
        // remark.
        entry->Edit1->setText(QStringLiteral("-3"));
        entry->BitBtn1->click();
        EXPECT_EQ(entry->ComboBox2->currentText(), QStringLiteral("总'店"));
        EXPECT_EQ(entry->ComboBox1->currentText(), QStringLiteral("O'Brien"));
        EXPECT_EQ(entry->DateTimePicker1->date(), QDate(2026, 2, 1));
        EXPECT_TRUE(entry->Edit1->text().isEmpty());
        EXPECT_TRUE(entry->Memo1->toPlainText().isEmpty());
        EXPECT_TRUE(entry->isVisible());
    });
    registerWindow->BitBtn1->click();

    EXPECT_EQ(stored().mid(3),
              (QStringList{"总'店|2026-02-01|O'Brien|125000|货'款", "总'店|2026-02-01|O'Brien|-30000|"}));
    EXPECT_EQ(listed().mid(3), (QStringList{"2026-02-01|O'Brien|12.5", "2026-02-01|O'Brien|-3"}));
    ASSERT_EQ(dialogs->shown.size(), 2);
    for (const Shown& shown : dialogs->shown) {
        EXPECT_EQ(shown.text, table() + "录账成功！");
        EXPECT_EQ(shown.caption, QStringLiteral("提示"));
        EXPECT_EQ(shown.icon, ui::Icon::Information);
    }
}

TEST_P(RegisterWindowsTest, AMissingOrMalformedAmountOrAMissingMerchantWritesNothing) {
    struct Case {
        const char* amount;
        const char* merchant;
        const char* message; // nullptr: the amount is named in the message
        bool focusOnMerchant;
    };
    // Blank amounts count as missing. "1-2" has an inner minus, "-" has no digits, "1.2.3" has two
    // points, "1.23456" has five decimals and "１２" uses full-width digits.
    const Case cases[] = {
        {"", "甲", "请填写金额！", false}, {"   ", "甲", "请填写金额！", false}, {"100", "  ", "请选择商家！", true},
        {"1-2", "甲", nullptr, false},     {"-", "甲", nullptr, false},          {"1.2.3", "甲", nullptr, false},
        {"1.23456", "甲", nullptr, false}, {"１２", "甲", nullptr, false},
    };
    // Gives the change form an existing entry, so only the amount and merchant checks can refuse
    // the save.
    changeFirstEntry();
    for (RegisterForm* form : forms()) {
        showActive(*form);
        for (const Case& c : cases) {
            SCOPED_TRACE(form->objectName().toStdString() + " " + c.amount);
            dialogs->clear();
            fill(*form, QStringLiteral("总店"), utf8(c.merchant), utf8(c.amount), QStringLiteral("说明"));
            form->BitBtn1->click();
            const Shown shown = dialogs->only();
            if (c.message)
                EXPECT_EQ(shown.text, utf8(c.message));
            else
                EXPECT_TRUE(shown.text.contains(utf8(c.amount))) << shown.text.toStdString();
            EXPECT_EQ(shown.caption, QStringLiteral("提示"));
            EXPECT_EQ(shown.icon, ui::Icon::Error);
            // After each refusal, focus goes to the field at fault.
            EXPECT_EQ(QApplication::focusWidget(),
                      c.focusOnMerchant ? static_cast<QWidget*>(form->ComboBox1) : form->Edit1);
            EXPECT_TRUE(form->isVisible());
        }
        form->hide();
    }
    EXPECT_EQ(stored().size(), 3);
    // No saved row carries the remark typed in these cases.
    EXPECT_EQ(column("select count(*) from " + table() + " where 说明='说明'"), QStringList{"0"});
}

TEST_P(RegisterWindowsTest, AFailedSaveRollsBackShowsTheErrorAndKeepsTheInputs) {
    changeFirstEntry();
    const QStringList before = stored();
    for (RegisterForm* form : forms()) {
        SCOPED_TRACE(form->objectName().toStdString());
        // The disk fills up as the entry is written.
        for (const char* event : {"insert", "update"})
            column(QStringLiteral("create trigger refuse_%1 before %1 on %2 begin select raise(abort, '磁盘已满'); end")
                       .arg(QString::fromLatin1(event), table()));
        dialogs->clear();
        form->show();
        fill(*form, QStringLiteral("总店"), QStringLiteral("甲"), QStringLiteral("9"), QStringLiteral("新"));
        form->BitBtn1->click();
        const Shown shown = dialogs->only();
        EXPECT_EQ(shown.kind, Shown::Kind::Message);
        EXPECT_TRUE(shown.text.contains(QStringLiteral("磁盘已满"))) << shown.text.toStdString();
        // Nothing changes, and the typed amount and remark stay in the form.
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(form->Edit1->text(), QStringLiteral("9"));
        EXPECT_EQ(form->Memo1->toPlainText(), QStringLiteral("新"));
        EXPECT_TRUE(form->isVisible());
        form->hide();
        // The triggers are dropped here and created again on the next pass.
        column("drop trigger refuse_insert");
        column("drop trigger refuse_update");
    }
    // A failed save leaves the change form holding its entry number.
    EXPECT_FALSE(change->number().isEmpty());
}

TEST_P(RegisterWindowsTest, ChangeCopiesTheCurrentRowAndSavesItsChangesIntoThatEntryOnly) {
    registerWindow->show();
    registerWindow->BitBtn7->click();
    const int row = listed().indexOf(QStringLiteral("2026-01-05|甲|250.5"));
    registerWindow->DBGridEh1->setCurrentRow(row);
    // The hidden 编号 column identifies the entry the change form must receive.
    const QString number = list().text(row, "编号");
    dialogs->onModal(utf8(GetParam().changeClass), [&](QDialog&) {
        EXPECT_EQ(change->number(), number);
        EXPECT_EQ(change->DateTimePicker1->date(), QDate(2026, 1, 5));
        EXPECT_EQ(change->ComboBox2->currentText(), QStringLiteral("城东店"));
        EXPECT_EQ(change->ComboBox1->currentText(), QStringLiteral("甲"));
        // The amount is copied with the list's two decimals, not the stored units.
        EXPECT_EQ(change->Edit1->text(), QStringLiteral("250.50")) << "as the list shows it";
        EXPECT_EQ(change->Memo1->toPlainText(), QStringLiteral("运费"));
        change->DateTimePicker1->setDate(QDate(2026, 1, 7));
        fill(*change, QStringLiteral(" 总店 "), QStringLiteral("甲'乙"), QStringLiteral("-0.5"),
             QStringLiteral(" 已改 "));
        change->BitBtn1->click();
        EXPECT_FALSE(change->isVisible()) << "a successful change closes the form";
    });
    registerWindow->BitBtn2->click();

    // Only the 甲 row changed, with its branch trimmed and -0.5 stored as -5000; the other rows
    // keep 1000000 and -200000.
    EXPECT_EQ(stored(), (QStringList{"总店|2026-01-09|乙|1000000|货款", "总店|2026-01-07|甲'乙|-5000|已改",
                                     "总店|2026-01-05|丙|-200000|"}));
    EXPECT_TRUE(listed().contains(QStringLiteral("2026-01-07|甲'乙|-0.5"))) << "the list is re-run";
    // The entry number is cleared after a successful change.
    EXPECT_TRUE(change->number().isEmpty());
    const Shown shown = dialogs->only();
    EXPECT_EQ(shown.text, table() + "修改成功！");
    EXPECT_EQ(shown.caption, QStringLiteral("提示"));
    EXPECT_EQ(shown.icon, ui::Icon::Information);
}

TEST_P(RegisterWindowsTest, ChangingAnEntryThatIsGoneWritesNothingAndSaysSo) {
    const QStringList before = stored();
    // One number that matches no row and one empty number; both must give the same message.
    for (const QString& number : {QStringLiteral("999"), QString()}) {
        dialogs->clear();
        change->showEntry(number, {});
        change->show();
        fill(*change, QStringLiteral("总店"), QStringLiteral("甲"), QStringLiteral("1"), {});
        change->BitBtn1->click();
        const Shown shown = dialogs->only();
        EXPECT_EQ(shown.kind, Shown::Kind::Message);
        EXPECT_EQ(shown.text, QStringLiteral("要修改的记录已不存在！"));
        EXPECT_TRUE(change->isVisible());
        change->hide();
    }
    EXPECT_EQ(stored(), before);
}

// Another seat changed the entry after the form showed it: the change refuses to write over it and keeps what
// was typed.
TEST_P(RegisterWindowsTest, ChangingAnEntryAnotherSeatChangedSinceItWasShownWritesNothing) {
    changeFirstEntry();
    // Each pass changes one column of the first entry behind the form's back; any of the five must
    // make the save refuse.
    for (const char* elsewhere : {"金额=金额+1", "说明='另改'", "商家='丙'", "日期='2026-01-10'", "分店='东店'"}) {
        SCOPED_TRACE(elsewhere);
        const QString number = change->number();
        column(QStringLiteral("update %1 set %2 where 编号=%3").arg(table(), utf8(elsewhere), number));
        const QStringList before = stored();
        dialogs->clear();
        change->show();
        fill(*change, QStringLiteral("总店"), QStringLiteral("甲"), QStringLiteral("9"), QStringLiteral("新"));
        change->BitBtn1->click();
        EXPECT_EQ(dialogs->only().text, QStringLiteral("该记录已被其他电脑修改，请刷新后再试"));
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(change->Edit1->text(), QStringLiteral("9"));
        EXPECT_TRUE(change->isVisible());
        change->hide();
        // Puts the SetUp values back, so the next pass starts again from an unchanged entry.
        column(QStringLiteral("update %1 set 分店='总店',日期='2026-01-09',商家='乙',金额=1000000,说明='货款' "
                              "where 编号=%2")
                   .arg(table(), number));
    }
}

// The name generator uses Twin::name, so each test appears with Receivables or Payables as its
// suffix.
INSTANTIATE_TEST_SUITE_P(Twins, RegisterWindowsTest, ::testing::ValuesIn(twins),
                         [](const ::testing::TestParamInfo<Twin>& info) { return std::string(info.param.name); });

} // namespace
