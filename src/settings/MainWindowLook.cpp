/*
 * Converts between the colour numbers kept in the settings file and QColor, and chooses the
 * background picture's path.
 */
#include "settings/MainWindowLook.h"

#include "store/ProgramFolder.h"

namespace settings {

std::optional<QColor> colorFromNumber(const QString& text) {
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok);
    if (!ok || number < 0 || number > 0xFFFFFF)
        return std::nullopt;
    // The low byte is red, the next green and the high blue, so 255 gives pure red.
    return QColor(int(number & 0xFF), int((number >> 8) & 0xFF), int((number >> 16) & 0xFF));
}

QString numberFromColor(const QColor& color) {
    // This is the reverse of colorFromNumber: pure red gives "255".
    return QString::number(color.blue() * 65536 + color.green() * 256 + color.red());
}

QString backgroundPicturePath(const QString& stored) {
    return stored.isEmpty() ? store::programPath(QStringLiteral("image/001.jpg")) : stored;
}

} // namespace settings
