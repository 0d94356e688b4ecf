/*
 * Checks the choice of black or white text for a background, and the conversion between QColor and
 * stored colour numbers. Stored numbers keep red in the lowest byte, and those with the top bit
 * set name a system colour. The window frame calls are only expected to report nothing and do no
 * harm.
 */
#include "core/common/display.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

TEST(ContrastTextColor, Table) {
    const QColor white(255, 255, 255), black(0, 0, 0);
    // The sharpest pair is 255, 255, 127 against 255, 255, 128: one step of blue turns the text
    // from white to black.
    const std::pair<QColor, QColor> cases[] = {
        {QColor(0, 0, 255), white},     {QColor(255, 255, 0), black},   {QColor(255, 255, 127), white}, // 637
        {QColor(255, 127, 127), white},                                                                 // 509
        {QColor(128, 128, 255), white}, {QColor(129, 128, 0), black},   {QColor(255, 255, 255), black},
        {QColor(0, 0, 0), white},       {QColor(255, 255, 128), black}, // 638
    };
    for (const auto& [bg, text] : cases)
        EXPECT_EQ(ContrastTextColor(bg), text) << bg.name().toStdString();
}

TEST(ContrastTextColor, StoredBgrAndSystemColours) {
    EXPECT_EQ(ContrastTextColor(0xFF0000u), 0xFFFFFFu);   // BGR blue
    EXPECT_EQ(ContrastTextColor(0x00FFFFu), 0u);          // BGR yellow
    EXPECT_EQ(ContrastTextColor(0x8000000Fu), 0u);        // button face, light grey
    EXPECT_EQ(ContrastTextColor(0xFF000008u), 0xFFFFFFu); // window text, black
    // The low byte 11 is red and 33 is blue, the reverse of the usual RRGGBB order.
    EXPECT_EQ(ColorFromBgr(0x00332211u), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(BgrFromColor(QColor(0x11, 0x22, 0x33)), 0x00332211u);
}

TEST(GlassFrame, NotAvailableHere) {
    EXPECT_FALSE(IsVistaOrLater());
    EXPECT_FALSE(CompositionEnabled());
    ExtendGlassFrame(nullptr, 0, 0, 0, 24); // harmless without a window
}

} // namespace
