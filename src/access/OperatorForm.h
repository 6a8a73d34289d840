#pragma once

#include "access/PermissionBoxes.h"

#include "ui/TaskWindow.h"

class QLineEdit;
class QPushButton;

namespace operators {

// What the new-operator and modify-operator windows share: name, password twice, the thirteen flags with
// the select-all button, "保存" and "退出". Enter walks name → password → repeat → "保存".
class OperatorForm : public ui::TaskWindow {
    Q_OBJECT
public:
    OperatorForm(const QString& objectName, const QString& caption, QWidget* parent);

    QLineEdit* Edit1; // 操作人员
    QLineEdit* Edit3; // 密码
    QLineEdit* Edit4; // 重复密码
    FlagBoxes CheckBox{};
    QPushButton* Button1; // 全选 / 全清
    QPushButton* BitBtn1; // 保存
    QPushButton* BitBtn2; // 退出

    virtual void BitBtn1Click() = 0;
    void Button1Click();

signals:
    // A save went through; the operator list reloads.
    void saved();

protected:
    // Trims the three fields, writing the trimmed texts back.
    void trimFields();
    // The checks both windows make before saving; false after showing the message.
    bool nameIsGiven();
    bool passwordsAgree();
    bool nameIsFree(const QString& name);
};

} // namespace operators
