/*
 * Renders report pages as PNG files. pageImage draws one page into a white bitmap the size of the
 * whole sheet at the given dpi, with the painter moved to the printable area. pageFileNames
 * derives one name per page. writePagePngs encodes each page in memory, writes it through a save
 * file and removes this call's earlier pages if any step fails.
 */
#include "output/PageImage.h"

#include "output/TableExport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <cmath>

namespace output {

QImage pageImage(const QPageLayout& layout, int page, const PagePainter& paint, int dpi) {
    const QRectF sheet = layout.fullRect(QPageLayout::Millimeter);
    const QRectF printable = layout.paintRect(QPageLayout::Millimeter);
    // At 150 dpi this is about 5.906 px per mm, so an A4 sheet of 210 × 297 mm becomes 1240 × 1754
    // pixels.
    const double pixelsPerMm = dpi / 25.4;
    QImage image(int(std::lround(sheet.width() * pixelsPerMm)), int(std::lround(sheet.height() * pixelsPerMm)),
                 QImage::Format_RGB32);
    // Point sizes follow the picture's resolution, so the text has the printed size.
    const int dotsPerMetre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The painter's origin moves to the printable area's corner: a 15 mm margin is about 88.6 px
    // at 150 dpi.
    painter.translate(printable.left() * pixelsPerMm, printable.top() * pixelsPerMm);
    paint(painter, page, pixelsPerMm);
    return image;
}

QStringList pageFileNames(const QString& fileName, int pageCount) {
    if (pageCount <= 1)
        return {fileName};
    const QFileInfo info(fileName);
    // Only the last extension counts: "账单.png" with 3 pages gives "账单-1.png" to "账单-3.png", and a
    // name without one gives "账单-1".
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stem = fileName.left(fileName.size() - suffix.size());
    QStringList names;
    for (int page = 1; page <= pageCount; ++page)
        names << QStringLiteral("%1-%2%3").arg(stem).arg(page).arg(suffix);
    return names;
}

QStringList writePagePngs(const QString& fileName, int pageCount, const QPageLayout& layout, const PagePainter& paint,
                          int dpi) {
    // A page count of zero or less still writes one page.
    const QStringList names = pageFileNames(fileName, std::max(pageCount, 1));
    QStringList written;
    // Removes every file this call already wrote, then throws. The page being written never
    // reaches its name, as QSaveFile replaces the file only on commit.
    auto fail = [&written](const QString& name, const QString& reason) {
        for (const QString& done : std::as_const(written))
            QFile::remove(done);
        throw ExportError(QStringLiteral("无法写入文件 %1：%2").arg(QDir::toNativeSeparators(name), reason));
    };
    for (int page = 0; page < names.size(); ++page) {
        // Encoding into memory first means an encoding failure leaves nothing on disk for that
        // page.
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!pageImage(layout, page, paint, dpi).save(&buffer, "PNG"))
                fail(names[page], QStringLiteral("图片编码失败"));
        }
        QSaveFile file(names[page]);
        if (!file.open(QIODevice::WriteOnly))
            fail(names[page], file.errorString());
        if (file.write(png) != png.size() || !file.commit())
            fail(names[page], file.errorString());
        written << names[page];
    }
    return written;
}

} // namespace output
