/*
 * Builds the main window in its constructor. Menu actions come from a fixed table and are
 * registered by object name, tool buttons are wired to click those registered actions, and the
 * status bar holds an operator pane, a scrolling marquee and a clock updated each second. The
 * constructor then opens the chosen ledger, and only on success marks the window connected and
 * applies the stored look. Showing the window, but not restoring it, starts Timer1, which opens
 * the login window; Timer2, started through a hook, asks for opening balances when none exist.
 * Closing asks for confirmation and backs up, unless quitWithoutBackup has already marked the
 * close confirmed.
 */
#include "app/TMAIN.h"

#include "app/LedgerStart.h"
#include "app/MarqueeLabel.h"
#include "maintenance/MaintenanceWindows.h"
#include "settings/SettingsFile.h"
#include "store/ProgramFolder.h"
#include "store/TDM1.h"
#include "ui/Dialogs.h"
#include "ui/Handler.h"
#include "ui/MainWindowHooks.h"
#include "ui/MenuRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace app {

namespace {

// One item of a popup; its name becomes the action's object name, which is the key that
// registration and the tool buttons use to find it.
struct MenuEntry {
    const char* name;
    const char* caption; // nullptr for a separator
};

// A top-level menu with its items in display order; its name becomes the popup's object name.
struct Menu {
    const char* name;
    const char* caption;
    std::initializer_list<MenuEntry> entries;
};

// Separators are registered like items, so N30 can be looked up too. Only N31 and N18 get handlers
// here, and every item a tool button names must appear in this table.
const Menu menus[] = {
    {"N1",
     "系统设置",
     {{"N20", "修改操作人员登陆密码"},
      {"N2", "操作人员及权限设置"},
      {"N3", "数据备份"},
      {"N29", "数据恢复"},
      {"N5", "历史数据删除"},
      {"N6", "数据初始化"},
      {"N36", "关账日期设置"},
      {"N33", "账本位置"},
      {"N30", nullptr},
      {"N31", "退出系统"}}},
    {"N7",
     "基本信息设置",
     {{"N17", "公司名称、背景图片、滚动字幕设置"},
      {"N21", "分店名称设置"},
      {"N22", "银行账户设置"},
      {"N8", "供应商/客户设置"}}},
    {"N9",
     "基本操作",
     {{"N10", "应收款管理/录账"}, {"N11", "应付款管理/录账"}, {"N4", "应收款结账"}, {"N12", "应付款结账"}}},
    {"N26", "日常收入支出管理", {{"N27", "日常收入支出录入"}, {"N28", "日常收入支出报表"}}},
    {"N23", "银行账户资金管理", {{"N24", "银行账户资金查询、账户间资金转移"}, {"N25", "银行账户资金收支明细"}}},
    {"N14",
     "基本查询",
     {{"N15", "账单查询"},
      {"N16", "结账记录查询"},
      {"N32", "对账单与账龄分析"},
      {"N34", "经营概况"},
      {"N35", "操作日志"}}},
    {"N13", "系统帮助", {{"N18", "帮助"}, {"N19", "关于本软件"}}},
};

// glyph picks the icon resource :/icons/<glyph>.png; item is the registered menu name whose action
// the button triggers.
struct ToolButtonEntry {
    const char* name;
    const char* caption;
    const char* glyph;
    const char* item; // the menu item it clicks; nullptr for 暂时离开
};

// In tool-bar order; a spacer separates each button from the next.
const ToolButtonEntry toolButtons[] = {
    {"RzToolButton1", "供应商/客户管理", "merchants", "N8"},
    {"RzToolButton4", "应收款管理/录账", "receivables", "N10"},
    {"RzToolButton5", "应收款结账", "receivables-settle", "N4"},
    {"RzToolButton6", "应付款管理/录账", "payables", "N11"},
    {"RzToolButton8", "应付款结账", "payables-settle", "N12"},
    {"RzToolButton9", "账单查询", "bills", "N15"},
    {"RzToolButton10", "结账记录查询", "history", "N16"},
    {"RzToolButton7", "系统帮助", "help", "N18"},
    {"RzToolButton2", "暂时离开", "leave", nullptr},
    {"RzToolButton3", "退出系统", "exit", "N31"},
};

// Decimal colour strings read through settings::colorFromNumber. Both must stay readable by it,
// because its result for them is dereferenced directly, in buildToolBar and as the banner
// fallback.
const QString designToolbarColor = QStringLiteral("7996684");
const QString designBannerColor = QStringLiteral("32768");

} // namespace

