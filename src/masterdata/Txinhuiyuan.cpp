/*
 * Adds merchants and manages the merchant list in one window. On the left, the MerchantFields form
 * is saved by BitBtn1Click through addMerchant, after a required-field and duplicate-name check.
 * On the right, DBGridEh1 shows DM1.ADOQuery3, which Edit7Change reopens on every keystroke of the
 * search. The buttons and pop-up menu there modify, delete, import and export. Modify and import
 * open the dialogs handed over by setOtherWindows; until it is called, those buttons do nothing.
 * Name checks share DM1.ADOall, and DM1.ADOQuery3 is requeried after each change so the grid shows
 * it.
 */
#include "masterdata/Txinhuiyuan.h"

#include "masterdata/MerchantImport.h"
#include "masterdata/Merchants.h"
#include "masterdata/Tdaoru.h"
#include "masterdata/Txiugaihuiyuan.h"
#include "store/OperationLog.h"
#include "store/Pinyin.h"
#include "store/TDM1.h"
#include "ui/ButtonRow.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/Handler.h"
#include "ui/Named.h"
#include "ui/RequiredFields.h"
#include "ui/RowMenu.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace masterdata {

using store::DM1;
using store::Statement;
using ui::named;

namespace {
// The table whose column names bound what the search column box may name.
const QString merchantTable = QStringLiteral("商家");
}

Txinhuiyuan::Txinhuiyuan(QWidget* parent)
    : TaskWindow(parent)
    , BitBtn1(named(new QPushButton(QStringLiteral("保存")), "BitBtn1"))
    , BitBtn4(named(new QPushButton(QStringLiteral("退出")), "BitBtn4"))
    , fields(BitBtn1)
    , ComboBox3(named(new QComboBox, "ComboBox3"))
    , Edit7(named(new QLineEdit, "Edit7"))
    , BitBtn2(named(new QPushButton(QStringLiteral("修改商家")), "BitBtn2"))
    , BitBtn3(named(new QPushButton(QStringLiteral("删除商家")), "BitBtn3"))
    , BitBtn5(named(new QPushButton(QStringLiteral("批量导入商家档案")), "BitBtn5"))
    , BitBtn6(named(new QPushButton(QStringLiteral("导出到EXCEL")), "BitBtn6"))
    , DBGridEh1(named(new ui::DataGrid, "DBGridEh1"))
    , PopupMenu1(named(new QMenu(this), "PopupMenu1")) {
    setObjectName(QStringLiteral("Txinhuiyuan"));
    setWindowTitle(QStringLiteral("新增/修改供应商（客户）信息"));

    auto* entry = new QGroupBox(QStringLiteral("新增商家"));
    auto* entryLayout = new QVBoxLayout(entry);
    entryLayout->addLayout(fields.makeLayout());
    entryLayout->addStretch();
    entryLayout->addLayout(ui::centredButtons({BitBtn1, BitBtn4}));
    entry->setFixedWidth(300);

    ComboBox3->setEditable(true);
    // Typed text never becomes a new item but still serves as the current search column.
    ComboBox3->setInsertPolicy(QComboBox::NoInsert);
    ComboBox3->setMinimumContentsLength(5);
    auto* search = new QGroupBox(QStringLiteral("快速检索"));
    auto* searchLayout = new QHBoxLayout(search);
    searchLayout->addWidget(ComboBox3);
    searchLayout->addWidget(new QLabel(QStringLiteral("包含")));
    searchLayout->addWidget(Edit7, 1);

    auto* listButtons = new QHBoxLayout;
    for (QPushButton* button : {BitBtn2, BitBtn3, BitBtn5, BitBtn6})
        listButtons->addWidget(button);
    listButtons->addStretch();

    // The first footer shows a fixed label and the second counts the rows.
    DBGridEh1->setColumns({
        {QStringLiteral("商家名称"), {}, 120, ui::Footer::fixed(QStringLiteral("合计数量"))},
        {QStringLiteral("类别"), {}, 70, ui::Footer::rowCount()},
        {QStringLiteral("联系人"), {}, 80, {}},
        {QStringLiteral("联系电话"), {}, 120, {}},
        {QStringLiteral("地址"), {}, 100, {}},
        {QStringLiteral("备注"), {}, 110, {}},
    });
    DBGridEh1->setModel(&DM1.ADOQuery3);
    DBGridEh1->setHint(QStringLiteral("单击列头可实现排序"));
    auto* list = new QGroupBox(QStringLiteral("商家列表"));
    (new QVBoxLayout(list))->addWidget(DBGridEh1);

    auto* management = new QGroupBox(QStringLiteral("商家档案管理"));
    auto* managementLayout = new QVBoxLayout(management);
    managementLayout->addWidget(search);
    managementLayout->addLayout(listButtons);
    managementLayout->addWidget(list, 1);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(entry);
    layout->addWidget(management, 1);
    resize(1040, 560);

    // The pop-up menu repeats the four list buttons.
    for (QPushButton* button : {BitBtn2, BitBtn3, BitBtn5, BitBtn6}) {
        // Each action clicks its button, so the menu and the buttons share one handler and its
        // checks.
        connect(PopupMenu1->addAction(button->text()), &QAction::triggered, button, &QPushButton::click);
    }
    ui::attachRowMenu(*DBGridEh1->view(), *PopupMenu1);

    // The box also reports an item when the focus leaves it with an item's text typed; only a choice made in
    // the box itself moves on.
    connect(fields.ComboBox1, &QComboBox::activated, fields.Edit2, [this] {
        if (fields.ComboBox1->hasFocus())
            fields.Edit2->setFocus();
    });
    ui::onExit(fields.Edit1, [this] { Edit1Exit(); });
    connect(Edit7, &QLineEdit::textChanged, this, [this] { ui::guarded([this] { Edit7Change(); }); });
    ui::onClick(BitBtn1, this, &Txinhuiyuan::BitBtn1Click);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
    ui::onClick(BitBtn2, this, &Txinhuiyuan::BitBtn2Click);
    ui::onClick(BitBtn3, this, &Txinhuiyuan::BitBtn3Click);
    ui::onClick(BitBtn5, this, &Txinhuiyuan::BitBtn5Click);
    ui::onClick(BitBtn6, this, &Txinhuiyuan::BitBtn6Click);
}

