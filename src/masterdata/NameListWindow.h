#pragma once

#include "masterdata/NameLists.h"

#include "ui/TaskWindow.h"

class QPushButton;

namespace ui {
class DataGrid;
}

namespace masterdata {

class NameEntryWindow;

// A list of names (branches or bank accounts) with "新增", "删除" and "退出".
class NameListWindow : public ui::TaskWindow {
    Q_OBJECT
public:
    NameListWindow(const NameListKind& kind, const QString& className, QWidget* parent);
    // The add dialog behind "新增".
    void setEntryWindow(NameEntryWindow* entry) { entry_ = entry; }
    const NameListKind& kind() const { return kind_; }

    QPushButton* BitBtn4; // 新增
    QPushButton* BitBtn3; // 删除
    QPushButton* BitBtn5; // 退出
    ui::DataGrid* DBGridEh1;

    void FormShow() override;
    void BitBtn4Click();
    void BitBtn3Click();

private:
    store::QueryModel& query() const;

    const NameListKind& kind_;
    NameEntryWindow* entry_ = nullptr;
};

// The main menu's command for a list window: anyone but the administrator gets the refusal; the
// administrator confirms once and then the window opens.
void openFromMainMenu(NameListWindow& window);

} // namespace masterdata
