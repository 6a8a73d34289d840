#pragma once

#include "masterdata/MerchantFields.h"
#include "output/GridExporter.h"

#include "ui/TaskWindow.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace ui {
class DataGrid;
}

namespace masterdata {

class Tdaoru;
class Txiugaihuiyuan;

// 新增/修改供应商（客户）信息: the new-merchant form on the left, the merchant list with quick search, modify,
// delete, import and export on the right.
class Txinhuiyuan : public ui::TaskWindow {
    Q_OBJECT
public:
    explicit Txinhuiyuan(QWidget* parent = nullptr);
    // The windows behind "修改商家" and "批量导入商家档案".
    void setOtherWindows(Txiugaihuiyuan* modifying, Tdaoru* importing);

    QPushButton* BitBtn1; // 保存
    QPushButton* BitBtn4; // 退出
    MerchantFields fields;
    QComboBox* ComboBox3; // search column, editable
    QLineEdit* Edit7;     // search text
    QPushButton* BitBtn2; // 修改商家
    QPushButton* BitBtn3; // 删除商家
    QPushButton* BitBtn5; // 批量导入商家档案
    QPushButton* BitBtn6; // 导出到EXCEL
    ui::DataGrid* DBGridEh1;
    QMenu* PopupMenu1;

    void FormShow() override;
    void Edit1Exit();
    void BitBtn1Click();
    void Edit7Change();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn5Click();
    void BitBtn6Click();

private:
    bool listIsEmpty() const;

    Txiugaihuiyuan* modifying_ = nullptr;
    Tdaoru* importing_ = nullptr;
    output::GridExporter exporter_;
};

} // namespace masterdata