// The pointers are not owned; a null one leaves its button doing nothing.
void Txinhuiyuan::setOtherWindows(Txiugaihuiyuan* modifying, Tdaoru* importing) {
    modifying_ = modifying;
    importing_ = importing;
}

void Txinhuiyuan::FormShow() {
    fields.ComboBox1->clear();
    fields.ComboBox1->addItems(merchantCategories);
    fields.ComboBox1->setCurrentIndex(0);
    ComboBox3->clear();
    ComboBox3->addItems(merchantColumns);
    ComboBox3->setCurrentIndex(0);
    fields.clearTexts();
    Edit7->clear();
    // Each showing reopens the full list, dropping any earlier search.
    DM1.ADOQuery3.open(Statement("select * from 商家"));
    fields.Edit1->setFocus();
}

// When the name field is left, a row with the same name clears the field and keeps the focus
// there; eof means the name is unused.
void Txinhuiyuan::Edit1Exit() {
    DM1.ADOall.close();
    DM1.ADOall.setSql(Statement("select * from 商家 where 商家名称 ='{name}'").text("name", fields.Edit1->text()));
    DM1.ADOall.open();
    if (DM1.ADOall.eof())
        return;
    ui::tell(QStringLiteral("此商家已经存在！"), QStringLiteral("提示"), ui::Icon::Error);
    fields.Edit1->clear();
    fields.Edit1->setFocus();
}

