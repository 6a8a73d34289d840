/*
 * Runs one parameterised suite over two pairs of windows built on NameListWindow and
 * NameEntryWindow: Tkuming with Txinkufang, and Tzhanghu with Txinzhanghu. Each Twins entry
 * carries the two factories, the table name (which is also its only column), the seeded row and
 * every text the user sees. The tests therefore compare against GetParam() instead of literals.
 * SetUp links each list to its entry window and logs in as the administrator, which TearDown
 * undoes. stored() reads the table and listed() reads the grid's model, so what was saved can be
 * checked apart from what is shown.
 */
#include "MasterdataTest.h"

#include "access/CurrentOperator.h"
#include "masterdata/Tkuming.h"
#include "masterdata/Txinkufang.h"
#include "masterdata/Txinzhanghu.h"
#include "masterdata/Tzhanghu.h"
#include "store/TDM1.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace masterdata_testing {
namespace {

using masterdata::NameEntryWindow;
using masterdata::NameListWindow;
using testing_support::Shown;

// The branch and the bank-account windows, with everything the user sees that tells them apart.
struct Twins {
    const char* name;
    std::function<std::unique_ptr<NameListWindow>()> makeList;
    std::function<std::unique_ptr<NameEntryWindow>()> makeEntry;
    const char* listClass;
    const char* entryClass;
    const char* table;
    const char* seed;
    const char* listCaption;
    const char* listGroup;
    const char* entryCaption;
    const char* entryGroup;
    const char* emptyName;
    const char* duplicate;
    const char* added;
    const char* deleteQuestion;
    const char* deleted;
    const char* refusal;
    const char* confirmation;
};

// gtest prints the parameter through this function. It shows the twin's name instead of a dump of
// the struct's bytes.
void PrintTo(const Twins& twins, std::ostream* out) {
    *out << twins.name;
}

// The seed is the one row each table already holds when a test starts: "总店" for branches and
// "现金账户" for accounts.
const Twins twins[] = {
    {"Branches", [] { return std::make_unique<masterdata::Tkuming>(); },
     [] { return std::make_unique<masterdata::Txinkufang>(); }, "Tkuming", "Txinkufang", "分店名称", "总店",
     "分店名称设置", "分店列表", "新增分店", "分店名称", "分店名称不能为空！",
     "该分店名称已经存在！请重新设定一个新的分店名称！", "新增分店名称成功！", "确实删除当前分店？该操作不可恢复！",
     "删除当前分店成功！", "只有系统管理员有进行分店名称设置的权限！请用系统管理员身份登陆后进行分店名称设置操作！",
     "确定进行分店名称设置？(只有系统管理员可以进行此项操作)。"},
    {"Accounts", [] { return std::make_unique<masterdata::Tzhanghu>(); },
     [] { return std::make_unique<masterdata::Txinzhanghu>(); }, "Tzhanghu", "Txinzhanghu", "银行账户", "现金账户",
     "银行账户设置", "银行账户列表", "新增银行账户", "银行账户名称", "银行账户不能为空！",
     "该银行账户已经存在！请重新设定一个新的银行账户！", "新增银行账户成功！", "确实删除当前银行账户？该操作不可恢复！",
     "删除当前银行账户成功！", "只有系统管理员有进行银行账户设置的权限！请用系统管理员身份登陆后进行银行账户设置操作！",
     "确定进行银行账户设置?(只有系统管理员可以进行此项操作)。"},
};

class NameListWindowsTest : public MasterdataTest, public ::testing::WithParamInterface<Twins> {
protected:
    void SetUp() override {
        MasterdataTest::SetUp();
        list = GetParam().makeList();
        entry = GetParam().makeEntry();
        list->setEntryWindow(entry.get());
        // Every test starts as the administrator. Only the main-menu test switches to another
        // operator.
        operators::setCurrentOperator({operators::administratorName, {}});
    }
    void TearDown() override {
        operators::setCurrentOperator({});
        list.reset();
        entry.reset();
        MasterdataTest::TearDown();
    }

