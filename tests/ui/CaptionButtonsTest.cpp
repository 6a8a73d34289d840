/*
 * Checks how a chosen set of caption buttons becomes the three Motif window-manager hint words and
 * Qt window flags, and that a window remembers the set last chosen for it. The first test compares
 * hint words case by case; the others go through a real QDialog.
 */
#include "ui/CaptionButtons.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace {

using ui::CaptionButton;

// Motif hint bits, spelled out so the test does not restate the code.
constexpr quint32 both = 1 | 2;
// Move is in every expected function set, even when no buttons are chosen.
constexpr quint32 move = 4, minimise = 8, maximise = 16, close = 32;
// Border and title are in every expected decoration set; the system menu, minimise and maximise
// have decoration bits of their own, while close has none.
constexpr quint32 border = 2, title = 8, menu = 16, minimiseBox = 32, maximiseBox = 64;

TEST(CaptionButtons, WindowManagerHintsAllowExactlyTheChosenButtons) {
    struct Case {
        ui::CaptionButtons buttons;
        quint32 functions;
        quint32 decorations;
    };
    const Case cases[] = {
        {{}, move, border | title},
        {CaptionButton::SystemMenu | CaptionButton::Minimise | CaptionButton::Close, move | minimise | close,
         border | title | menu | minimiseBox},
        {CaptionButton::Close, move | close, border | title},
        {CaptionButton::Minimise | CaptionButton::Maximise, move | minimise | maximise,
         border | title | minimiseBox | maximiseBox},
    };
    for (const Case& c : cases) {
        const auto hints = ui::windowManagerHints(c.buttons);
        // In every case the first word claims both the functions and the decorations words.
        EXPECT_EQ(hints[0], both);
        EXPECT_EQ(hints[1], c.functions);
        EXPECT_EQ(hints[2], c.decorations);
    }
}

TEST(CaptionButtons, QtFlagsCarryTheSameButtonsAndKeepStayingOnTop) {
    QDialog window(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    ui::setCaptionButtons(&window, CaptionButton::SystemMenu | CaptionButton::Minimise | CaptionButton::Close);
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Choosing buttons must not drop a flag the window already had.
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
}

TEST(CaptionButtons, AWindowKeepsTheLastButtonsChosenAndQtFlagsAloneChooseNone) {
    QDialog window;
    EXPECT_EQ(ui::captionButtons(&window), std::nullopt);
    ui::setCaptionButtons(&window, CaptionButton::Close);
    // An empty set chosen after Close is still a choice: captionButtons gives an engaged empty set
    // rather than nullopt, and the close flag is cleared.
    ui::setCaptionButtons(&window, {});
    EXPECT_EQ(ui::captionButtons(&window), std::optional(ui::CaptionButtons{}));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
}

} // namespace
