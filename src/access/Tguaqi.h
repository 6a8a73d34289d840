#pragma once

#include "ui/TaskWindow.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace operators {

// 暂时离开: locks the program while the operator is away. Once locked it cannot be closed or escaped until
// the password typed at login is entered again.
class Tguaqi : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Tguaqi(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* BitBtn1; // 离开
    QPushButton* BitBtn2; // 取消
    QPushButton* BitBtn3; // 继续使用

    void FormShow() override;
    void BitBtn1Click();
    void BitBtn3Click();

    void reject() override;

private:
    void setLocked(bool locked);

    bool locked_ = false;
};

} // namespace operators
