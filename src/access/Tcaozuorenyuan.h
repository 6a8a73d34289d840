#pragma once

#include "access/PermissionBoxes.h"

#include "ui/TaskWindow.h"

class QPushButton;
class QTableWidget;

namespace operators {

class Txinzengcaozuo;
class Txiugaicaozuo;

// 操作人员管理: the operators with their flags; adding, changing and deleting them. The administrator can be
// neither changed nor deleted here.
class Tcaozuorenyuan : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Tcaozuorenyuan(QWidget* parent = nullptr);
    // The windows behind "新增" and "修改"; after a save they refresh this list through "刷新".
    void setEditWindows(Txinzengcaozuo* adding, Txiugaicaozuo* changing);

    QTableWidget* StringGrid1;
    FlagBoxes CheckBox{};
    QPushButton* BitBtn1; // 新增
    QPushButton* BitBtn2; // 修改
    QPushButton* BitBtn3; // 删除
    QPushButton* BitBtn4; // 刷新
    QPushButton* BitBtn5; // 退出

    void FormShow() override;
    void StringGrid1DblClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();

private:
    // Fills the grid and stands on the first operator; done on showing and whenever a window or message that
    // covered the list has closed.
    void loadList();
    QString selectedName() const;

    Txinzengcaozuo* adding_ = nullptr;
    Txiugaicaozuo* changing_ = nullptr;
};

} // namespace operators
