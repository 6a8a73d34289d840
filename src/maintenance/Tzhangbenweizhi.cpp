/*
 * Builds the 账本位置 window, which chooses between the ledger file and a server database for the next
 * start and copies the books between the two. FormShow loads the saved choice into the fields,
 * with the password left empty. typedServer reads and checks those fields for the test, the save
 * and both copies. Saving and both copies first require the administrator. Saving writes the
 * choice without the password, while the copies use the typed password for their connections.
 */
#include "maintenance/Tzhangbenweizhi.h"

#include "access/CurrentOperator.h"
#include "maintenance/Backup.h"
#include "settings/LedgerChoice.h"
#include "store/LedgerCopy.h"
#include "store/ProgramFolder.h"
#include "ui/ButtonRow.h"
#include "ui/Dialogs.h"
#include "ui/Handler.h"
#include "ui/Named.h"
#include "ui/RequiredFields.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace maintenance {

using ui::named;

namespace {

const QString caption = QStringLiteral("账本位置");
// This one message is shared by the three administrator-only actions: save and both copies.
const QString administratorsOnly = QStringLiteral("只有系统管理员才能更改账本位置或复制账本！");

} // namespace

Tzhangbenweizhi::Tzhangbenweizhi(QWidget* parent)
    : TaskWindow(parent) {
    setObjectName(QStringLiteral("Tzhangbenweizhi"));
    setWindowTitle(caption);

    RadioButton1 = named(new QRadioButton(QStringLiteral("本机的账本文件（只有这一台电脑记账）")), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("账务服务器（几台电脑共用一套账）")), "RadioButton2");
    Label1 = named(new QLabel, "Label1");
    Label1->setWordWrap(true);
    Edit1 = named(new QLineEdit, "Edit1");
    Edit2 = named(new QLineEdit, "Edit2");
    // Numbers outside 1..65535 are refused as typed; an empty field is still allowed by the
    // validator and is caught by typedServer instead.
    Edit2->setValidator(new QIntValidator(1, 65535, Edit2));
    Edit3 = named(new QLineEdit, "Edit3");
    Edit4 = named(new QLineEdit, "Edit4");
    Edit5 = named(new QLineEdit, "Edit5");
    Edit6 = named(new QLineEdit, "Edit6");
    Edit6->setEchoMode(QLineEdit::Password);
    Edit6->setPlaceholderText(QStringLiteral("只用于测试和复制，不会保存"));

    auto* server = new QGroupBox;
    auto* fields = new QFormLayout(server);
    fields->addRow(QStringLiteral("服务器地址"), Edit1);
    fields->addRow(QStringLiteral("端口"), Edit2);
    fields->addRow(QStringLiteral("数据库"), Edit3);
    fields->addRow(QStringLiteral("用户名"), Edit4);
    fields->addRow(QStringLiteral("密码"), Edit6);
    fields->addRow(QStringLiteral("本机名称"), Edit5);

    BitBtn1 = named(new QPushButton(QStringLiteral("测试连接")), "BitBtn1");
    BitBtn2 = named(new QPushButton(QStringLiteral("保存")), "BitBtn2");
    BitBtn3 = named(new QPushButton(QStringLiteral("退出")), "BitBtn3");
    BitBtn4 = named(new QPushButton(QStringLiteral("本机账本复制到服务器")), "BitBtn4");
    BitBtn5 = named(new QPushButton(QStringLiteral("服务器账本复制到本机")), "BitBtn5");
    // Enter saves; nothing else starts on Enter, least of all a copy.
    for (QPushButton* button : {BitBtn1, BitBtn3, BitBtn4, BitBtn5})
        button->setAutoDefault(false);
    BitBtn2->setDefault(true);

    Label1->setIndent(24);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RadioButton1);
    layout->addWidget(Label1);
    layout->addSpacing(8);
    layout->addWidget(RadioButton2);
    layout->addWidget(server);
    layout->addStretch();
    layout->addLayout(ui::centredButtons({BitBtn4, BitBtn5}));
    layout->addLayout(ui::centredButtons({BitBtn1, BitBtn2, BitBtn3}));
    setFixedSize(520, 400);

    // Both radio buttons are children of this window and so exclusive of each other; RadioButton2
    // toggles whichever of the two is picked, so this one connection covers both choices.
    connect(RadioButton2, &QRadioButton::toggled, this, [this] { showKind(); });
    ui::onClick(BitBtn1, this, &Tzhangbenweizhi::BitBtn1Click);
    ui::onClick(BitBtn2, this, &Tzhangbenweizhi::BitBtn2Click);
    ui::onClick(BitBtn4, this, &Tzhangbenweizhi::BitBtn4Click);
    ui::onClick(BitBtn5, this, &Tzhangbenweizhi::BitBtn5Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
}