void Txinhuiyuan::BitBtn1Click() {
    // The contact, phone and memo fields are trimmed in place before the record is built from the
    // form.
    for (QLineEdit* field : {fields.Edit2, fields.Edit3})
        field->setText(field->text().trimmed());
    for (QPlainTextEdit* memo : {fields.Memo1, fields.Memo2})
        memo->setPlainText(memo->toPlainText().trimmed());
    const QString caption = QStringLiteral("系统提示");
    if (!ui::requiredFilled({{.field = fields.Edit1, .message = QStringLiteral("请填写商家名称！"), .caption = caption},
                             {.field = fields.ComboBox1,
                              .message = QStringLiteral("必须为商家选择一个正确的类别！"),
                              .caption = caption}}))
        return;
    // The clash test is repeated here, since saving does not depend on the name field's exit test
    // having run.
    DM1.ADOall.close();
    DM1.ADOall.setSql(Statement("select * from 商家 where 商家名称 ='{name}'").text("name", fields.Edit1->text()));
    DM1.ADOall.open();
    if (!DM1.ADOall.eof()) {
        ui::tell(QStringLiteral("此商家名称已经存在！"), QStringLiteral("提示"), ui::Icon::Error);
        fields.Edit1->clear();
        fields.Edit1->setFocus();
        return;
    }
    try {
        // A UserError from addMerchant is shown, and the form keeps its contents for correction.
        addMerchant(fields.merchant());
    } catch (const store::UserError& error) {
        ui::showMessage(error.message());
        return;
    }
    ui::tell(QStringLiteral("新增商家成功！"), QStringLiteral("提示"), ui::Icon::Information);
    fields.clearTexts();
    fields.Edit1->setFocus();
    DM1.ADOQuery3.requery();
}

void Txinhuiyuan::Edit7Change() {
    // The list stays empty until a search succeeds, also when this one is refused.
    DM1.ADOQuery3.close();
    // The search column comes from an editable box, so it is checked by identifier() against the
    // table's real columns.
    const QStringList columns = DM1.ADOConnection1.columnsOf(merchantTable);
    // The quick search also finds by pinyin ("cgwj" finds 晨光文具店): the values the typed text finds that way
    // are looked up here, the same on every kind of ledger.
    store::Query values(DM1.ADOConnection1);
    // The distinct non-null values of the chosen column are the candidates the pinyin index can
    // match.
    const QStringList candidates =
        values.values(Statement("select distinct {column} as 值 from 商家 where {column} is not null")
                          .identifier("column", ComboBox3->currentText(), columns),
                      QStringLiteral("值"));
    // A blank search skips the pinyin lookup, leaving only the like test.
    const QStringList byPinyin =
        Edit7->text().trimmed().isEmpty() ? QStringList() : store::PinyinIndex(candidates).find(Edit7->text());
    DM1.ADOQuery3.open(Statement("select * from 商家 where {column} like '%{text}%' or {column} in ({pinyin})")
                           .identifier("column", ComboBox3->currentText(), columns)
                           .text("text", Edit7->text())
                           .texts("pinyin", byPinyin));
}

// Modify and delete use the grid's current row, so both stop on an empty list.
bool Txinhuiyuan::listIsEmpty() const {
    return DM1.ADOQuery3.rowCount() == 0;
}

void Txinhuiyuan::BitBtn2Click() {
    if (listIsEmpty() || !modifying_)
        return;
    Txiugaihuiyuan& dialog = *modifying_;
    dialog.fields.Edit1->setText(DBGridEh1->currentText(QStringLiteral("商家名称")));
    // The old name is recorded before showing, so the dialog leaves it out of its clash test and
    // knows which row to change.
    dialog.setOldName(dialog.fields.Edit1->text());
    dialog.fields.Edit2->setText(DBGridEh1->currentText(QStringLiteral("联系人")));
    dialog.fields.Edit3->setText(DBGridEh1->currentText(QStringLiteral("联系电话")));
    dialog.fields.Memo1->setPlainText(DBGridEh1->currentText(QStringLiteral("地址")));
    dialog.fields.ComboBox1->setCurrentText(DBGridEh1->currentText(QStringLiteral("类别")));
    dialog.fields.Memo2->setPlainText(DBGridEh1->currentText(QStringLiteral("备注")));
    ui::showModal(dialog);
}

void Txinhuiyuan::BitBtn3Click() {
    if (listIsEmpty())
        return;
    if (ui::ask(QStringLiteral("确实删除该商家？该操作不可恢复！请谨慎操作！"), QStringLiteral("提示"))) {
        // The logged operation, named 商家删除, stays alive across the row deletion.
        const store::LoggedOperation operation(QStringLiteral("商家删除"));
        DBGridEh1->deleteCurrentRow();
    }
}

void Txinhuiyuan::BitBtn5Click() {
    // The import dialog requeries the list itself when it succeeds.
    if (importing_)
        ui::showModal(*importing_);
}

void Txinhuiyuan::BitBtn6Click() {
    exporter_.run(*DBGridEh1, QStringLiteral("供应商(客户)档案"));
}

} // namespace masterdata
