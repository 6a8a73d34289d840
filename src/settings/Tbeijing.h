#pragma once

#include "ui/TaskWindow.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace settings {

class MainWindowLook;

// 更改公司名称、背景图片、滚动字幕: every key of the settings file, applied to the main window at once.
class Tbeijing : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Tbeijing(MainWindowLook* look, QWidget* parent = nullptr);

    QLineEdit* Edit1; // background picture
    QLineEdit* Edit2; // tool-bar text colour
    QLineEdit* Edit3; // banner colour
    QLineEdit* Edit4; // marquee
    QLineEdit* Edit5; // store name
    QGroupBox* RadioGroup1;
    QRadioButton* RadioShow;
    QRadioButton* RadioHide;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QPushButton* Button1; // "..." picture
    QPushButton* Button2; // "..." tool-bar colour
    QPushButton* Button3; // "..." banner colour
    QPushButton* BitBtn1; // 确定
    QPushButton* BitBtn2; // 退出

    void FormShow() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void BitBtn1Click();

private:
    void chooseColorInto(QLineEdit* field);

    MainWindowLook* look_;
    QColor lastColor_; // the colour dialog remembers its last colour for the run
};

} // namespace settings
