/*
 * Builds the exit-backup prompt: a fixed-size dialog whose three buttons each store a word in
 * answer and accept. Each showing resets answer to 不备份, so closing it any other way reads as
 * declining.
 */
#include "maintenance/Tbeifentishi.h"

#include "maintenance/Backup.h"
#include "ui/ButtonRow.h"
#include "ui/Handler.h"
#include "ui/Named.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace maintenance {

using ui::named;

Tbeifentishi::Tbeifentishi(QWidget* parent)
    : TaskWindow(parent) {
    setObjectName(QStringLiteral("Tbeifentishi"));
    setWindowTitle(QStringLiteral("退出备份提示"));

    // The backups are with the books, which an installed program keeps apart from itself: name the folder.
    Label1 = named(new QLabel(QStringLiteral("   \n    退出系统前软件已经自动进行数据备份！备份文件名称为当前日期，\n"
                                             "备份文件存放在“%1”文件夹中。\n您还需要再"
                                             "次手动备份，以便保留备份文件副本吗？")
                                  .arg(QDir::toNativeSeparators(backupFolder()))),
                   "Label1");
    BitBtn1 = named(new QPushButton(QStringLiteral("再次备份")), "BitBtn1");
    BitBtn2 = named(new QPushButton(QStringLiteral("不手动备份")), "BitBtn2");
    BitBtn3 = named(new QPushButton(QStringLiteral("下次不提醒备份")), "BitBtn3");
    // One minimum width keeps the three buttons even, whatever each label's length.
    for (QPushButton* button : {BitBtn1, BitBtn2, BitBtn3})
        button->setMinimumWidth(110);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 16);
    layout->setSpacing(14);
    layout->addWidget(Label1);
    layout->addLayout(ui::centredButtons({BitBtn1, BitBtn2, BitBtn3}));
    // The size is fixed to what the layout needs, which depends on how long the folder path in the
    // message is.
    setFixedSize(sizeHint());

    ui::onClick(BitBtn1, this, &Tbeifentishi::BitBtn1Click);
    ui::onClick(BitBtn2, this, &Tbeifentishi::BitBtn2Click);
    ui::onClick(BitBtn3, this, &Tbeifentishi::BitBtn3Click);
}

void Tbeifentishi::FormShow() {
    // This runs on each showing, so a window reused after an earlier answer cannot report that old
    // answer when closed by its title bar.
    answer = QStringLiteral("不备份");
    // Keyboard focus starts on the button that declines.
    BitBtn2->setFocus();
}

void Tbeifentishi::BitBtn1Click() {
    answerAndClose(QStringLiteral("备份"));
}

void Tbeifentishi::BitBtn2Click() {
    answerAndClose(QStringLiteral("不备份"));
}

void Tbeifentishi::BitBtn3Click() {
    answerAndClose(QStringLiteral("不提醒"));
}

void Tbeifentishi::answerAndClose(const QString& text) {
    answer = text;
    accept();
}

} // namespace maintenance
