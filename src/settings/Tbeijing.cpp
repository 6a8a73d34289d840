/*
 * A dialog that edits the display keys of the settings file and applies them to the main window.
 * FormShow fills the fields from the file each time the window opens, giving defaults for keys
 * that are missing. The "..." buttons fill the fields from the file and colour choosers. 确定 checks
 * that both colours are filled, writes all eight keys in one call, and applies them to look_
 * whether or not the write succeeded. The window closes only when the write succeeds.
 */
#include "settings/Tbeijing.h"

#include "settings/MainWindowLook.h"
#include "settings/SettingsFile.h"
#include "ui/ButtonRow.h"
#include "ui/Dialogs.h"
#include "ui/Handler.h"
#include "ui/Named.h"
#include "ui/RequiredFields.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace settings {

using ui::named;

Tbeijing::Tbeijing(MainWindowLook* look, QWidget* parent)
    : TaskWindow(parent)
    , look_(look) {
    setObjectName(QStringLiteral("Tbeijing"));
    setWindowTitle(QStringLiteral("更改公司名称、背景图片、滚动字幕"));

    Edit5 = named(new QLineEdit, "Edit5");
    Edit1 = named(new QLineEdit, "Edit1");
    Edit2 = named(new QLineEdit, "Edit2");
    Edit3 = named(new QLineEdit, "Edit3");
    Edit4 = named(new QLineEdit, "Edit4");
    Button1 = named(new QPushButton(QStringLiteral("...")), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("...")), "Button2");
    Button3 = named(new QPushButton(QStringLiteral("...")), "Button3");
    // Enter must press "确定", never open a file or colour dialog: the choosers are no default buttons.
    for (QPushButton* button : {Button1, Button2, Button3}) {
        button->setFixedWidth(32);
        button->setAutoDefault(false);
    }

    RadioGroup1 = named(new QGroupBox(QStringLiteral("是否显示图片中部文字")), "RadioGroup1");
    RadioShow = named(new QRadioButton(QStringLiteral("显示")), "RadioShow");
    RadioHide = named(new QRadioButton(QStringLiteral("不显示")), "RadioHide");
    // The group box owns the radio layout; as siblings under one parent, the two radio buttons
    // exclude each other.
    auto* radios = new QHBoxLayout(RadioGroup1);
    radios->addWidget(RadioShow);
    radios->addWidget(RadioHide);

    auto* prompts = new QGroupBox(QStringLiteral("登陆和退出时的提示设置（把要显示的提示勾选）"));
    CheckBox1 = named(new QCheckBox(QStringLiteral("显示登陆界面“登陆后修改密码”的提示")), "CheckBox1");
    CheckBox2 = named(new QCheckBox(QStringLiteral("显示退出时”再次手动备份“的提示")), "CheckBox2");
    auto* promptLayout = new QVBoxLayout(prompts);
    promptLayout->addWidget(CheckBox1);
    promptLayout->addWidget(CheckBox2);

    auto* fields = new QGridLayout;
    int row = 0;
    auto addRow = [&](const QString& label, QLineEdit* edit, QPushButton* button) {
        fields->addWidget(new QLabel(label), row, 0, Qt::AlignRight | Qt::AlignVCenter);
        fields->addWidget(edit, row, 1);
        if (button)
            fields->addWidget(button, row, 2);
        ++row;
    };
    addRow(QStringLiteral("公司名称"), Edit5, nullptr);
    addRow(QStringLiteral("背景图片"), Edit1, Button1);
    addRow(QStringLiteral("软件工具\n栏文字颜色"), Edit2, Button2);
    // The radio group spans all three columns, between the tool-bar colour row and the banner
    // colour row.
    fields->addWidget(RadioGroup1, row++, 0, 1, 3);
    addRow(QStringLiteral("图片中部\n文字颜色"), Edit3, Button3);
    addRow(QStringLiteral("滚动字幕"), Edit4, nullptr);
    fields->addWidget(prompts, row++, 0, 1, 3);

    BitBtn1 = named(new QPushButton(QStringLiteral("确定")), "BitBtn1");
    BitBtn2 = named(new QPushButton(QStringLiteral("退出")), "BitBtn2");
    BitBtn1->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ui::centredButtons({BitBtn1, BitBtn2}));
    setFixedSize(460, 400);

    ui::onClick(Button1, this, &Tbeijing::Button1Click);
    ui::onClick(Button2, this, &Tbeijing::Button2Click);
    ui::onClick(Button3, this, &Tbeijing::Button3Click);
    ui::onClick(BitBtn1, this, &Tbeijing::BitBtn1Click);
    // 退出 closes the window without writing anything.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tbeijing::FormShow() {
    Edit4->setText(readSetting(key::marquee, {}));
    Edit5->setText(readSetting(key::storeName, {}));
    Edit1->setText(readSetting(key::background, {}));
    Edit2->setText(readSetting(key::toolbarColor, QStringLiteral("7996684")));
    Edit3->setText(readSetting(key::bannerColor, QStringLiteral("32768")));
    // Hide is checked first, and show replaces it only when the value is exactly "是". A missing
    // key counts as "是", while any other text leaves hide checked.
    RadioHide->setChecked(true);
    if (isYes(readSetting(key::showBanner, QStringLiteral("是"))))
        RadioShow->setChecked(true);
    // Missing prompt keys show as ticked.
    CheckBox1->setChecked(isYes(readSetting(key::loginHint, QStringLiteral("是"))));
    CheckBox2->setChecked(isYes(readSetting(key::backupPrompt, QStringLiteral("是"))));
    Edit5->setFocus();
}

