#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace operators {

// 暂时离开: locks the program while the operator is away. Once locked it cannot be closed or escaped until
// the password typed at login is entered again.
class Tguaqi : public QDialog {
    Q_OBJECT
public:
    explicit Tguaqi(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* BitBtn1; // 离开
    QPushButton* BitBtn2; // 取消
    QPushButton* BitBtn3; // 继续使用

    void FormShow();
    void BitBtn1Click();
    void BitBtn3Click();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setLocked(bool locked);

    bool locked_ = false;
};

} // namespace operators
