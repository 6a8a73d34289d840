#pragma once

#include "ui/TaskWindow.h"

#include <QDate>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace maintenance {

// 关账日期设置: the administrator closes the books up to a day. Nothing dated on or before it can then be added,
// changed or deleted; moving the day back, or opening every period, takes his password again.
class Tguanzhang : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Tguanzhang(QWidget* parent = nullptr);

    QLabel* Label1;             // the lock date now
    QCheckBox* CheckBox1;       // 关账: unticked opens every period
    QDateEdit* DateTimePicker1; // the last day of the closed period
    QLabel* Label2;             // says when the password will be asked
    QPushButton* BitBtn1;       // 保存
    QPushButton* BitBtn2;       // 退出

    void FormShow() override;
    // Saves the chosen date; one that reopens closed days first asks for the administrator's password.
    void BitBtn1Click();

private:
    void showCurrent();
    std::optional<QDate> wanted() const;

    std::optional<QDate> current_;
};

} // namespace maintenance