void Tbeijing::Button1Click() {
    if (const auto chosen =
            ui::openFileName({QStringLiteral("背景图片"), Edit1->text(), QStringLiteral("所有文件|*.*")}))
        Edit1->setText(chosen->fileName);
}

void Tbeijing::chooseColorInto(QLineEdit* field) {
    // Both colour buttons share lastColor_, so the dialog opens on whichever colour was chosen
    // last in this window, or white at first. Cancelling leaves the field unchanged.
    if (const auto color = ui::chooseColor(lastColor_.isValid() ? lastColor_ : Qt::white)) {
        lastColor_ = *color;
        field->setText(numberFromColor(*color));
    }
}

void Tbeijing::Button2Click() {
    chooseColorInto(Edit2);
}

void Tbeijing::Button3Click() {
    chooseColorInto(Edit3);
}

void Tbeijing::BitBtn1Click() {
    // Either colour missing is asked for the same way, from the tool-bar colour on.
    if (!ui::requiredFilled({{.field = Edit2, .message = QStringLiteral("请您选择颜色!")},
                             {.field = Edit3, .message = QStringLiteral("请您选择颜色!"), .focus = Edit2}}))
        return;
    // All eight keys are written in one call; the failure text is kept until the main window has
    // been updated.
    const QString failure = writeSettings({{key::marquee, Edit4->text()},
                                           {key::storeName, Edit5->text()},
                                           {key::background, Edit1->text()},
                                           {key::toolbarColor, Edit2->text()},
                                           {key::bannerColor, Edit3->text()},
                                           {key::showBanner, yesNo(RadioShow->isChecked())},
                                           {key::loginHint, yesNo(CheckBox1->isChecked())},
                                           {key::backupPrompt, yesNo(CheckBox2->isChecked())}});

    // With no look_ only the settings file changes.
    if (look_) {
        // An empty picture field falls back to image/001.jpg beside the program.
        look_->showPicture(backgroundPicturePath(Edit1->text().trimmed()));
        look_->setStoreName(Edit5->text().trimmed());
        look_->setMarqueeText(Edit4->text().trimmed());
        // Text that is not a valid colour number leaves the current colour. Banner visibility is
        // set only when the banner colour is valid, so "abc" in Edit3 leaves both unchanged.
        if (const auto color = colorFromNumber(Edit2->text()))
            look_->setToolbarTextColor(*color);
        if (const auto color = colorFromNumber(Edit3->text())) {
            look_->setBannerColor(*color);
            look_->setBannerVisible(!RadioHide->isChecked());
        }
    }
    if (!failure.isEmpty()) {
        // The window stays open with what was typed, so it can be saved once the cause is removed.
        ui::tell(
            QStringLiteral("设置没有保存！\n%1\n\n更改只在本次运行中有效，下次启动时仍是原来的设置。").arg(failure),
            QStringLiteral("错误"), ui::Icon::Error);
        return;
    }
    // Reached only after a successful write.
    accept();
}

} // namespace settings
