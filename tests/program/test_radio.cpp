// The radio search's program (built with ORV_SEARCH=radio) beside the simulator's radio mode:
// its window shows the search information and the power-spectrum chart, and the chart follows
// the status the simulator rewrites every second; before any status it says it is waiting.
#include "ProgramRun.h"
#include "RunningProgram.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using orvtest::Image;
using orvtest::ProgramTest;

namespace {

// The chart's bars: amber, which no sky layer is.
bool isBar(int r, int g, int b) { return r > 200 && g > 140 && g < 220 && b < 60; }
bool isWhite(int r, int g, int b) { return std::min(r, std::min(g, b)) > 150; }

// The bars' columns in a 1024 x 768 window: the chart's origin is 214 from the right and 270
// from the top edge (rows of the capture count from the top); bar i starts 4 + 5 i to its right.
std::vector<int> barHeights(const Image& image) {
    std::vector<int> heights;
    const int originX = 1024 - 214, axisRow = 270 - 3;
    for(int bin = 0; bin < 40; ++bin) {
        int height = 0;
        const int x = originX + 4 + 5 * bin + 1;
        while(height < 100 && isBar(image.at(x, axisRow - height)[0], image.at(x, axisRow - height)[1],
                                    image.at(x, axisRow - height)[2]))
            ++height;
        heights.push_back(height);
    }
    return heights;
}

} // namespace

TEST_F(ProgramTest, RadioProgramShowsItsSearchAndFollowsTheSimulator) {
    prepareSlot({"--search", "radio", "--no-segment"});
    start({}, {}, ORV_RADIO_PROGRAM_PATH);
    const unsigned long id = window();
    ASSERT_NE(id, 0ul) << log();

    // No segment yet: the state line at the lower right, no bar.
    Image image;
    ASSERT_TRUE(orvtest::waitUntil(
        [&] {
            image = capture(id);
            return image.width == 1024 && image.count(800, 768 - 128, 1014, 768 - 110, isWhite) > 60;
        },
        30.0))
        << log();
    EXPECT_EQ(image.count(810, 168, 1014, 268, isBar), 0);

    // The simulator's radio mode: a new status every second.
    orvtest::RunningSimulator simulator(slot().path(), {"--search", "radio", "--rate", "1"});
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    std::vector<int> first;
    ASSERT_TRUE(orvtest::waitUntil(
        [&] {
            image = capture(id);
            if(image.width != 1024) return false;
            first = barHeights(image);
            int standing = 0;
            for(int h : first) standing += h > 0;
            return standing > 20;
        },
        30.0))
        << log();
    // Eight white lines in the column 160 from the right edge, from 115 up to 10 from the bottom.
    for(int line = 0; line < 8; ++line) {
        const int baselineRow = 768 - (115 - 15 * line);
        EXPECT_GT(image.count(1024 - 160, baselineRow - 10, 1024 - 10, baselineRow + 1, isWhite), 15) << line;
    }
    // The label under the chart.
    EXPECT_GT(image.count(814, 280, 900, 292, isWhite), 20);

    // The next statuses move the bars.
    ASSERT_TRUE(orvtest::waitUntil([&] { return barHeights(capture(id)) != first; }, 30.0)) << log();

    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0) << log();
    EXPECT_EQ(simulator.stop(), 0);
}