TMAIN::TMAIN(QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("TMAIN"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.png")));

    // A plain widget lets the picture and banner be placed by hand; the event filter on it
    // re-stretches the picture and re-centres the banner whenever it resizes.
    auto* centre = new QWidget;
    centre->setObjectName(QStringLiteral("ClientArea"));
    centre->setAutoFillBackground(true);
    Image1 = new QLabel(centre);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Label1 = new QLabel(centre);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bannerFont(QStringLiteral("楷体_GB2312"));
    bannerFont.setPixelSize(60);
    bannerFont.setBold(true);
    Label1->setFont(bannerFont);
    Label1->setAlignment(Qt::AlignCenter);
    // The picture behind shows through around the banner text.
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    setCentralWidget(centre);
    centre->installEventFilter(this);

    // Menu first: buildToolBar looks up the registered menu actions, so they must already exist.
    buildMenu();
    buildToolBar();
    buildStatusBar();

    Timer1.setObjectName(QStringLiteral("Timer1"));
    // The single 1 ms shot lets the login open from the event loop once showing has finished, not
    // from inside showEvent.
    Timer1.setInterval(1);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, [this] { ui::guarded([this] { Timer1Timer(); }); });
    Timer2.setObjectName(QStringLiteral("Timer2"));
    // Started only through the startFirstRunTimer hook, it fires once a second later.
    Timer2.setInterval(1000);
    Timer2.setSingleShot(true);
    connect(&Timer2, &QTimer::timeout, this, [this] { ui::guarded([this] { Timer2Timer(); }); });

    // Other code reaches this window only through these hooks; the destructor clears them, so none
    // outlives it.
    auto& hooks = ui::mainWindowHooks();
    hooks.showOperator = [this](const QString& name) {
        RzStatusPane1->setText(QStringLiteral("当前操作人员为:") + name);
    };
    hooks.startFirstRunTimer = [this] { Timer2.start(); };
    hooks.quitWithoutBackup = [this] { quitWithoutBackup(); };

    maintenance::cleanUpAfterKilledRun();
    try {
        openChosenLedger();
        // On failure the catch returns before this line, so connected_ stays false and
        // applyStoredLook is skipped.
        connected_ = true;
    } catch (const store::UserError& error) {
        // Below the fixed text: which file, and why, so the user knows what to do.
        ui::tell(QStringLiteral("无法连接到指定的数据库！请重试！\n\n") + error.message(), QStringLiteral("错误"),
                 ui::Icon::Error);
        return;
    }
    applyStoredLook();
}

// Menu items and hooks refer to this window's actions and lambdas, so both are dropped here.
TMAIN::~TMAIN() {
    ui::unregisterMenuItems();
    ui::mainWindowHooks() = {};
}

void TMAIN::buildMenu() {
    for (const Menu& menu : menus) {
        QMenu* popup = menuBar()->addMenu(QString::fromUtf8(menu.caption));
        popup->setObjectName(QString::fromLatin1(menu.name));
        for (const MenuEntry& entry : menu.entries) {
            // addSeparator also returns an action, so a separator gets a name and is registered
            // like any item.
            QAction* action =
                entry.caption ? popup->addAction(QString::fromUtf8(entry.caption)) : popup->addSeparator();
            action->setObjectName(QString::fromLatin1(entry.name));
            ui::registerMenuItem(action->objectName(), action);
        }
    }
    // Exit goes through close, so closeEvent's confirmation and backup still apply.
    ui::runOnMenuItem(QStringLiteral("N31"), [this] { close(); });
    ui::runOnMenuItem(QStringLiteral("N18"), [this] { N18Click(); });
}

