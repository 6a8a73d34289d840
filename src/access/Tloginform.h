#pragma once

#include "ui/TaskWindow.h"
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace operators {

// 系统登陆: identifies the operator, holds him as the current operator and opens the menu items of his
// permission flags. The only ways out are a successful login and "退出".
class Tloginform : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Tloginform(QWidget* parent = nullptr);
    ~Tloginform() override;

    QComboBox* cbusername;
    QLineEdit* edtpassword;
    QPushButton* button1; // 登陆
    QPushButton* button2; // 退出
    QLabel* Label3;       // the administrator's password hint
    QLabel* Label16;      // 不再提示

    void FormShow() override;
    void button1Click();
    void button2Click();
    void Label16Click();

    // Leaving the caption-bar close and Escape without effect: the window ends by logging in or "退出".
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHintVisible(bool visible);
    void focusChanged(QWidget* old, QWidget* now);
    void focusUserList();
    // The list entry the user list stands on, or -1 when its text is not one of the entries.
    int selectedEntry() const;

    QStringList storedPasswords_; // beside each list entry, in list order
    QMetaObject::Connection focusWatch_;
};

} // namespace operators
