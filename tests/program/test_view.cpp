// The view under real X input, from the program's own pixels: the wheel zooms in on the Earth,
// and a window resize keeps a layer switched off and the zoom, without a warning.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace orvtest;

namespace {

// The constellation lines' dim olive (0.2, 0.2, 0), which no other layer draws.
bool isConstellationLine(int r, int g, int b) { return r >= 35 && r <= 70 && std::abs(r - g) <= 6 && b <= 8; }

int ocean(const Image& image) { return image.count(0, 0, image.width, image.height, isOceanBlue); }
int constellationLines(const Image& image) { return image.count(0, 0, image.width, image.height, isConstellationLine); }

TEST_F(ProgramTest, AResizeKeepsASwitchedOffLayerAndTheWheelsZoom) {
    prepareSlot();
    start();
    const unsigned long id = window();
    ASSERT_NE(id, 0ul);
    Image image;
    ASSERT_TRUE(waitUntil(
        [&] {
            image = capture(id);
            return image.width == 1024 && ocean(image) > 1500 && constellationLines(image) > 200;
        },
        30.0));
    const int start = ocean(image);

    // Five notches towards the Earth: 0.9^5 of the distance, the disc about twice the area.
    const std::string window = std::to_string(id);
    ASSERT_EQ(xdotool({"mousemove", "--window", window, "512", "384"}).exitCode, 0);
    ASSERT_EQ(xdotool({"click", "--repeat", "5", "--delay", "20", "4"}).exitCode, 0);
    int zoomed = start;
    ASSERT_TRUE(waitUntil(
        [&] {
            image = capture(id);
            zoomed = ocean(image);
            return zoomed > 1.6 * start;
        },
        30.0))
        << start << " ocean pixels at start, " << zoomed << " after the wheel";
    ASSERT_EQ(xdotool({"key", "c"}).exitCode, 0);
    ASSERT_TRUE(waitUntil([&] { return constellationLines(capture(id)) < 20; }, 30.0));
    // Let the wheel's easing settle before the reference count.
    ASSERT_TRUE(waitForMoreFrames(10));
    zoomed = ocean(capture(id));

    ASSERT_EQ(xdotool({"windowsize", window, "800", "600"}).exitCode, 0);
    ASSERT_TRUE(waitForLog("INFO : Caelora::resize() : m_aspect = 800/600 = 1.33333\n", 30.0)) << log();
    ASSERT_TRUE(waitForMoreFrames(5));
    // The disc scales with the window's height; the zoom kept, it is still far bigger than at start.
    const double scale = (600.0 / 768.0) * (600.0 / 768.0);
    int resized = 0, lines = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            image = capture(id);
            resized = ocean(image);
            lines = constellationLines(image);
            return image.width == 800 && resized > 0.8 * scale * zoomed && resized < 1.25 * scale * zoomed;
        },
        30.0))
        << zoomed << " ocean pixels before the resize, " << resized << " after";
    EXPECT_GT(resized, 1.6 * scale * start);
    EXPECT_LT(lines, 20) << "the constellation lines stay off";
    EXPECT_EQ(log().find("no fontResource supplied"), std::string::npos);
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0);
}

} // namespace
