/*
 * Login window: an editable combo of operator names, with each name's stored password value kept
 * beside it in storedPasswords_, a password field, and an optional administrator hint whose
 * visibility resizes the window. FormShow reloads the names and stored values on each showing.
 * focusChanged snaps a typed name to a list entry when focus leaves the combo. button1Click checks
 * the password, records the current operator, upgrades the stored value, applies the permission
 * flags and accepts. With an empty reject and no caption buttons, only acceptance or the quit hook
 * end the window.
 */
#include "access/Tloginform.h"

#include "access/CurrentOperator.h"
#include "access/Operators.h"
#include "access/Password.h"
#include "access/PermissionBoxes.h"
#include "settings/SettingsFile.h"
#include "store/DbError.h"
#include "store/TDM1.h"
#include "ui/CaptionButtons.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/Handler.h"
#include "ui/MainWindowHooks.h"
#include "ui/MenuRegistry.h"
#include "ui/Named.h"
#include "ui/TextLines.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace operators {

namespace {
// Client heights of the two layouts; with the caption bar the window measures 242 and 202 pixels.
constexpr int tallHeight = 208;
constexpr int shortHeight = 168;
// The tall layout puts the buttons below the hint, whose lower edge is at 96 + 50 = 146; the short
// one puts them below the password field, which ends at 62 + 24 = 86.
constexpr int buttonTopTall = 150;
constexpr int buttonTopShort = 105;
constexpr int windowWidth = 330;

// If the store-name setting still equals this default, button1Click asks for a company name.
const QString defaultStoreName = QStringLiteral("**公司");
} // namespace

Tloginform::Tloginform(QWidget* parent)
    : TaskWindow(parent) {
    setObjectName(QStringLiteral("Tloginform"));
    // Only a login or "退出" leaves this window.
    ui::setCaptionButtons(this, {});
    setWindowTitle(QStringLiteral("系统登陆"));
    setAutoFillBackground(true);
    QPalette sky = palette();
    sky.setColor(QPalette::Window, QColor(166, 202, 240));
    setPalette(sky);

    auto* userLabel = new QLabel(QStringLiteral("操作人员"), this);
    userLabel->setGeometry(40, 24, 60, 24);
    cbusername = ui::named(new QComboBox(this), "cbusername");
    cbusername->setEditable(true);
    // Typed text never becomes a new entry, so combo indexes stay aligned with storedPasswords_.
    cbusername->setInsertPolicy(QComboBox::NoInsert);
    // With no completer, typed names are matched only in focusChanged.
    cbusername->setCompleter(nullptr);
    cbusername->setGeometry(110, 24, 170, 24);

    auto* passwordLabel = new QLabel(QStringLiteral("登陆密码"), this);
    passwordLabel->setGeometry(40, 62, 60, 24);
    edtpassword = ui::named(new QLineEdit(this), "edtpassword");
    edtpassword->setEchoMode(QLineEdit::Password);
    edtpassword->setGeometry(110, 62, 170, 24);

    Label3 = ui::named(new QLabel(this), "Label3");
    // Set apart by more than the face's bare spacing, at which its lines touch.
    Label3->setText(ui::spacedLines({QStringLiteral("      系统管理员初始密码为 空！ "),
                                     QStringLiteral("请登陆软件后点菜单“系统设置”→"),
                                     QStringLiteral("“修改操作人员登陆密码”修改密码！")},
                                    Label3->font()));
    QPalette blue = Label3->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label3->setPalette(blue);
    Label3->setGeometry(30, 96, 230, 50);

    Label16 = ui::named(new QLabel(QStringLiteral("不再提示"), this), "Label16");
    QPalette maroon = Label16->palette();
    maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));
    Label16->setPalette(maroon);
    QFont underlined = Label16->font();
    underlined.setUnderline(true);
    Label16->setFont(underlined);
    Label16->setCursor(Qt::PointingHandCursor);
    Label16->setGeometry(262, 128, 60, 18);
    // QLabel has no click signal; the event filter turns a left release into Label16Click.
    Label16->installEventFilter(this);

    button1 = ui::named(new QPushButton(QStringLiteral("登陆"), this), "button1");
    button2 = ui::named(new QPushButton(QStringLiteral("退出"), this), "button2");
    setHintVisible(true);

    setTabOrder(cbusername, edtpassword);
    setTabOrder(edtpassword, button1);
    setTabOrder(button1, button2);

    ui::onEnter(cbusername, [this] { edtpassword->setFocus(); });
    ui::onEnter(edtpassword, [this] { button1->click(); });
    connect(cbusername, &QComboBox::activated, edtpassword, [this] { edtpassword->setFocus(); });
    // This watches every focus change in the application; the handle lets the destructor cut it.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this,
                          [this](QWidget* old, QWidget* now) { ui::guarded([&] { focusChanged(old, now); }); });
    ui::onClick(button1, this, &Tloginform::button1Click);
    ui::onClick(button2, this, &Tloginform::button2Click);
}

