#pragma once

#include <QColor>
#include <QString>
#include <optional>

namespace settings {

// What the display settings change on the main window; the main window implements it.
class MainWindowLook {
public:
    virtual ~MainWindowLook() = default;
    // Caption "{store}QandrelV6.8" and banner "{store}Qandrel".
    virtual void setStoreName(const QString& storeName) = 0;
    virtual void setMarqueeText(const QString& text) = 0;
    // Hides the picture, loads it and shows it again; a file that does not load leaves it hidden.
    virtual void showPicture(const QString& path) = 0;
    virtual void setToolbarTextColor(const QColor& color) = 0;
    virtual void setBannerColor(const QColor& color) = 0;
    virtual void setBannerVisible(bool visible) = 0;
};

// A Windows colour number (blue × 65536 + green × 256 + red); anything else, including a number outside
// the 24-bit range, gives nothing.
std::optional<QColor> colorFromNumber(const QString& text);
QString numberFromColor(const QColor& color);

// The background picture: the stored path, or image/001.jpg beside the program when it is empty.
QString backgroundPicturePath(const QString& stored);

inline const QString productTitle = QStringLiteral("Qandrel");
inline const QString productVersion = QStringLiteral("V6.8");

} // namespace settings
