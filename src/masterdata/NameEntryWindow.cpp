/*
 * One dialog class serves every name list; the NameListKind supplies its captions, SQL and
 * messages. The name is checked against duplicateStatement when the field is left, and again on
 * save. Save requires a non-empty field, inserts through addName, reports success, clears the
 * field for the next name and requeries the kind's list query.
 */
#include "masterdata/NameEntryWindow.h"

#include "masterdata/Merchants.h"
#include "ui/ButtonRow.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/Handler.h"
#include "ui/Named.h"
#include "ui/RequiredFields.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace masterdata {

using store::DM1;
using store::Statement;
using ui::named;

NameEntryWindow::NameEntryWindow(const NameListKind& kind, const QString& className, QWidget* parent)
    : TaskWindow(parent)
    , Edit1(named(new QLineEdit, "Edit1"))
    , BitBtn4(named(new QPushButton(QStringLiteral("保存")), "BitBtn4"))
    , BitBtn5(named(new QPushButton(QStringLiteral("退出")), "BitBtn5"))
    , kind_(kind) {
    setObjectName(className);
    setWindowTitle(QString::fromUtf8(kind.entryCaption));

    auto* group = new QGroupBox(QString::fromUtf8(kind.entryGroup));
    auto* fields = new QFormLayout(group);
    fields->addRow(QString::fromUtf8(kind.entryLabel), Edit1);
    Edit1->setMinimumWidth(200);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(ui::centredButtons({BitBtn4, BitBtn5}));
    // The dialog takes the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ui::onEnter(Edit1, [this] { BitBtn4Click(); });
    ui::onExit(Edit1, [this] { Edit1Exit(); });
    ui::onClick(BitBtn4, this, &NameEntryWindow::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &QDialog::reject);
}

void NameEntryWindow::startOver() {
    Edit1->clear();
    Edit1->setFocus();
}

void NameEntryWindow::FormShow() {
    startOver();
}

bool NameEntryWindow::nameIsFree(const QString& name) {
    // ADOall is DM1's shared query: it is closed before its SQL is replaced and then reopened with
    // the duplicate check.
    DM1.ADOall.close();
    DM1.ADOall.setSql(Statement(QString::fromUtf8(kind_.duplicateStatement)).text("name", name));
    DM1.ADOall.open();
    // No matching row means the name is free.
    if (DM1.ADOall.eof())
        return true;
    ui::tell(QString::fromUtf8(kind_.duplicateMessage), QStringLiteral("提示"), ui::Icon::Error);
    // On a duplicate the field is emptied and refocused, so the user types a new name.
    startOver();
    return false;
}

void NameEntryWindow::Edit1Exit() {
    // The result is not used; leaving the field only shows the duplicate message early.
    nameIsFree(Edit1->text().trimmed());
}

void NameEntryWindow::BitBtn4Click() {
    if (!ui::requiredFilled({{.field = Edit1, .message = QString::fromUtf8(kind_.emptyNameMessage)}}))
        return;
    if (!nameIsFree(Edit1->text()))
        return;
    try {
        addName(kind_, Edit1->text());
    } catch (const store::UserError& error) {
        // On a UserError nothing is cleared or requeried, so the typed name stays for another try.
        ui::showMessage(error.message());
        return;
    }
    ui::tell(QString::fromUtf8(kind_.addedMessage), QStringLiteral("提示"), ui::Icon::Information);
    // Clears the field before the requery, so the dialog is ready for the next name while the list
    // window's query picks up the new one.
    startOver();
    (DM1.*kind_.query).requery();
}

} // namespace masterdata
