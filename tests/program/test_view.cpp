// The view under real X input, from the program's own pixels: four left drags of half the
// window turn the sky once round, the wheel zooms in on the Earth, a window resize keeps a layer
// switched off and the zoom, without a warning, F1 shows and hides the help, a credit raised
// in the init data reaches the head-up display, and the pointer names the pulsars it rests by.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace orvtest;

namespace {

// The constellation lines' dim olive (0.2, 0.2, 0), which no other layer draws.
bool isConstellationLine(int r, int g, int b) { return r >= 35 && r <= 70 && std::abs(r - g) <= 6 && b <= 8; }

int ocean(const Image& image) { return image.count(0, 0, image.width, image.height, isOceanBlue); }
int constellationLines(const Image& image) { return image.count(0, 0, image.width, image.height, isConstellationLine); }

// The share of the constellation lines' pixels of `a` that are no line's in `b` (0: the same lines).
double linesMoved(const Image& a, const Image& b) {
    if(a.width != b.width || a.height != b.height) return 1.0;
    int lines = 0, gone = 0;
    for(int y = 0; y < a.height; ++y)
        for(int x = 0; x < a.width; ++x) {
            const unsigned char *p = a.at(x, y), *q = b.at(x, y);
            if(!isConstellationLine(p[0], p[1], p[2])) continue;
            ++lines;
            gone += isConstellationLine(q[0], q[1], q[2]) ? 0 : 1;
        }
    return lines > 0 ? static_cast<double>(gone) / lines : 1.0;
}

// A left drag of half the window's width turns the sky by a quarter turn about the pole: its
// lines leave their places at each of the first three such drags and, at the fourth (a whole
// turn), are all back where they were. The pointer moves back between the drags with no button
// held, which turns nothing.
TEST_F(ProgramTest, FourLeftDragsOfHalfTheWindowTurnTheSkyOnceRound) {
    prepareSlot();
    start();
    const unsigned long id = window();
    ASSERT_NE(id, 0ul);
    Image start;
    ASSERT_TRUE(captureUntil(id, start, [](const Image& i) { return i.width == 1024 && constellationLines(i) > 200; }));
    const std::string window = std::to_string(id);
    Image last = start;
    for(int drags = 1; drags <= 4; ++drags) {
        SCOPED_TRACE(drags);
        ASSERT_EQ(xdotool({"mousemove", "--window", window, "256", "384"}).exitCode, 0);
        ASSERT_EQ(xdotool({"mousedown", "1"}).exitCode, 0);
        ASSERT_EQ(xdotool({"mousemove", "--window", window, "768", "384"}).exitCode, 0);
        ASSERT_EQ(xdotool({"mouseup", "1"}).exitCode, 0);
        Image image;
        double fromLast = 0, fromStart = 0;
        // Each quarter turn puts the lines elsewhere than the last one did, and than at start,
        // until the whole turn brings them back.
        EXPECT_TRUE(waitUntil(
            [&] {
                image = capture(id);
                fromLast = linesMoved(last, image);
                fromStart = linesMoved(start, image);
                return fromLast > 0.7 && (drags < 4 ? fromStart > 0.7 : fromStart < 0.02);
            },
            30.0))
            << fromLast << " of the lines' pixels moved from the last drag's places, " << fromStart
            << " from the start's";
        std::printf(
            "[ figures  ] after %d drags: %.3f of the lines' pixels moved from the last places, %.3f from the "
            "start's\n",
            drags, fromLast, fromStart);
        last = image;
    }
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0) << log() << readFile(slot().file("program.err"));
}

// The radio pulsars' magenta (0.8, 0, 0.85), which their names near the pointer are drawn in.
bool isPulsarMagenta(int r, int g, int b) { return r >= 150 && r <= 230 && g <= 40 && b >= 160 && b <= 240; }

