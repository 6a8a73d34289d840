/*
 * Lets the user pick an Excel workbook and a sheet name, then imports merchant records from that
 * sheet through importMerchants. The constructor lays out the instructions, a help label, a path
 * field with a browse button, and a sheet name field. A left click on the help label reaches
 * Label3Click through eventFilter. BitBtn1Click checks the path, fills in the default sheet name,
 * and runs importWithProgress. That sets importing_ and disables the controls, so reject() and
 * repeated clicks do nothing until the import returns or throws. A successful import requeries
 * DM1.ADOQuery3 and closes the dialog with accept().
 */
#include "masterdata/Tdaoru.h"

#include "masterdata/MerchantImport.h"
#include "store/DbError.h"
#include "store/ProgramFolder.h"
#include "store/TDM1.h"
#include "ui/ButtonRow.h"
#include "ui/Dialogs.h"
#include "ui/FieldKeys.h"
#include "ui/Handler.h"
#include "ui/Named.h"
#include "ui/RequiredFields.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace masterdata {

using ui::named;

Tdaoru::Tdaoru(QWidget* parent)
    : TaskWindow(parent)
    , Label16(named(new QLabel, "Label16"))
    , Label3(named(new QLabel(QStringLiteral("如何导入用EXCEL2007(2010)等编辑的表格?")), "Label3"))
    , Edit2(named(new QLineEdit, "Edit2"))
    , SpeedButton1(named(new QToolButton, "SpeedButton1"))
    , Edit1(named(new QLineEdit, "Edit1"))
    , BitBtn1(named(new QPushButton(QStringLiteral("开始导入")), "BitBtn1"))
    , BitBtn2(named(new QPushButton(QStringLiteral("退出")), "BitBtn2")) {
    setObjectName(QStringLiteral("Tdaoru"));
    setWindowTitle(QStringLiteral("导入供应商客户档案"));

    // The installed program folder is not one a user browses to, so its path is given.
    Label16->setText(
        QStringLiteral("  1、可以从EXCEL文件中批量导入商家档案。\n"
                       "  2、EXCEL文件的格式请严格按照软件安装目录（%1）下的“商家档案.xls”文件的格式编辑，\n"
                       "否则格式不正确，无法导入。")
            .arg(QDir::toNativeSeparators(QDir::cleanPath(store::programFolder()))));
    Label16->setStyleSheet(QStringLiteral("color: red;"));
    QFont linkFont = Label3->font();
    linkFont.setBold(true);
    linkFont.setUnderline(true);
    Label3->setFont(linkFont);
    Label3->setStyleSheet(QStringLiteral("color: blue;"));
    Label3->setCursor(Qt::WhatsThisCursor);
    // A QLabel has no click signal, so this window watches the label's events and eventFilter
    // turns a left-button release into Label3Click.
    Label3->installEventFilter(this);
    auto* notes = new QGroupBox(QStringLiteral("说明"));
    auto* notesLayout = new QVBoxLayout(notes);
    notesLayout->addWidget(Label16);
    notesLayout->addWidget(Label3, 0, Qt::AlignRight);

    SpeedButton1->setText(QStringLiteral("..."));
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(Edit2, 1);
    pathRow->addWidget(SpeedButton1);
    auto* file = new QGroupBox(QStringLiteral("选择EXCEL文件"));
    auto* fileLayout = new QFormLayout(file);
    fileLayout->addRow(QStringLiteral("文件路径"), pathRow);
    fileLayout->addRow(QStringLiteral("工作表名称"), Edit1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notes);
    layout->addWidget(file);
    layout->addLayout(ui::centredButtons({BitBtn1, BitBtn2}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Enter in either field starts the import.
    BitBtn1->setDefault(true);
    ui::onClick(SpeedButton1, this, &Tdaoru::SpeedButton1Click);
    ui::onClick(BitBtn1, this, &Tdaoru::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

bool Tdaoru::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label3 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ui::guarded([this] { Label3Click(); });
        // Returning true consumes the release, so the label gets no further handling of it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Each showing starts with an empty path and the default sheet name, so the choices of an earlier
// import do not carry over.
void Tdaoru::FormShow() {
    Edit2->clear();
    Edit2->setFocus();
    Edit1->setText(defaultSheetName);
}

void Tdaoru::SpeedButton1Click() {
    ui::FileDialogRequest request;
    request.caption = QStringLiteral("请选择相应的Excel文件");
    // The typed path, trimmed, is where the file dialog starts browsing.
    request.directory = Edit2->text().trimmed();
    request.filter = QStringLiteral("Excel(*.xls)|*.xls|Excel 2007/2010(*.xlsx)|*.xlsx|"
                                    "全部EXCEL文件(*.xls;*.xlsx)|*.xls;*.xlsx");
    if (const auto chosen = ui::openFileName(request))
        Edit2->setText(chosen->fileName);
}

void Tdaoru::Label3Click() {
    // The help page is opened in the default browser at its xlsx section; if no handler opens it,
    // the user is told its local path.
    QUrl help = QUrl::fromLocalFile(store::programPath(QStringLiteral("help.html")));
    help.setFragment(QStringLiteral("import-xlsx"));
    if (!QDesktopServices::openUrl(help))
        ui::showError(QStringLiteral("无法打开帮助文档“%1”！").arg(QDir::toNativeSeparators(help.toLocalFile())));
}

// Both the 退出 button and the Escape key arrive here, because QDialog::reject is virtual.
void Tdaoru::reject() {
    // Closing mid-import would leave the import running under a closed window; it is cancelled instead.
    if (!importing_)
        TaskWindow::reject();
}

int Tdaoru::importWithProgress(const QString& path, const QString& sheet) {
    // The window keeps answering while the workbook is read and the rows are written, and a large import can
    // be cancelled. The progress window appears only for an import that takes a while.
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("ImportProgress"));
    progress.setWindowTitle(windowTitle());
    progress.setCancelButtonText(QStringLiteral("取消"));
    // Window-modal blocks input to this dialog only, while the rest of the program keeps
    // answering.
    progress.setWindowModality(Qt::WindowModal);
    // The dialog shows itself only once the work is estimated to take longer than 400 ms.
    progress.setMinimumDuration(400);
    progress.setAutoClose(false);
    // Each stage sets its own maximum, so the dialog must not hide or reset itself when one stage
    // reaches its end.
    progress.setAutoReset(false);
    // A 0..0 range shows a busy indicator until the first callback reports a total.
    progress.setRange(0, 0);
    importing_ = true;
    const std::initializer_list<QWidget*> controls{BitBtn1, BitBtn2, SpeedButton1, Edit1, Edit2};
    // The focus is taken before disabling, because disabling the focused control moves the focus
    // away.
    QWidget* focused = QApplication::focusWidget();
    for (QWidget* control : controls)
        control->setEnabled(false);
    // The guard also runs when importMerchants throws (a cancel or a UserError), so the controls
    // always come back enabled.
    const auto done = qScopeGuard([&] {
        importing_ = false;
        for (QWidget* control : controls)
            control->setEnabled(true);
        if (focused)
            focused->setFocus();
    });
    return importMerchants(path, sheet, [&](const QString& stage, qint64 rows, qint64 total) {
        progress.setLabelText(stage);
        progress.setMaximum(int(total));
        progress.setValue(int(rows));
        // Processing events here paints the progress dialog and lets its cancel button be clicked;
        // returning false asks importMerchants to stop.
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
}

void Tdaoru::BitBtn1Click() {
    // processEvents during an import can deliver another click, so a second import is refused.
    if (importing_)
        return;
    if (!ui::requiredFilled({{.field = Edit2,
                              .message = QStringLiteral("请正确选择相关EXCEL文件的路径！"),
                              .caption = QStringLiteral("警告"),
                              .icon = ui::Icon::Warning}}))
        return;
    const QString path = Edit2->text();
    // The default sheet name is written back into the field, so the import and any later message
    // use the same name.
    if (Edit1->text().isEmpty())
        Edit1->setText(defaultSheetName);
    int added = 0;
    try {
        added = importWithProgress(path, Edit1->text());
    } catch (const ImportCancelled&) {
        ui::tell(QStringLiteral("已取消导入，没有导入任何商家。"), QStringLiteral("提示"), ui::Icon::Information);
        return;
    } catch (const store::UserError& error) { // an unreadable workbook or a row the ledger refused
        ui::showMessage(error.message());
        return;
    }
    // For example, an import that finds no named rows in sheet1 returns 0 and gets a warning
    // instead of success.
    if (added == 0) {
        // Nothing was added; saying "success" would hide a sheet the user filled in the wrong place.
        ui::tell(QStringLiteral("工作表“%1”中没有填写商家名称的行，没有导入任何商家！").arg(Edit1->text()),
                 QStringLiteral("提示"), ui::Icon::Warning);
        return;
    }
    ui::tell(QStringLiteral("从EXCEL批量导入供应商客户档案成功!"), QStringLiteral("提示"), ui::Icon::Information);
    // The merchant list reads DM1.ADOQuery3, so it is refreshed before the dialog closes.
    store::DM1.ADOQuery3.requery();
    accept();
}

} // namespace masterdata