void TMAIN::buildToolBar() {
    RzToolbar1 = addToolBar(QStringLiteral("工具栏"));
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    RzToolbar1->setMovable(false);
    RzToolbar1->setIconSize(QSize(32, 32));
    QFont bold = RzToolbar1->font();
    bold.setBold(true);
    // Members are filled from this map after the loop, so reordering the table moves buttons
    // without touching those assignments.
    QHash<QString, QToolButton*> byName;
    bool first = true;
    for (const ToolButtonEntry& entry : toolButtons) {
        // A separator goes only between buttons: the ten entries get nine.
        if (!first)
            RzToolbar1->addSeparator();
        first = false;
        auto* button = new QToolButton;
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setText(QString::fromUtf8(entry.caption));
        button->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(QString::fromLatin1(entry.glyph))));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setMinimumHeight(60);
        button->setFont(bold);
        button->setAutoRaise(true);
        RzToolbar1->addWidget(button);
        byName.insert(button->objectName(), button);
        if (!entry.item)
            continue;
        // The button clicks its item, so it does exactly what the item does and follows its gate.
        QAction* action = ui::menuItem(QString::fromLatin1(entry.item));
        // The button's enabled state follows the action only after the action's next change, so
        // the click checks the action itself before triggering it.
        connect(button, &QToolButton::clicked, action, [action] {
            if (action->isEnabled())
                action->trigger();
        });
        // changed fires for any property of the action; each time the enabled flag is copied
        // again.
        connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    }
    RzToolButton1 = byName.value(QStringLiteral("RzToolButton1"));
    RzToolButton2 = byName.value(QStringLiteral("RzToolButton2"));
    RzToolButton3 = byName.value(QStringLiteral("RzToolButton3"));
    RzToolButton4 = byName.value(QStringLiteral("RzToolButton4"));
    RzToolButton5 = byName.value(QStringLiteral("RzToolButton5"));
    RzToolButton6 = byName.value(QStringLiteral("RzToolButton6"));
    RzToolButton7 = byName.value(QStringLiteral("RzToolButton7"));
    RzToolButton8 = byName.value(QStringLiteral("RzToolButton8"));
    RzToolButton9 = byName.value(QStringLiteral("RzToolButton9"));
    RzToolButton10 = byName.value(QStringLiteral("RzToolButton10"));
    // The only entry without an item, so it is wired here to open the Tguaqi window directly.
    connect(RzToolButton2, &QToolButton::clicked, this, [this] { showOwnWindow(QStringLiteral("Tguaqi")); });
    // The design colour is set at once; applyStoredLook may replace it after the ledger opens.
    setToolbarTextColor(*settings::colorFromNumber(designToolbarColor));
}

void TMAIN::buildStatusBar() {
    RzStatusPane1 = new QLabel;
    RzStatusPane1->setObjectName(QStringLiteral("RzStatusPane1"));
    RzStatusPane1->setFixedWidth(224);
    RzStatusPane1->setAlignment(Qt::AlignCenter);
    RzMarqueeStatus1 = new MarqueeLabel;
    RzMarqueeStatus1->setObjectName(QStringLiteral("RzMarqueeStatus1"));
    RzMarqueeStatus1->setFixedWidth(407);
    QPalette red = RzMarqueeStatus1->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    RzMarqueeStatus1->setPalette(red);
    RzClockStatus1 = new QLabel;
    RzClockStatus1->setObjectName(QStringLiteral("RzClockStatus1"));
    RzClockStatus1->setFixedWidth(254);
    RzClockStatus1->setAlignment(Qt::AlignCenter);
    statusBar()->setObjectName(QStringLiteral("RzStatusBar1"));
    statusBar()->addWidget(RzStatusPane1);
    statusBar()->addWidget(RzMarqueeStatus1);
    statusBar()->addWidget(RzClockStatus1);
    // Filled once now, so the clock pane is not blank during the first second.
    updateClock();
    clockTimer_.setInterval(1000);
    connect(&clockTimer_, &QTimer::timeout, this, &TMAIN::updateClock);
    clockTimer_.start();
}

void TMAIN::updateClock() {
    const QDateTime now = ui::now();
    // The Chinese long date, then a 24-hour time such as 09:05:30.
    RzClockStatus1->setText(QLocale(QLocale::Chinese, QLocale::China).toString(now.date(), QLocale::LongFormat) + u' ' +
                            now.time().toString(QStringLiteral("HH:mm:ss")));
}

void TMAIN::applyStoredLook() {
    using namespace settings;
    const QString storeName = readSetting(key::storeName, QStringLiteral("**公司"));
    const QString marquee = readSetting(key::marquee, {});
    const QString toolbarColor = readSetting(key::toolbarColor, designToolbarColor);
    const QString bannerColor = readSetting(key::bannerColor, designBannerColor);
    const QString showBanner = readSetting(key::showBanner, QStringLiteral("是"));
    const QString background = readSetting(key::background, {});

    // Hidden first and shown only when isYes accepts the value, so any other value leaves the
    // banner hidden.
    setBannerVisible(false);
    if (isYes(showBanner))
        setBannerVisible(true);
    setStoreName(storeName);
    showPicture(backgroundPicturePath(background));
    // An unreadable toolbar colour leaves the design colour that buildToolBar set, while an
    // unreadable banner colour falls back to the design banner colour.
    if (const auto color = colorFromNumber(toolbarColor))
        setToolbarTextColor(*color);
    setBannerColor(colorFromNumber(bannerColor).value_or(*colorFromNumber(designBannerColor)));
    setMarqueeText(marquee);
}