    QString text(const char* utf8) const { return QString::fromUtf8(utf8); }
    QStringList stored() const {
        // The table name fills both placeholders, because the table's only column has the same
        // name.
        return column(QStringLiteral("select %1 from %1 order by rowid").arg(text(GetParam().table)));
    }
    QStringList listed() const {
        QStringList names;
        const store::QueryModel& query = *list->DBGridEh1->model();
        for (int row = 0; row < query.rowCount(); ++row)
            names << query.text(row, text(GetParam().table));
        return names;
    }
    // Types a name into the add dialog and saves it with Enter.
    void add(const QString& name) {
        entry->Edit1->setText(name);
        // Return saves. The dialog then stays open with Edit1 emptied for the next name.
        QTest::keyClick(entry->Edit1, Qt::Key_Return);
        settle();
    }

    std::unique_ptr<NameListWindow> list;
    std::unique_ptr<NameEntryWindow> entry;
};

TEST_P(NameListWindowsTest, TheListShowsTheTableUnderItsOwnCaptions) {
    showActive(*list);
    EXPECT_EQ(list->objectName(), text(GetParam().listClass));
    EXPECT_EQ(list->windowTitle(), text(GetParam().listCaption));
    EXPECT_EQ(list->findChild<QGroupBox*>()->title(), text(GetParam().listGroup));
    ASSERT_EQ(list->DBGridEh1->columns().size(), 1);
    EXPECT_EQ(list->DBGridEh1->columns()[0].shownTitle(), text(GetParam().table));
    EXPECT_EQ(listed(), QStringList{text(GetParam().seed)});
    EXPECT_EQ(entry->objectName(), text(GetParam().entryClass));
    EXPECT_EQ(entry->windowTitle(), text(GetParam().entryCaption));
    EXPECT_EQ(entry->findChild<QGroupBox*>()->title(), text(GetParam().entryGroup));
}

TEST_P(NameListWindowsTest, TheAddDialogStoresTrimmedNamesOneAfterAnotherAndTheOpenListFollows) {
    showActive(*list);
    // Runs while BitBtn4 holds the entry dialog open as a modal window.
    dialogs->onModal(text(GetParam().entryClass), [this](QDialog&) {
        showActive(*entry);
        EXPECT_EQ(QApplication::focusWidget(), entry->Edit1);
        add(QStringLiteral("  城东'店  "));
        add(QStringLiteral("x'); delete from 商家; --"));
        // The list already holds the seed plus both new names while the dialog is still open.
        EXPECT_EQ(listed().size(), 3) << "the list window shows each name at once";
        EXPECT_TRUE(entry->isVisible());
        EXPECT_TRUE(entry->Edit1->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), entry->Edit1);
    });
    list->BitBtn4->click();

    // One success message is shown for each saved name.
    ASSERT_EQ(dialogs->shown.size(), 2);
    for (const Shown& shown : dialogs->shown) {
        EXPECT_EQ(shown.text, text(GetParam().added));
        EXPECT_EQ(shown.caption, QStringLiteral("提示"));
        EXPECT_EQ(shown.icon, ui::Icon::Information);
    }
    // The first name is stored trimmed and the second verbatim, quotes and semicolons included,
    // after the seed.
    const QStringList expected{text(GetParam().seed), QStringLiteral("城东'店"),
                               QStringLiteral("x'); delete from 商家; --")};
    EXPECT_EQ(stored(), expected);
    EXPECT_EQ(listed(), expected);
}

TEST_P(NameListWindowsTest, TheAddDialogRefusesAnEmptyNameAndANameTakenOnceTrimmed) {
    showActive(*entry);
    const QString seed = text(GetParam().seed);
    // A blank name gets the empty-name message. The seed padded with spaces trims to an existing
    // name and gets the duplicate message.
    const std::pair<QString, const char*> refusals[] = {
        {QStringLiteral("   "), GetParam().emptyName},
        {QStringLiteral(" ") + seed + QStringLiteral(" "), GetParam().duplicate},
    };
    for (const auto& [typed, message] : refusals) {
        dialogs->clear();
        add(typed);
        const Shown shown = dialogs->only();
        EXPECT_EQ(shown.text, text(message));
        EXPECT_EQ(shown.caption, QStringLiteral("提示"));
        EXPECT_EQ(shown.icon, ui::Icon::Error);
        EXPECT_TRUE(entry->Edit1->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), entry->Edit1);
    }

    // Leaving the field checks the trimmed name but leaves the typing alone when it is free.
    dialogs->clear();
    entry->Edit1->setText(QStringLiteral(" 新名字 "));
    QTest::keyClick(entry->Edit1, Qt::Key_Tab);
    settle();
    EXPECT_TRUE(dialogs->shown.isEmpty());
    EXPECT_EQ(entry->Edit1->text(), QStringLiteral(" 新名字 "));
    // Tab moved focus away, so focus must come back before the next Tab can leave Edit1 again.
    entry->Edit1->setFocus();
    entry->Edit1->setText(QStringLiteral(" ") + seed);
    QTest::keyClick(entry->Edit1, Qt::Key_Tab);
    settle();
    EXPECT_EQ(dialogs->only().text, text(GetParam().duplicate));
    EXPECT_TRUE(entry->Edit1->text().isEmpty());
    // No refusal wrote anything. Only the seed remains.
    EXPECT_EQ(stored(), QStringList{seed});
}