// The pointer resting over the plane of the Galaxy (right of the Earth in the start's view) names
// the pulsars beside it in their colour; moved away to empty sky, their names go. Real X motion,
// no button held.
TEST_F(ProgramTest, ThePointerOverTheGalaxysPlaneNamesItsPulsars) {
    prepareSlot();
    start();
    const unsigned long id = window();
    ASSERT_NE(id, 0ul);
    // Right of and below the pointer at (655, 300), where the names stand, stacked downwards.
    auto named = [](const Image& i) { return i.count(655, 285, 820, 360, isPulsarMagenta); };
    Image image;
    ASSERT_TRUE(captureUntil(id, image, [](const Image& i) { return i.width == 1024 && constellationLines(i) > 200; }));
    const std::string window = std::to_string(id);
    // Above the sphere at the top: nothing is named there.
    ASSERT_EQ(xdotool({"mousemove", "--window", window, "512", "8"}).exitCode, 0);
    ASSERT_TRUE(waitForMoreFrames(2));
    const int before = named(capture(id));
    ASSERT_EQ(xdotool({"mousemove", "--window", window, "655", "300"}).exitCode, 0);
    int shown = before;
    EXPECT_TRUE(waitUntil(
        [&] {
            shown = named(capture(id));
            return shown > before + 60;
        },
        30.0))
        << before << " magenta pixels there before, " << shown << " with the pointer";
    ASSERT_EQ(xdotool({"mousemove", "--window", window, "512", "8"}).exitCode, 0);
    int after = shown;
    EXPECT_TRUE(waitUntil(
        [&] {
            after = named(capture(id));
            return after <= before + 5;
        },
        30.0))
        << before << " magenta pixels there before, " << after << " once the pointer left";
    std::printf("[ figures  ] magenta pixels right of the pointer: %d without names, %d with them\n", before, shown);
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0) << log() << readFile(slot().file("program.err"));
}

TEST_F(ProgramTest, AResizeKeepsASwitchedOffLayerAndTheWheelsZoom) {
    prepareSlot();
    start();
    const unsigned long id = window();
    ASSERT_NE(id, 0ul);
    Image image;
    ASSERT_TRUE(captureUntil(
        id, image, [](const Image& i) { return i.width == 1024 && ocean(i) > 1500 && constellationLines(i) > 200; }));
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
    EXPECT_EQ(waitForExit(), 0) << log() << readFile(slot().file("program.err"));
}

// F1 under real X input shows the help's dark panel in the middle of the window; F1 again hides it.
TEST_F(ProgramTest, F1ShowsAndHidesTheHelp) {
    prepareSlot();
    start();
    const unsigned long id = window();
    ASSERT_NE(id, 0ul);
    // The help's panel: a dark blue-grey over the sky (its colour over black, or over a dim line).
    const auto isPanel = [](int r, int g, int b) { return b >= r + 8 && b >= g + 5 && r < 60 && b < 90 && b > 20; };
    const auto panel = [&](const Image& image) { return image.count(200, 250, 824, 520, isPanel); };
    Image image;
    ASSERT_TRUE(captureUntil(id, image, [](const Image& i) { return i.width == 1024 && ocean(i) > 1500; }));
    const int before = panel(image);
    ASSERT_EQ(xdotool({"mousemove", "--window", std::to_string(id), "512", "384"}).exitCode, 0);
    ASSERT_EQ(xdotool({"key", "F1"}).exitCode, 0);
    int shown = before;
    EXPECT_TRUE(waitUntil(
        [&] {
            shown = panel(capture(id));
            return shown > before + 50000;
        },
        30.0))
        << before << " panel pixels before F1, " << shown << " after";
    ASSERT_EQ(xdotool({"key", "F1"}).exitCode, 0);
    int hidden = shown;
    EXPECT_TRUE(waitUntil(
        [&] {
            hidden = panel(capture(id));
            return hidden < before + 5000;
        },
        30.0))
        << hidden << " panel pixels after F1 again";
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0) << log() << readFile(slot().file("program.err"));
}

// How far the credit line's ink on the screen is from each of two texts' (0: the same, 1: no ink in
// common), over the columns where the two texts differ. The line stands third, right-aligned 10
// pixels from the right edge, at twice its rendered size; its ink is compared with the text's
// column by column, in the rows clear of the lines above and below.
struct LineMatch {
    double toFirst = 1.0, toSecond = 1.0;
};

