#pragma once

#include "ui/TaskWindow.h"

class QLineEdit;
class QPushButton;

namespace operators {

// 修改操作人员登陆密码: the current operator changes his own password.
class Txiugaimima : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Txiugaimima(QWidget* parent = nullptr);

    QLineEdit* Edit1;     // 用户名, not editable
    QLineEdit* Edit2;     // 旧密码
    QLineEdit* Edit3;     // 新密码
    QLineEdit* Edit4;     // 确认新密码
    QPushButton* BitBtn1; // 确认
    QPushButton* BitBtn2; // 退出

    void FormShow() override;
    void BitBtn1Click();
};

} // namespace operators
