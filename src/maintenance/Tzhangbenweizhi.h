#pragma once

#include <optional>

#include "store/TDM1.h"
#include "ui/TaskWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace maintenance {

// 账本位置: which ledger the program opens at its next start, the file beside it or a server database, with a
// connection test before anything is saved; and the administrator's copies of the books between the two.
class Tzhangbenweizhi : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Tzhangbenweizhi(QWidget* parent = nullptr);

    QRadioButton* RadioButton1; // the file beside the program
    QRadioButton* RadioButton2; // a server
    QLabel* Label1;             // where the file is
    QLineEdit* Edit1;           // host or socket folder
    QLineEdit* Edit2;           // port
    QLineEdit* Edit3;           // database
    QLineEdit* Edit4;           // user
    QLineEdit* Edit5;           // this computer's name
    QLineEdit* Edit6;           // password, never saved
    QPushButton* BitBtn1;       // 测试连接
    QPushButton* BitBtn2;       // 保存
    QPushButton* BitBtn3;       // 退出
    QPushButton* BitBtn4;       // 本机账本复制到服务器
    QPushButton* BitBtn5;       // 服务器账本复制到本机

    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn4Click();
    void BitBtn5Click();

private:
    // The server as typed; a field that is missing or wrong throws DbError naming it.
    // The server as typed, once every field that reaches it is filled; asks for the first empty one otherwise.
    std::optional<store::ServerLocation> typedServer() const;
    void showKind();
};

} // namespace maintenance