void Tzhangbenweizhi::FormShow() {
    const settings::LedgerChoice choice = settings::readLedgerChoice();
    (choice.onServer ? RadioButton2 : RadioButton1)->setChecked(true);
    // The file path is shown even while the server is chosen, because the copy to the server reads
    // from this file.
    Label1->setText(QStringLiteral("账本文件：%1").arg(QDir::toNativeSeparators(store::ledgerPath())));
    Edit1->setText(choice.server.host);
    Edit2->setText(QString::number(choice.server.port));
    Edit3->setText(choice.server.database);
    Edit4->setText(choice.server.user);
    Edit5->setText(choice.server.seatName);
    // Because the password is never saved, each showing starts it empty and a test or copy needs
    // it typed again.
    Edit6->clear();
    // Called directly because setChecked emits toggled only when the state actually changes.
    showKind();
    (choice.onServer ? Edit1 : static_cast<QWidget*>(RadioButton1))->setFocus();
}

// All six server fields, password included, are editable only while the server is chosen, but the
// copy buttons stay enabled and read the fields anyway.
void Tzhangbenweizhi::showKind() {
    for (QWidget* field : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6})
        field->setEnabled(RadioButton2->isChecked());
}

std::optional<store::ServerLocation> Tzhangbenweizhi::typedServer() const {
    // The name is trimmed in the field itself, so a name of only spaces becomes empty and falls
    // back to the default name below; the method is const, yet it still changes the widget through
    // its pointer.
    Edit5->setText(Edit5->text().trimmed());
    // Only these four fields are required; the password and this computer's name may stay empty.
    if (!ui::requiredFilled({{Edit1, QStringLiteral("请填写服务器地址！")},
                             {Edit2, QStringLiteral("请填写端口！")},
                             {Edit3, QStringLiteral("请填写数据库！")},
                             {Edit4, QStringLiteral("请填写用户名！")}}))
        return std::nullopt;
    store::ServerLocation location;
    location.host = Edit1->text();
    location.port = Edit2->text().toInt();
    location.database = Edit3->text();
    location.user = Edit4->text();
    location.password = Edit6->text();
    location.seatName = Edit5->text().isEmpty() ? settings::defaultSeatName() : Edit5->text();
    return location;
}

void Tzhangbenweizhi::BitBtn1Click() {
    const std::optional<store::ServerLocation> typed = typedServer();
    if (!typed)
        return;
    const store::ServerLocation& location = *typed;
    int version = 0;
    // Every outcome only reports, and nothing is saved, which is why testing has no administrator
    // check; version appears only in the Ledger and Newer messages.
    switch (store::Connection::inspectServer(location, &version)) {
    case store::ServerContent::Empty:
        ui::tell(QStringLiteral("连接成功：%1 上的数据库是空的。\n保存后，下次启动本程序时会在其中建立新的账本。")
                     .arg(location.describe()),
                 caption, ui::Icon::Information);
        break;
    case store::ServerContent::Ledger:
        ui::tell(QStringLiteral("连接成功：%1 上是本程序的账本（数据版本 %2）。").arg(location.describe()).arg(version),
                 caption, ui::Icon::Information);
        break;
    case store::ServerContent::NotALedger:
        ui::tell(QStringLiteral("连接成功，但 %1 上的数据库里已经有别的数据，它不是本程序的账本。\n"
                                "请选择另一个（空的）数据库。")
                     .arg(location.describe()),
                 caption, ui::Icon::Error);
        break;
    case store::ServerContent::Newer:
        ui::tell(QStringLiteral("连接成功，但 %1 上的账本由更新版本的本程序建立（数据版本 %2），本程序不能使用它。")
                     .arg(location.describe())
                     .arg(version),
                 caption, ui::Icon::Error);
        break;
    }
}

