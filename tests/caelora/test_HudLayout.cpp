// The head-up layout made from a window's size and the display's scale: its scale and size in
// head-up units, the places it gives (the logo at the upper left, the user lines' column, a
// centred box inside the margins) and its whole-pixel positions. No GL.
#include "HudLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(HudLayout, TheWindowInHeadUpUnitsAtEverySizeAndDisplayScale) {
    const struct {
        int width, height;
        float display;
        float scale, unitsWide, unitsHigh;
    } cases[] = {
        {1024, 768, 1.0f, 1.0f, 1024.0f, 768.0f},       {1920, 1080, 1.0f, 1.40625f, 1365.333f, 768.0f},
        {3840, 2160, 1.0f, 2.8125f, 1365.333f, 768.0f}, {1024, 768, 1.25f, 1.25f, 819.2f, 614.4f},
        {1024, 768, 2.0f, 1.6f, 640.0f, 480.0f},        {640, 480, 1.0f, 1.0f, 640.0f, 480.0f},
    };
    for(const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.display);
        const HudLayout layout(c.width, c.height, c.display);
        EXPECT_FLOAT_EQ(layout.scale(), c.scale);
        EXPECT_FLOAT_EQ(layout.scale(), HudLayout::scaleFor(c.width, c.height, c.display));
        EXPECT_NEAR(layout.width(), c.unitsWide, 1e-3);
        EXPECT_NEAR(layout.height(), c.unitsHigh, 1e-3);
        // The margins' lines, the logo's corner at them, the lines' column beside it.
        EXPECT_FLOAT_EQ(layout.right(), layout.width() - HudLayout::MARGIN);
        EXPECT_FLOAT_EQ(layout.top(), layout.height() - HudLayout::MARGIN);
        const HudLayout::Box logo = layout.logo();
        EXPECT_FLOAT_EQ(logo.x, HudLayout::MARGIN);
        EXPECT_FLOAT_EQ(logo.top(), layout.top());
        EXPECT_FLOAT_EQ(layout.userLinesColumn(), layout.right() - logo.right() - HudLayout::MARGIN);
        // Everything it places lies inside the window.
        EXPECT_LE(layout.pixels(logo.right()), c.width);
        EXPECT_GE(layout.pixels(logo.y), 0);
    }
}

TEST(HudLayout, ACentredBoxStaysInsideTheMarginsOnWholePixels) {
    const struct {
        int width, height;
        float display;
        GLfloat boxWidth, boxHeight;
        const char* what;
    } cases[] = {
        {1024, 768, 1.0f, 600.0f, 300.0f, "fits"},
        {640, 480, 1.0f, 680.0f, 360.0f, "wider than the window: as wide as the margins leave"},
        {480, 360, 1.0f, 600.0f, 600.0f, "a window narrower than the layout's least width"},
        {3840, 2160, 1.0f, 601.0f, 301.0f, "odd sizes at a fractional scale"},
        {1024, 768, 1.25f, 1000.0f, 200.0f, "a display at 125 %"},
    };
    for(const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HudLayout layout(c.width, c.height, c.display);
        const HudLayout::Box box = layout.centred(c.boxWidth, c.boxHeight);
        EXPECT_LE(box.width, c.boxWidth);
        EXPECT_LE(box.height, c.boxHeight);
        EXPECT_GE(box.x, HudLayout::MARGIN - 1.0f);
        EXPECT_LE(box.right(), layout.width() - HudLayout::MARGIN + 1.0f);
        EXPECT_GE(box.y, HudLayout::MARGIN - 1.0f);
        EXPECT_LE(box.top(), layout.height() - HudLayout::MARGIN + 1.0f);
        // Its corner on a window pixel's edge.
        EXPECT_NEAR(box.x * layout.scale(), std::round(box.x * layout.scale()), 1e-3);
        EXPECT_NEAR(box.y * layout.scale(), std::round(box.y * layout.scale()), 1e-3);
    }
}

TEST(HudLayout, SnapsToTheNearestPixelAndTellsALayoutOfAnotherWindowApart) {
    const HudLayout layout(3840, 2160, 1.0f);
    EXPECT_EQ(layout.pixels(HudLayout::MARGIN), 28); // 28.125
    EXPECT_FLOAT_EQ(layout.snap(HudLayout::MARGIN), 28.0f / 2.8125f);
    EXPECT_EQ(layout.pixels(layout.width()), 3840);
    EXPECT_EQ(layout, HudLayout(3840, 2160, 1.0f));
    EXPECT_NE(layout, HudLayout(3840, 2160, 1.5f)) << "a display scale that changes the scale";
    EXPECT_NE(layout, HudLayout(3840, 2000, 1.0f));
    // No window yet: every size 0, nothing divided by it.
    const HudLayout none;
    EXPECT_EQ(none.width(), 0.0f);
    EXPECT_EQ(none.windowHeight(), 0);
}

} // namespace
