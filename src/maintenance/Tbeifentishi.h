#pragma once

#include "ui/TaskWindow.h"

class QLabel;
class QPushButton;

namespace maintenance {

// 退出备份提示: after the exit backup, offers a second, manual backup. The answer stays readable after the
// window has closed.
class Tbeifentishi : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Tbeifentishi(QWidget* parent = nullptr);

    // "备份", "不备份" or "不提醒"; closing the window another way means "不备份".
    QString answer;

    QLabel* Label1;
    QPushButton* BitBtn1; // 再次备份
    QPushButton* BitBtn2; // 不手动备份
    QPushButton* BitBtn3; // 下次不提醒备份

    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

private:
    void answerAndClose(const QString& text);
};

} // namespace maintenance
