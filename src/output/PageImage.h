#pragma once

#include <QImage>
#include <QPageLayout>
#include <QStringList>
#include <functional>

class QPainter;

namespace output {

// Pictures of printed pages, e.g. a statement to send in a chat program.
constexpr int pictureDpi = 150;

// Paints `painter` with its origin at the top-left of the printable area; `unitsPerMm` device units per mm.
using PagePainter = std::function<void(QPainter& painter, int page, double unitsPerMm)>;

// One page as a white picture of the whole sheet at `dpi`, margins included; the picture records its dpi.
QImage pageImage(const QPageLayout& layout, int page, const PagePainter& paint, int dpi = pictureDpi);

// The names one PNG per page is written under: `fileName` itself for one page, otherwise "-1", "-2", …
// before its extension.
QStringList pageFileNames(const QString& fileName, int pageCount);

// Writes one PNG per page. Either every file is written or none is (a failure removes those already
// written in this call and throws ExportError). Returns the names written.
QStringList writePagePngs(const QString& fileName, int pageCount, const QPageLayout& layout, const PagePainter& paint,
                          int dpi = pictureDpi);

} // namespace output