void TMAIN::setStoreName(const QString& storeName) {
    setWindowTitle(storeName + settings::productTitle + settings::productVersion);
    Label1->setText(storeName + settings::productTitle);
    // The label takes its text's size, which centreBanner needs to place it.
    Label1->adjustSize();
    centreBanner();
}

void TMAIN::setMarqueeText(const QString& text) {
    RzMarqueeStatus1->setText(text);
}

void TMAIN::showPicture(const QString& path) {
    // Hidden first, so a path that does not load leaves no picture rather than the previous one.
    Image1->hide();
    const QPixmap picture(path);
    if (picture.isNull())
        return;
    Image1->setPixmap(picture);
    Image1->show();
    // Keeps the banner above the picture once the picture is shown.
    Label1->raise();
}

void TMAIN::setToolbarTextColor(const QColor& color) {
    // Both roles are set so the button text takes the colour whichever role the style draws it
    // with.
    for (QToolButton* button : RzToolbar1->findChildren<QToolButton*>()) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, color);
        palette.setColor(QPalette::WindowText, color);
        button->setPalette(palette);
    }
}

void TMAIN::setBannerColor(const QColor& color) {
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText, color);
    Label1->setPalette(palette);
}

void TMAIN::setBannerVisible(bool visible) {
    Label1->setVisible(visible);
}

bool TMAIN::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        // The picture always fills the whole central area.
        Image1->setGeometry(centralWidget()->rect());
        centreBanner();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMAIN::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    centreBanner();
}

void TMAIN::centreBanner() {
    const QWidget* area = centralWidget();
    // Integer division toward zero, as the banner has always been placed.
    Label1->move((area->width() - Label1->width()) / 2, (area->height() - 2 * Label1->height()) / 2);
}

void TMAIN::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Restoring from minimised shows the window again (spontaneously): that must not bring the login back.
    if (!event->spontaneous())
        FormShow();
}

void TMAIN::showOwnWindow(const QString& name) {
    // Only dialogs parented directly to this window are found.
    if (auto* window = findChild<QDialog*>(name, Qt::FindDirectChildrenOnly))
        ui::showModal(*window);
}

void TMAIN::FormShow() {
    Timer1.start();
}

void TMAIN::Timer1Timer() {
    Timer1.stop();
    showOwnWindow(QStringLiteral("Tloginform"));
}

void TMAIN::Timer2Timer() {
    Timer2.stop();
    // Closed before the new statement is set, so open runs it afresh rather than reusing an
    // earlier result.
    store::DM1.ADOall.close();
    store::DM1.ADOall.setSql(
        store::Statement(QStringLiteral("select * from 应收款还款记录 where 类别='期初应收款收入'")));
    store::DM1.ADOall.open();
    // Any row of that category means opening balances were already entered, and nothing is asked.
    if (!store::DM1.ADOall.eof())
        return;
    ui::tell(QStringLiteral("第一次运行软件。请您录入“期初应收款收入”和“期初应付款支出”两个金额。"),
             QStringLiteral("系统提示"), ui::Icon::Error);
    showOwnWindow(QStringLiteral("Tqichu"));
}

void TMAIN::N18Click() {
    // The desktop's own handler opens the help document; a missing file shows nothing of ours.
    QDesktopServices::openUrl(QUrl::fromLocalFile(store::programPath(QStringLiteral("help.html"))));
}

void TMAIN::closeEvent(QCloseEvent* event) {
    // After one confirmation, or after quitWithoutBackup, later close events pass straight through
    // without asking or backing up again.
    if (!closingConfirmed_) {
        if (!ui::ask(QStringLiteral("确实要退出本系统吗？"), QStringLiteral("系统提示"))) {
            // Ignoring the event keeps the window open.
            event->ignore();
            return;
        }
        closingConfirmed_ = true;
        // Only a confirmed close backs up; restore and initialisation end through quitWithoutBackup.
        maintenance::exitBackup();
    }
    event->accept();
}

void TMAIN::quitWithoutBackup() {
    // Set before close so that closeEvent neither asks nor backs up; quit then ends the event
    // loop.
    closingConfirmed_ = true;
    close();
    QApplication::quit();
}

} // namespace app