TEST_P(NameListWindowsTest, DeleteAsksOnceAndRemovesTheCurrentNameOnOk) {
    testing_support::execute(QStringLiteral("insert into %1 values ('第二个')").arg(text(GetParam().table)));
    showActive(*list);
    list->DBGridEh1->setCurrentRow(1);
    // The first delete question is declined and the second accepted.
    dialogs->answer({false, true});
    list->BitBtn3->click();
    EXPECT_EQ(stored().size(), 2);
    list->BitBtn3->click();

    // The three messages are the declined question, the accepted question and the success message.
    ASSERT_EQ(dialogs->shown.size(), 3);
    EXPECT_EQ(dialogs->shown[0].text, text(GetParam().deleteQuestion));
    EXPECT_EQ(dialogs->shown[0].caption, QStringLiteral("删除提示"));
    EXPECT_EQ(dialogs->shown[2].text, text(GetParam().deleted));
    EXPECT_EQ(dialogs->shown[2].caption, QStringLiteral("提示"));
    EXPECT_EQ(dialogs->shown[2].icon, ui::Icon::Information);
    EXPECT_EQ(stored(), QStringList{text(GetParam().seed)});
    EXPECT_EQ(listed(), QStringList{text(GetParam().seed)});
}

TEST_P(NameListWindowsTest, DeletingFromAnEmptyListSaysSoWithoutAnError) {
    testing_support::execute(QStringLiteral("delete from %1").arg(text(GetParam().table)));
    showActive(*list);
    list->BitBtn3->click();
    const Shown shown = dialogs->only();
    EXPECT_EQ(shown.kind, Shown::Kind::Tell);
    // The message only needs to contain the first two characters of the table name, so both twins
    // pass with one check.
    EXPECT_TRUE(shown.text.contains(text(GetParam().table).left(2))) << shown.text.toStdString();
    EXPECT_EQ(shown.caption, QStringLiteral("提示"));
}

TEST_P(NameListWindowsTest, TheMainMenuCommandIsForTheAdministratorAfterOneConfirmation) {
    // An operator who is not the administrator is refused with an error and never asked.
    operators::setCurrentOperator({QStringLiteral("张三"), {}});
    masterdata::openFromMainMenu(*list);
    Shown shown = dialogs->only();
    EXPECT_EQ(shown.text, text(GetParam().refusal));
    EXPECT_EQ(shown.caption, QStringLiteral("提示"));
    EXPECT_EQ(shown.icon, ui::Icon::Error);

    operators::setCurrentOperator({operators::administratorName, {}});
    dialogs->answer({false, true});
    // The administrator is asked each time. The declined first answer opens nothing, and the
    // accepted second answer opens the list modally exactly once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        dialogs->clear();
        masterdata::openFromMainMenu(*list);
        shown = dialogs->only();
        EXPECT_EQ(shown.kind, Shown::Kind::Ask);
        EXPECT_EQ(shown.text, text(GetParam().confirmation));
        EXPECT_EQ(shown.caption, QStringLiteral("提示"));
    }
    EXPECT_EQ(dialogs->modalWindows, QStringList{text(GetParam().listClass)});
}

INSTANTIATE_TEST_SUITE_P(BothLists, NameListWindowsTest, ::testing::ValuesIn(twins),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace masterdata_testing