// Focus moves while the widgets are torn down; by then this is no longer a login window.
Tloginform::~Tloginform() {
    disconnect(focusWatch_);
}

void Tloginform::reject() {}

bool Tloginform::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label16 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ui::guarded([this] { Label16Click(); });
        // Returning true consumes the release, so it goes no further.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tloginform::setHintVisible(bool visible) {
    // The hint switches the client height between 208 and 168 at a fixed width of 330.
    setFixedSize(windowWidth, visible ? tallHeight : shortHeight);
    Label3->setVisible(visible);
    Label16->setVisible(visible);
    const int top = visible ? buttonTopTall : buttonTopShort;
    button1->setGeometry(70, top, 80, 28);
    button2->setGeometry(180, top, 80, 28);
}

void Tloginform::FormShow() {
    // A server ledger's administrator had to set a password before first use: the hint would tell an untruth.
    setHintVisible(!store::DM1.ADOConnection1.isServer() &&
                   settings::isYes(settings::readSetting(settings::key::loginHint, QStringLiteral("是"))));
    cbusername->clear();
    storedPasswords_.clear();
    // Both lists are filled in the same loop, so combo index i pairs with storedPasswords_[i].
    for (const OperatorRow& row : operatorsByNameDescending()) {
        cbusername->addItem(row.name);
        storedPasswords_ << row.storedPassword;
    }
    // An empty list gets index -1, so no entry counts as selected.
    cbusername->setCurrentIndex(cbusername->count() > 0 ? 0 : -1);
    edtpassword->clear();
    cbusername->setFocus();
}

int Tloginform::selectedEntry() const {
    const int index = cbusername->currentIndex();
    // The index counts only when the combo text equals that entry exactly; text edited away from
    // the entry gives -1.
    return index >= 0 && cbusername->itemText(index) == cbusername->currentText() ? index : -1;
}

void Tloginform::focusUserList() {
    cbusername->setFocus();
    cbusername->lineEdit()->selectAll();
}

void Tloginform::focusChanged(QWidget* old, QWidget* now) {
    // It reacts only when focus leaves the combo while the window is shown.
    if (old != cbusername || !isVisible())
        return;
    if (selectedEntry() < 0) {
        const QString typed = cbusername->currentText();
        // An exact, case-sensitive match wins first; otherwise a case-insensitive match is tried,
        // so with entries "Li" and "li", typing "li" picks "li".
        int found = cbusername->findText(typed, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (found < 0)
            found = cbusername->findText(typed, Qt::MatchFixedString);
        if (found >= 0) {
            cbusername->setCurrentIndex(found);
        } else if (now == edtpassword) {
            ui::tell(QStringLiteral("不存在的操作员！"), QStringLiteral("提示"), ui::Icon::Error);
            focusUserList();
        }
    }
}

void Tloginform::button1Click() {
    const int entry = selectedEntry();
    if (entry < 0) {
        ui::tell(QStringLiteral("不存在的操作人员！"), QStringLiteral("提示"), ui::Icon::Error);
        focusUserList();
        return;
    }
    // value() returns an empty string if the entry lies beyond the list.
    const QString stored = storedPasswords_.value(entry);
    if (!passwordMatches(stored, edtpassword->text())) {
        ui::tell(QStringLiteral("密码错误，请重新输入！"), QStringLiteral("提示"), ui::Icon::Error);
        edtpassword->setFocus();
        return;
    }
    // The operator keeps the typed plain-text password; Tguaqi compares against it.
    const Operator op{cbusername->currentText(), edtpassword->text()};
    setCurrentOperator(op);
    try {
        upgradeStoredPassword(op.name, stored, op.password);
    } catch (const store::DbError&) {
        // A ledger that cannot be written must not lock the operator out; the value is upgraded next time.
    }
    if (const auto& show = ui::mainWindowHooks().showOperator)
        show(op.name);
    // An operator flagsOf does not find gets all flags false.
    applyPermissions(flagsOf(op.name).value_or(Flags{}));
    // The prompt runs before accept, so menu item N17 is clicked while the login is still open.
    if (settings::readSetting(settings::key::storeName, defaultStoreName) == defaultStoreName) {
        ui::tell(QStringLiteral("请设置您的公司名称！"), QStringLiteral("提示"), ui::Icon::Information);
        ui::clickMenuItem(QStringLiteral("N17"));
    }
    // Each hook runs only if the main window has set it.
    if (const auto& start = ui::mainWindowHooks().startFirstRunTimer)
        start();
    accept();
}

void Tloginform::button2Click() {
    if (const auto& quit = ui::mainWindowHooks().quitWithoutBackup)
        quit();
}

void Tloginform::Label16Click() {
    settings::writeSetting(settings::key::loginHint, QStringLiteral("否"));
    // The stored "否" keeps the hint hidden at every later FormShow.
    setHintVisible(false);
}

} // namespace operators
