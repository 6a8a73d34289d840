/*
 * Print preview for report layouts, with two save actions. print() fills the title box from the
 * stored store name and builds a renderer over the query and the box texts. It then opens the
 * preview modally. The preview repaints through the renderer whenever Qt asks. Its toolbar buttons
 * save the same report as PDF or as an Excel table, each under a progress window and with an error
 * message on failure. showPagePreview is a plain preview for callers that paint their own pages.
 */
#include "output/ReportPreview.h"

#include "output/ExportProgress.h"
#include "output/ReportRenderer.h"
#include "settings/SettingsFile.h"
#include "store/DbError.h"
#include "store/QueryModel.h"
#include "ui/Dialogs.h"
#include "ui/Handler.h"
#include "ui/SaveFileFlow.h"

#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QToolBar>

namespace output {

ReportPreview::ReportPreview(const ReportRenderer& renderer, QPrinter& printer, QWidget* parent)
    : QPrintPreviewDialog(&printer, parent)
    , renderer_(renderer) {
    setObjectName(QStringLiteral("reportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    // Qt emits paintRequested whenever the preview needs its pages again, and the renderer draws
    // them afresh onto the printer it is given.
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { renderer_.render(*target); });
    // Large, with the page as wide as the window: at Qt's default size the A4 page is too small to read.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size());
    setWindowState(windowState() | Qt::WindowMaximized);
    // The action is found by its object name; if the dialog has none by that name, the zoom stays
    // as it is.
    if (auto* fitWidth = findChild<QAction*>(QStringLiteral("fitWidthAction")))
        fitWidth->trigger();
    // The two save buttons go on the first toolbar found, after a separator.
    if (auto* toolBar = findChild<QToolBar*>()) {
        toolBar->addSeparator();
        QAction* pdf = toolBar->addAction(QStringLiteral("保存为PDF"));
        pdf->setObjectName(QStringLiteral("saveAsPdf"));
        ui::onTriggered(pdf, this, &ReportPreview::saveAsPdf);
        QAction* excel = toolBar->addAction(QStringLiteral("保存为EXCEL"));
        excel->setObjectName(QStringLiteral("saveAsExcel"));
        ui::onTriggered(excel, this, &ReportPreview::saveAsExcel);
    }
}

void ReportPreview::saveAsPdf() {
    ui::FileDialogRequest request;
    request.caption = QStringLiteral("保存为PDF");
    request.directory = renderer_.title() + QStringLiteral(".pdf");
    request.filter = QStringLiteral("PDF文件|*.PDF");
    const auto file = ui::chooseFileToSave(request, QStringLiteral(".pdf"));
    if (!file)
        return;
    try {
        // The progress counts pages, as the renderer reports them.
        ProgressWindow progress(this, renderer_.pageCount(), QStringLiteral("页"));
        renderer_.writePdf(file->fileName, progress.callback());
    } catch (const ExportCancelled&) {
        return;
    } catch (const store::UserError& error) {
        // A failure shows its message; a successful save shows none here, unlike the grid export.
        ui::showError(error.message());
    }
}

void ReportPreview::saveAsExcel() {
    // The table is built before the dialog so that its name can propose the file name.
    const ExportTable table = renderer_.table();
    ui::FileDialogRequest request;
    request.caption = QStringLiteral("保存为EXCEL");
    request.directory = table.name + QStringLiteral(".xls");
    request.filter = QStringLiteral("EXCEL表格|*.XLS|EXCEL 2007表格|*.XLSX");
    request.filterIndex = excelFilterIndex_;
    const auto file = ui::chooseFileToSave(request, [](const QString& typed, int filterIndex) {
        // In this two-entry list, index 2 is the XLSX entry; any other index gives ".xls".
        return ui::withExtension(typed, filterIndex == 2 ? QStringLiteral(".xlsx") : QStringLiteral(".xls"));
    });
    if (!file)
        return;
    const bool xlsx = file->filterIndex == 2;
    // Only 1 or 2 is kept, so the next save starts on one of the two entries.
    excelFilterIndex_ = xlsx ? 2 : 1;
    const QString& fileName = file->fileName;
    try {
        ProgressWindow progress(this, table.rowCount, QStringLiteral("行"));
        writeTable(table, xlsx ? ExportFormat::Xlsx : ExportFormat::Xls, fileName, progress.callback());
    } catch (const ExportCancelled&) {
        return;
    } catch (const store::UserError& error) {
        ui::showError(error.message());
    }
}

void print(const Layout& layout, QLineEdit& titleBox, const store::QueryModel& query,
           const QHash<QString, QString>& boxTexts) {
    // The title is the stored store name followed by the layout's suffix; with no stored name, it
    // is the suffix alone.
    titleBox.setText(settings::readSetting(settings::key::storeName, {}) + layout.titleSuffix);
    QHash<QString, QString> texts = boxTexts;
    // Memo1 always takes the title box's text, even when boxTexts already holds a Memo1 entry.
    texts.insert(QStringLiteral("Memo1"), titleBox.text());
    const ReportRenderer renderer(layout, query, texts);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout.pageLayout());
    // The preview's parent is the window that holds the title box.
    ReportPreview preview(renderer, printer, titleBox.window());
    ui::showModal(preview);
}

void showPagePreview(const QPageLayout& layout, const QString& objectName, QWidget* parent,
                     const std::function<void(QPrinter&)>& paint) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(objectName);
    preview.setWindowTitle(QStringLiteral("打印预览"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&paint](QPrinter* target) { paint(*target); });
    ui::showModal(preview);
}

} // namespace output
