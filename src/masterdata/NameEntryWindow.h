#pragma once

#include "masterdata/NameLists.h"

#include "ui/TaskWindow.h"

class QLineEdit;
class QPushButton;

namespace masterdata {

// The add dialog of a name list: one name per save, and it stays open for the next one.
class NameEntryWindow : public ui::TaskWindow {
    Q_OBJECT
public:
    NameEntryWindow(const NameListKind& kind, const QString& className, QWidget* parent);

    QLineEdit* Edit1;
    QPushButton* BitBtn4; // 保存
    QPushButton* BitBtn5; // 退出

    void FormShow() override;
    void Edit1Exit();
    void BitBtn4Click();

private:
    // False, after the duplicate message, when the name is taken.
    bool nameIsFree(const QString& name);
    void startOver();

    const NameListKind& kind_;
};

} // namespace masterdata
