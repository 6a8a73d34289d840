#pragma once

#include "masterdata/MerchantFields.h"

#include "ui/TaskWindow.h"

class QPushButton;

namespace masterdata {

// 修改供应商（客户）信息: changes one merchant, found by the name it had when the list opened this dialog.
class Txiugaihuiyuan : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Txiugaihuiyuan(QWidget* parent = nullptr);

    QPushButton* BitBtn1; // 保存
    QPushButton* BitBtn2; // 退出
    MerchantFields fields;

    // The merchant's name when the dialog was opened: left out of the duplicate test, and the row to change.
    void setOldName(const QString& name) { oldName_ = name; }
    const QString& oldName() const { return oldName_; }

    void FormShow() override;
    void Edit1Exit();
    void BitBtn1Click();

private:
    // False, after the message, when another merchant has this name.
    bool nameIsFree();

    QString oldName_;
};

} // namespace masterdata
