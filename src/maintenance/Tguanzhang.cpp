/*
 * Builds the 关账日期设置 window. It shows the stored lock date, lets the user set or remove it with a
 * checkbox and a date, and saves the change through moveLockDate. showCurrent keeps current_ and
 * the red label in step with the ledger. BitBtn1Click uses current_ to decide whether to ask for
 * the password, and moveLockDate then repeats that decision against the stored date.
 */
#include "maintenance/Tguanzhang.h"

#include "maintenance/PeriodClosing.h"
#include "store/PeriodLock.h"
#include "store/TDM1.h"
#include "ui/ButtonRow.h"
#include "ui/DatePickers.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/Handler.h"
#include "ui/Named.h"
#include "ui/RedText.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace maintenance {

using ui::named;

Tguanzhang::Tguanzhang(QWidget* parent)
    : TaskWindow(parent)
    , Label1(named(new QLabel, "Label1"))
    , CheckBox1(named(new QCheckBox(QStringLiteral("关账：此日期及以前的账目不能再增加、修改或删除")), "CheckBox1"))
    , DateTimePicker1(ui::datePicker("DateTimePicker1"))
    , Label2(named(new QLabel(QStringLiteral("把关账日期往后移是普通操作；提前或取消关账会重新打开已关账的日期，需要"
                                             "再次输入系统管理员密码。")),
                   "Label2"))
    , BitBtn1(named(new QPushButton(QStringLiteral("保存")), "BitBtn1"))
    , BitBtn2(named(new QPushButton(QStringLiteral("退出")), "BitBtn2")) {
    setObjectName(QStringLiteral("Tguanzhang"));
    setWindowTitle(QStringLiteral("关账日期设置"));
    ui::redBold(*Label1);
    Label2->setWordWrap(true);

    auto* fields = new QFormLayout;
    fields->addRow(CheckBox1);
    fields->addRow(QStringLiteral("关账日期"), DateTimePicker1);
    fields->addRow(Label2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(ui::centredButtons({BitBtn1, BitBtn2}));
    resize(460, 260);

    BitBtn1->setDefault(true);
    ui::onClick(BitBtn1, this, &Tguanzhang::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The date can be edited only while the lock is ticked, because wanted ignores the date when
    // the box is unticked.
    connect(CheckBox1, &QCheckBox::toggled, DateTimePicker1, &QWidget::setEnabled);
    // Enter in the date field saves, just as the 保存 button does.
    ui::onEnter(DateTimePicker1, [this] { BitBtn1Click(); });
}

void Tguanzhang::FormShow() {
    showCurrent();
    // The box is ticked exactly when a lock is stored, so saving without changing anything keeps
    // the current state.
    CheckBox1->setChecked(current_.has_value());
    // A first lock is usually the end of last month.
    const QDate lastMonthEnd = ui::today().addDays(-ui::today().day());
    DateTimePicker1->setDate(current_.value_or(lastMonthEnd));
    // setChecked emits toggled only when the state changes, so the enabled state is set here
    // directly.
    DateTimePicker1->setEnabled(CheckBox1->isChecked());
    DateTimePicker1->setFocus();
}

void Tguanzhang::showCurrent() {
    current_ = store::lockDate(store::DM1.ADOConnection1);
    Label1->setText(current_ ? QStringLiteral("当前关账日期：%1").arg(current_->toString(QStringLiteral("yyyy-MM-dd")))
                             : QStringLiteral("当前未关账"));
}

std::optional<QDate> Tguanzhang::wanted() const {
    return CheckBox1->isChecked() ? std::optional<QDate>(DateTimePicker1->date()) : std::nullopt;
}

void Tguanzhang::BitBtn1Click() {
    const std::optional<QDate> day = wanted();
    QString password;
    // The password is asked for only when the move reopens closed days, and cancelling the
    // password box leaves everything as it was. If the stored date has changed since showCurrent,
    // moveLockDate decides again and checks whatever password was passed, possibly an empty one.
    if (reopensClosedDays(current_, day)) {
        const auto typed = ui::askPassword(
            QStringLiteral("把关账日期提前或取消关账会重新打开已关账的日期。\n请再次输入系统管理员密码："),
            QStringLiteral("关账日期设置"));
        if (!typed)
            return;
        password = *typed;
    }
    try {
        moveLockDate(day, password);
    } catch (const store::UserError& error) {
        ui::tell(error.message(), QStringLiteral("提示"), ui::Icon::Error);
        return;
    }
    // Re-reading updates current_, so the next save judges reopening against the date just stored.
    showCurrent();
    ui::tell(day ? QStringLiteral("关账日期已设置为 %1！").arg(day->toString(QStringLiteral("yyyy-MM-dd")))
                 : QStringLiteral("已取消关账，所有日期的账目都可以修改！"),
             QStringLiteral("提示"), ui::Icon::Information);
}

} // namespace maintenance