void Tzhangbenweizhi::BitBtn2Click() {
    if (!operators::administratorOnly(administratorsOnly))
        return;
    // The choice starts fresh, and only the parts set below are written.
    settings::LedgerChoice choice;
    choice.onServer = RadioButton2->isChecked();
    if (choice.onServer) {
        const std::optional<store::ServerLocation> typed = typedServer();
        if (!typed)
            return;
        choice.server = *typed;
        // The password is cleared before writing, so the typed one is never stored.
        choice.server.password.clear();
    } else {
        // Choosing the file keeps the server settings saved earlier rather than the typed ones, so
        // unsaved edits to the server fields are dropped, while the earlier settings survive the
        // switch.
        choice.server = settings::readLedgerChoice().server;
    }
    // writeLedgerChoice reports a failure as a non-empty message; on failure the window stays open
    // so the user can try again.
    if (const QString failure = settings::writeLedgerChoice(choice); !failure.isEmpty()) {
        ui::tell(QStringLiteral("账本位置没有保存！\n%1").arg(failure), caption, ui::Icon::Error);
        return;
    }
    ui::tell(QStringLiteral("账本位置已保存，下次启动本程序时生效。"), caption, ui::Icon::Information);
    // The window closes only after a successful save.
    accept();
}

void Tzhangbenweizhi::BitBtn4Click() {
    if (!operators::administratorOnly(administratorsOnly))
        return;
    const std::optional<store::ServerLocation> typed = typedServer();
    if (!typed)
        return;
    const store::ServerLocation& server = *typed;
    const QString file = QDir::toNativeSeparators(store::ledgerPath());
    if (!ui::ask(QStringLiteral("把本机的账本（%1）复制到账务服务器 %2？\n服务器上的数据库必须是空的。")
                     .arg(file, server.describe()),
                 caption))
        return;
    store::Connection& current = store::DM1.ADOConnection1;
    // If the running program has this same file open, the copy reads through that connection
    // instead of opening the file a second time. If a server ledger or a different file is in use,
    // a separate connection opens the file.
    if (!current.isServer() && QFileInfo(current.path()) == QFileInfo(store::ledgerPath())) {
        store::copyLedgerToEmptyServer(current, server);
    } else {
        store::Connection local;
        local.open(store::ledgerPath());
        store::copyLedgerToEmptyServer(local, server);
    }
    ui::tell(QStringLiteral("复制完成：本机账本的全部数据已复制到 %1，各表的行数和每个账户的余额都已核对无误。\n"
                            "要改用服务器上的账本，请选择“账务服务器”并保存。")
                 .arg(server.describe()),
             caption, ui::Icon::Information);
}

void Tzhangbenweizhi::BitBtn5Click() {
    if (!operators::administratorOnly(administratorsOnly))
        return;
    const std::optional<store::ServerLocation> typed = typedServer();
    if (!typed)
        return;
    const store::ServerLocation& server = *typed;
    // The folder is created first so the offered name points into an existing folder.
    QDir().mkpath(backupFolder());
    // The first name offered is backup/服务器账本-<today>.mdb; the remaining arguments go to
    // ui::saveFileName as they stand.
    const auto chosen = ui::saveFileName(
        {QStringLiteral("保存服务器账本的副本"),
         backupFolder() + QStringLiteral("/服务器账本-%1.mdb").arg(ui::today().toString(QStringLiteral("yyyy-MM-dd"))),
         QStringLiteral("账本文件|*.mdb"), 1, false});
    if (!chosen)
        return;
    // A copy never replaces a ledger file: the one beside the program may be the books of this computer.
    if (QFileInfo::exists(chosen->fileName)) {
        ui::tell(QStringLiteral("文件 %1 已经存在。为免覆盖其中的账本，请另选一个文件名。")
                     .arg(QDir::toNativeSeparators(chosen->fileName)),
                 caption, ui::Icon::Error);
        return;
    }
    try {
        store::Connection copy;
        // The destination is opened only after the existence check above, so every file this code
        // writes is one it created itself.
        copy.open(chosen->fileName);
        store::Connection& current = store::DM1.ADOConnection1;
        // Servers are compared by their description: when the open connection describes the same
        // place it is reused, and otherwise a fresh connection is opened with the typed password.
        if (current.isServer() && current.server().describe() == server.describe()) {
            store::copyLedger(current, copy);
        } else {
            store::Connection source;
            source.openServer(server);
            store::copyLedger(source, copy);
        }
    } catch (...) {
        // The connections are scoped inside try, so they are destroyed before this runs. The
        // half-made file is then removed and the error rethrown, so no partial copy is left behind
        // to pass for a good one.
        QFile::remove(chosen->fileName);
        throw;
    }
    ui::tell(QStringLiteral("复制完成：服务器账本已复制到 %1，各表的行数和每个账户的余额都已核对无误。\n"
                            "这个文件可以像备份一样用“数据恢复”恢复，或复制为本机的账本文件。")
                 .arg(QDir::toNativeSeparators(chosen->fileName)),
             caption, ui::Icon::Information);
}

} // namespace maintenance
