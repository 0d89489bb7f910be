// Each search's program beside the simulator: before any status its window says it is waiting;
// then it shows the search information and the marker (and for the radio search, built with
// ORV_SEARCH=radio, the power-spectrum chart), following the status the simulator rewrites
// every second; when the statuses stop, it says since when.
#include "CaeloraGravity.h"
#include "CaeloraRadio.h"
#include "ProgramRun.h"
#include "RunningProgram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using orvtest::Image;
using orvtest::ProgramTest;

namespace {

// The chart's bars: amber, which no sky layer is.
bool isBar(int r, int g, int b) { return r > 200 && g > 140 && g < 220 && b < 60; }
bool isWhite(int r, int g, int b) { return std::min(r, std::min(g, b)) > 150; }
bool isCyan(int r, int g, int b) { return r < 60 && g > 200 && b > 200; }

// The white pixels of a panel's row in a 1024 x 768 window (head-up units are pixels there): in
// the row's column to the right margin, from a text's height above its baseline to just below it
// (rows of the capture count from the top).
int lineInk(const Image& image, const SearchPanel::Layout& layout, int row) {
    const int baseline = 768 - static_cast<int>(layout.baseline(row));
    return image.count(1024 - static_cast<int>(layout.column), baseline - 10, 1024 - 10, baseline + 1, isWhite);
}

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
    // A white line for every row of the panel, in its column, on its baseline.
    const SearchPanel::Layout layout = CaeloraRadio::panelLayout();
    for(int row = 0; row < static_cast<int>(layout.rows); ++row) {
        EXPECT_GT(lineInk(image, layout, row), 15) << "row " << row << " on baseline " << layout.baseline(row);
    }
    // The label under the chart.
    EXPECT_GT(image.count(814, 280, 900, 292, isWhite), 20);

    // The next statuses move the bars.
    ASSERT_TRUE(orvtest::waitUntil([&] { return barHeights(capture(id)) != first; }, 30.0)) << log();

    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0) << log();
    EXPECT_EQ(simulator.stop(), 0);
}

TEST_F(ProgramTest, GravityProgramShowsItsSearchAndSaysWhenTheStatusesStop) {
    prepareSlot({"--no-segment"});
    start();
    const unsigned long id = window();
    ASSERT_NE(id, 0ul) << log();
    // The state line on the first row's baseline, ending at the margin, so reaching left of the
    // rows' column.
    const SearchPanel::Layout layout = CaeloraGravity::panelLayout();
    const int stateRow = 768 - static_cast<int>(layout.baseline(0));
    const int column = 1024 - static_cast<int>(layout.column);
    const auto stateLineShown = [&](const Image& image) {
        return image.count(column - 55, stateRow - 11, column - 5, stateRow + 3, isWhite) > 10;
    };
    Image image;
    ASSERT_TRUE(orvtest::waitUntil(
        [&] {
            image = capture(id);
            return image.width == 1024 && stateLineShown(image);
        },
        30.0))
        << log();
    EXPECT_EQ(image.count(0, 0, 1024, 768, isCyan), 0);

    // A sky sweep of a minute: the marker moves a few degrees a second.
    auto simulator = std::make_unique<orvtest::RunningSimulator>(
        slot().path(), std::vector<std::string>{"--rate", "1", "--sweep-seconds", "60"});
    ASSERT_TRUE(simulator->ready()) << simulator->err();
    ASSERT_TRUE(orvtest::waitUntil(
        [&] {
            image = capture(id);
            return image.width == 1024 && !stateLineShown(image) && image.count(0, 0, 1024, 768, isCyan) > 30;
        },
        30.0))
        << log();
    // The clock above the rows, and a line for every row.
    for(int row = -static_cast<int>(layout.linesAbove); row < static_cast<int>(layout.rows); ++row) {
        EXPECT_GT(lineInk(image, layout, row), 15) << "row " << row << " on baseline " << layout.baseline(row);
    }
    const auto cyanCentre = [](const Image& shot) {
        double x = 0;
        int n = 0;
        for(int y = 0; y < shot.height; ++y)
            for(int c = 0; c < shot.width; ++c)
                if(isCyan(shot.at(c, y)[0], shot.at(c, y)[1], shot.at(c, y)[2])) x += c, ++n;
        return n ? x / n : -1.0;
    };
    const double first = cyanCentre(image);
    ASSERT_TRUE(orvtest::waitUntil([&] { return std::abs(cyanCentre(capture(id)) - first) > 3; }, 30.0)) << log();

    // The science application goes: after a few update periods one line on the first
    // baseline says so, and the progress line (the third row) is gone.
    EXPECT_EQ(simulator->stop(), 0);
    ASSERT_TRUE(orvtest::waitUntil(
        [&] {
            image = capture(id);
            return image.width == 1024 && lineInk(image, layout, 0) > 15 && lineInk(image, layout, 2) == 0;
        },
        60.0))
        << log();
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0) << log();
}