class CreditLine {
public:
    CreditLine(const std::string& first, const std::string& second, const std::string& prefix) {
        int w = 0, w2 = 0, h = 0, p = 0, d = 0;
        m_ok = userLineSize(first, w, h) && userLineSize(second, w2, h) && w == w2 && userLineSize(prefix, p, h) &&
               userLineSize(first.substr(0, prefix.size() + 2), d, h);
        m_left = 1014 - 2 * w;
        m_top = static_cast<int>(10 + 2 * 1.8 * h);
        m_differFrom = 2 * p;
        m_differTo = 2 * d;
        const int firstRow = static_cast<int>(std::lround(0.1 * h)), lastRow = static_cast<int>(std::lround(0.9 * h));
        m_expected[0] = userLineColumns(first, firstRow, lastRow - 1);
        m_expected[1] = userLineColumns(second, firstRow, lastRow - 1);
        m_ok = m_ok && static_cast<int>(m_expected[0].size()) >= w && static_cast<int>(m_expected[1].size()) >= w;
        m_rows = {m_top + 2 * firstRow, m_top + 2 * lastRow};
    }
    bool ok() const { return m_ok; }

    LineMatch match(const Image& image) const {
        LineMatch result;
        if(!m_ok || image.width != 1024) return result;
        // The screen's ink down each column of the band.
        std::vector<double> ink(static_cast<size_t>(image.width), 0.0);
        for(int y = m_rows.first; y < m_rows.second; ++y)
            for(int x = 0; x < image.width; ++x) {
                const unsigned char* p = image.at(x, y);
                ink[static_cast<size_t>(x)] += std::min(p[0], std::min(p[1], p[2]));
            }
        double* distances[] = {&result.toFirst, &result.toSecond};
        for(int text = 0; text < 2; ++text) {
            // The best of a few pixels' shift: the line's place is rounded.
            for(int shift = -3; shift <= 3; ++shift) {
                double differ = 0, total = 0;
                for(int x = m_differFrom; x < m_differTo; ++x) {
                    const int screen = m_left + shift + x;
                    if(screen < 0 || screen >= image.width) continue;
                    // Each rendered pixel two screen pixels wide and two high.
                    const double expected = 2.0 * m_expected[text][static_cast<size_t>(x / 2)];
                    differ += std::fabs(ink[static_cast<size_t>(screen)] - expected);
                    total += ink[static_cast<size_t>(screen)] + expected;
                }
                if(total > 0) *distances[text] = std::min(*distances[text], differ / total);
            }
        }
        return result;
    }

private:
    bool m_ok = false;
    int m_left = 0, m_top = 0, m_differFrom = 0, m_differTo = 0;
    std::pair<int, int> m_rows;
    std::vector<double> m_expected[2];
};

// The init data's credit raised while the program runs: the credit line's pixels show the new
// figure where the old one stood (the program reads the init data once a second).
TEST_F(ProgramTest, ARaisedCreditReachesThePixels) {
    const std::string before = "Project Credit: 12345.67", after = "Project Credit: 21345.67";
    const CreditLine line(before, after, "Project Credit: ");
    ASSERT_TRUE(line.ok());
    prepareSlot({"--user-credit", "12345.67"});
    start();
    const unsigned long id = window();
    ASSERT_NE(id, 0ul);
    LineMatch match;
    ASSERT_TRUE(waitUntil(
        [&] {
            match = line.match(capture(id));
            return match.toFirst < 0.6 * match.toSecond;
        },
        30.0))
        << "the start's credit: " << match.toFirst << " from it, " << match.toSecond << " from the raised one";
    std::printf("[ figures  ] the start's credit line: %.3f from its text, %.3f from the raised one's\n", match.toFirst,
                match.toSecond);

    prepareSlot({"--user-credit", "21345.67"});
    const double rewrittenAt = monotonicSeconds();
    EXPECT_TRUE(waitUntil(
        [&] {
            match = line.match(capture(id));
            return match.toSecond < 0.6 * match.toFirst;
        },
        30.0))
        << "after the rewrite: " << match.toSecond << " from the raised credit, " << match.toFirst << " from the old";
    std::printf(
        "[ figures  ] the raised credit on the screen %.2f s after the init data was rewritten: %.3f from "
        "its text, %.3f from the old one's\n",
        monotonicSeconds() - rewrittenAt, match.toSecond, match.toFirst);
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0) << log() << readFile(slot().file("program.err"));
}

} // namespace
