#include "output/ReportPreview.h"

#include "output/ReportRenderer.h"
#include "settings/SettingsFile.h"
#include "store/QueryModel.h"
#include "ui/Dialogs.h"
#include "ui/Handler.h"

#include <QAction>
#include <QLineEdit>
#include <QToolBar>

namespace output {

namespace {

// The chosen name, with the extension appended unless it already ends in it.
std::optional<QString> chosenFile(const QString& caption, const QString& proposed, const QString& filter,
                                  const QString& extension) {
    ui::FileDialogRequest request;
    request.caption = caption;
    request.directory = proposed + extension;
    request.filter = filter;
    const auto chosen = ui::saveFileName(request);
    if (!chosen)
        return std::nullopt;
    return chosen->fileName.endsWith(extension, Qt::CaseInsensitive) ? chosen->fileName : chosen->fileName + extension;
}

} // namespace

ReportPreview::ReportPreview(const ReportRenderer& renderer, QPrinter& printer, QWidget* parent)
    : QPrintPreviewDialog(&printer, parent)
    , renderer_(renderer) {
    setObjectName(QStringLiteral("reportPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) { renderer_.render(*target); });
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
    const auto fileName = chosenFile(QStringLiteral("保存为PDF"), renderer_.title(), QStringLiteral("PDF文件|*.PDF"),
                                     QStringLiteral(".pdf"));
    if (!fileName)
        return;
    try {
        renderer_.writePdf(*fileName);
    } catch (const ExportError& error) {
        ui::showError(error.message());
    }
}

void ReportPreview::saveAsExcel() {
    const ExportTable table = renderer_.table();
    const auto fileName = chosenFile(QStringLiteral("保存为EXCEL"), table.name, QStringLiteral("EXCEL表格|*.XLS"),
                                     QStringLiteral(".xls"));
    if (!fileName)
        return;
    try {
        writeTable(table, ExportFormat::Xls, *fileName);
    } catch (const ExportError& error) {
        ui::showError(error.message());
    }
}

void print(const Layout& layout, QLineEdit& titleBox, const store::QueryModel& query,
           const QHash<QString, QString>& boxTexts) {
    titleBox.setText(settings::readSetting(settings::key::storeName, {}) + layout.titleSuffix);
    QHash<QString, QString> texts = boxTexts;
    texts.insert(QStringLiteral("Memo1"), titleBox.text());
    const ReportRenderer renderer(layout, query, texts);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout.pageLayout());
    ReportPreview preview(renderer, printer, titleBox.window());
    ui::showModal(preview);
}

} // namespace output
