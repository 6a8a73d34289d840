/*
 * Drives the opening-balances window Tqichu. It takes a receivables amount, a payables amount and
 * an account, and saves them as a pair of journal rows dated 2026-03-04 with 李四 as operator. Each
 * test starts with 工商银行 added beside 现金账户 and the window shown. A save hides the window and shows
 * a confirmation, while a refusal keeps it open and leaves any earlier pair in place.
 */
#include "TestSupport.h"

#include "access/CurrentOperator.h"
#include "ledger/Tqichu.h"
#include "store/TDM1.h"
#include "ui/AmountEdit.h"
#include "ui/CaptionButtons.h"
#include "ui/MenuRegistry.h"
#include "ui/RefillingComboBox.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using store::DM1;
using store::Statement;

namespace {

class TqichuTest : public testing_support::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        operators::setCurrentOperator({QStringLiteral("李四"), QString()});
        addAccount("工商银行");
        window = std::make_unique<ledger::Tqichu>();
        window->show();
    }
    // Inserts an account through Statement's named text parameter; SetUp uses it, and so does the
    // menu action in SettingUpAccountsRefillsTheList.
    void addAccount(const QString& name) {
        DM1.ADOall.setSql(Statement("insert into 银行账户([银行账户]) values('{n}')").text("n", name));
        DM1.ADOall.execSql();
    }
    QStringList openingRows() const {
        return column(
            "select 类别 || '|' || 银行账户 || '|' || 金额 || '|' || 日期 || '|' || 经手人 from 应收款还款记录 "
            "order by rowid");
    }
    std::unique_ptr<ledger::Tqichu> window;
};

TEST_F(TqichuTest, ShowsEmptyAmountsAndTheFirstAccountSorted) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("录入期初应收款/应付款"));
    // No caption-bar button, told to the window manager as well: Qt's flags alone do not hold on X11.
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(ui::captionButtons(window.get()), std::optional(ui::CaptionButtons{}));
    EXPECT_EQ(window->Edit1->text(), QString());
    EXPECT_EQ(window->Edit2->text(), QString());
    // The two accounts, 工商银行 and 现金账户, with 工商银行 first and selected.
    EXPECT_EQ(window->ComboBox2->count(), 2);
    EXPECT_EQ(window->ComboBox2->currentText(), QStringLiteral("工商银行"));
    EXPECT_EQ(window->focusWidget(), window->Edit1);
}

TEST_F(TqichuTest, EnterMovesThroughTheFieldsAndSavesFromTheAccount) {
    QTest::keyClicks(window->Edit1, "5000");
    QTest::keyClick(window->Edit1, Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), window->Edit2);
    // The amount edit drops the x, so 3000 is what gets saved.
    QTest::keyClicks(window->Edit2, "3x000");
    EXPECT_EQ(window->Edit2->text(), QStringLiteral("3000"));
    QTest::keyClick(window->Edit2, Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), window->ComboBox2);
    // Enter on the account box saves.
    QTest::keyClick(window->ComboBox2, Qt::Key_Return);

    // 5000 is stored as 50000000 units, and payables are stored negated, so 3000 becomes
    // -30000000.
    EXPECT_EQ(openingRows(), (QStringList{"期初应收款收入|工商银行|50000000|2026-03-04|李四",
                                          "期初应付款支出|工商银行|-30000000|2026-03-04|李四"}));
    const auto shown = dialogs->only();
    EXPECT_EQ(shown.text, QStringLiteral("期初应收款/应付款资金录入成功！请打开“银行账户资金收支报表”查看。"));
    EXPECT_EQ(shown.icon, ui::Icon::Information);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(TqichuTest, EmptyAmountsSaveZeros) {
    window->BitBtn4->click();
    EXPECT_EQ(openingRows(),
              (QStringList{"期初应收款收入|工商银行|0|2026-03-04|李四", "期初应付款支出|工商银行|0|2026-03-04|李四"}));
    // Empty fields are saved as zero, and Edit1 then shows 0.
    EXPECT_EQ(window->Edit1->text(), QStringLiteral("0"));
}

TEST_F(TqichuTest, RefusalsKeepTheWindowOpenAndTheEarlierPair) {
    // Leaves a pair of zero rows that every refused case below must keep.
    window->BitBtn4->click(); // an earlier pair of zeros
    dialogs->clear();
    window->show();

    struct Case {
        const char* receivables;
        const char* account;
        const char* message;
    };
    const Case cases[] = {
        {"1", "  ", "请选择资金存储的银行账户！"},
        {"1-2", "工商银行", nullptr}, // the amount check names the text
        {"-", "工商银行", nullptr},
    };
    for (const Case& c : cases) {
        dialogs->clear();
        window->Edit1->setText(QString::fromLatin1(c.receivables));
        window->ComboBox2->setEditText(QString::fromUtf8(c.account));
        window->BitBtn4->click();
        const auto shown = dialogs->only();
        if (c.message) {
            EXPECT_EQ(shown.text, QString::fromUtf8(c.message));
            EXPECT_EQ(shown.caption, QStringLiteral("提示"));
            EXPECT_EQ(shown.icon, ui::Icon::Error);
        } else {
            // An amount that fails to parse is reported in a message that names the typed text.
            EXPECT_EQ(shown.kind, testing_support::Shown::Kind::Message);
            EXPECT_TRUE(shown.text.contains(QString::fromLatin1(c.receivables)));
        }
        EXPECT_TRUE(window->isVisible()) << c.receivables;
        EXPECT_EQ(openingRows().size(), 2);
        EXPECT_TRUE(openingRows().first().contains("|0|"));
    }
}

TEST_F(TqichuTest, OnlySaveLeavesTheWindow) {
    // Neither Escape nor close() hides the window; only a save does.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    window->close();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(TqichuTest, SettingUpAccountsRefillsTheList) {
    QAction setUpAccounts;
    setUpAccounts.setEnabled(true);
    // Triggering the menu item adds 招商银行.
    QObject::connect(&setUpAccounts, &QAction::triggered, [this] { addAccount("招商银行"); });
    ui::registerMenuItem(QStringLiteral("N22"), &setUpAccounts);
    // SpeedButton1 triggers the N22 menu item, then refills the account list and keeps the current
    // choice.
    window->SpeedButton1->click();
    EXPECT_EQ(window->ComboBox2->count(), 3);
    EXPECT_EQ(window->ComboBox2->currentText(), QStringLiteral("工商银行"));
    // Chinese order: gong, xian, zhao.
    EXPECT_EQ(window->ComboBox2->itemText(1), QStringLiteral("现金账户"));
    EXPECT_EQ(window->ComboBox2->itemText(2), QStringLiteral("招商银行"));
}

} // namespace
