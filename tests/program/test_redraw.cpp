// Frames only when the picture changes, seen from outside: the real program on a private X server
// without backing store (what was covered is lost, as on a desktop with no compositor) presents
// no frame while nothing it shows changes, one frame after a key press, an expose, a status
// change and a resize, frames at the frame rate while the sky rolls, and draws an uncovered part
// of its window again at once.
#include "ProgramRun.h"
#include "RunningProgram.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using orvtest::Image;
using orvtest::ProgramTest;

namespace {

// Every server of this test program keeps nothing of a covered window.
const bool kNoBackingStore = [] {
    orvtest::PrivateDisplay::serverOptions().push_back("-bs");
    return true;
}();

// How long the tests watch for frames that must not come, once the program has settled.
const double kQuietSeconds = 3.0;
// How long the start hint stays (HelpOverlay::HINT_SECONDS).
const double kHintSeconds = 10.0;

// A window of the test's own over part of the program's, white, without a window manager.
class Cover {
public:
    Cover(int x, int y, int width, int height) : m_display(XOpenDisplay(nullptr)) {
        if(m_display == nullptr) return;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = WhitePixel(m_display, DefaultScreen(m_display));
        m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), x, y, width, height, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(m_display, m_window);
        XSync(m_display, False);
    }
    ~Cover() { remove(); }
    Cover(const Cover&) = delete;
    Cover& operator=(const Cover&) = delete;
    bool made() const { return m_display != nullptr; }
    void remove() {
        if(m_display == nullptr) return;
        XDestroyWindow(m_display, m_window);
        XSync(m_display, False);
        XCloseDisplay(m_display);
        m_display = nullptr;
    }

private:
    Display* m_display;
    Window m_window = 0;
};

bool isWhite(int r, int g, int b) { return r > 240 && g > 240 && b > 240; }

// Where the window's upper left corner lies on the screen.
bool screenPosition(unsigned long window, int& x, int& y) {
    Display* display = XOpenDisplay(nullptr);
    if(display == nullptr) return false;
    Window child = 0;
    const bool found = XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    XCloseDisplay(display);
    return found;
}

class Redraw : public ProgramTest {
public:
    // For the cases' changes.
    using ProgramTest::prepareSlot;
    using ProgramTest::xdotool;

protected:
    // The program at its defaults but with the search information (and its clock) hidden, in a
    // slot without a status: nothing it shows changes by itself for a long while. Returns once
    // the frames of the start (the first, the window's exposure when mapped) and of the key are
    // drawn.
    void startQuiet() {
        prepareSlot({"--no-segment"});
        start();
        m_window = window();
        ASSERT_NE(m_window, 0ul) << log();
        ASSERT_TRUE(waitForMoreFrames(1)) << log();
        // The start hint ("F1: keys and mouse") goes ten seconds after the first frame, with a
        // frame of its own: that one is awaited too.
        const double hintGone = orvtest::monotonicSeconds() + kHintSeconds;
        // The pointer over the window, where the keys go.
        ASSERT_EQ(xdotool({"mousemove", "--window", std::to_string(m_window), "500", "400"}).exitCode, 0);
        ASSERT_EQ(xdotool({"key", "i"}).exitCode, 0);
        orvtest::waitUntil([&] { return orvtest::monotonicSeconds() > hintGone || !running(); }, 2 * kHintSeconds);
        ASSERT_TRUE(becomesQuiet(60.0)) << "frames go on at the start";
    }

    // Presses `key` and waits for the frame it brings.
    bool pressAndSee(const std::string& key) {
        const unsigned long long before = frames();
        if(xdotool({"key", key}).exitCode != 0) return false;
        return orvtest::waitUntil([&] { return frames() > before || !running(); }, 60.0) && frames() > before;
    }

    // True when no frame comes for kQuietSeconds.
    bool staysQuiet() {
        const unsigned long long before = frames();
        orvtest::sleepSeconds(kQuietSeconds);
        return frames() == before && running();
    }

    // True once kQuietSeconds pass without a frame, within `limit` seconds.
    bool becomesQuiet(double limit) {
        const double end = orvtest::monotonicSeconds() + limit;
        while(orvtest::monotonicSeconds() < end) {
            if(staysQuiet()) return true;
        }
        return false;
    }

    unsigned long m_window = 0;
};

TEST_F(Redraw, TheServerKeepsNothingOfACoveredWindow) {
    EXPECT_NE(orvtest::xtool({"xdpyinfo"}).out.find("backing-store NO"), std::string::npos);
}

TEST_F(Redraw, NoFrameWhileNothingChanges) {
    ASSERT_NO_FATAL_FAILURE(startQuiet());
    EXPECT_TRUE(staysQuiet()) << "frames while nothing changed";
    // The loop still answers at once.
    EXPECT_TRUE(pressAndSee("c")) << log();
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0) << log();
}

struct Change {
    const char* name;
    std::function<bool(Redraw& test, unsigned long window)> make;
    // Quiet again after its one frame (a resize too: it keeps the scene as it was, the hidden
    // clock hidden).
    bool quietAfter;
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

class OneFrame : public Redraw, public ::testing::WithParamInterface<Change> {};

// Each change brings its frame, and then the program is quiet again: one frame, not a run of them.
TEST_P(OneFrame, PerChange) {
    ASSERT_NO_FATAL_FAILURE(startQuiet());
    const unsigned long long before = frames();
    ASSERT_TRUE(GetParam().make(*this, m_window));
    EXPECT_TRUE(orvtest::waitUntil([&] { return frames() > before; }, 60.0)) << "no frame for the change";
    if(GetParam().quietAfter) {
        const unsigned long long after = frames();
        EXPECT_TRUE(staysQuiet()) << "frames after the change's";
        EXPECT_EQ(after, before + 1) << "more than one frame for the change";
    }
    EXPECT_TRUE(running());
}

const Change kChanges[] = {
    {"KeyPress",
     [](Redraw& test, unsigned long) {
         return test.xdotool({"key", "c"}).exitCode == 0;
     },
     true},
    {"Expose",
     [](Redraw&, unsigned long window) {
         // A window over a corner of the program's, then gone: the X server asks for the corner.
         int x = 0, y = 0;
         if(!screenPosition(window, x, y)) return false;
         Cover cover(x, y, 200, 150);
         return cover.made();
     },
     true},
    {"StatusChange",
     [](Redraw& test, unsigned long) {
         // The first status: the marker appears (it turns stale only ten seconds later).
         test.prepareSlot();
         return true;
     },
     true},
    {"Resize",
     [](Redraw& test, unsigned long window) {
         return test.xdotool({"windowsize", "--sync", std::to_string(window), "800", "600"}).exitCode == 0;
     },
     true}};

INSTANTIATE_TEST_SUITE_P(Changes, OneFrame, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

// While the sky rolls every frame differs: frames come at the rate (20 a second, the measured
// rate is printed; a loaded machine may reach less), and stop when the roll stops.
TEST_F(Redraw, TheRollBringsFramesAtTheRate) {
    ASSERT_NO_FATAL_FAILURE(startQuiet());
    const unsigned long long before = frames();
    const double start = orvtest::monotonicSeconds();
    ASSERT_EQ(xdotool({"key", "h"}).exitCode, 0);
    ASSERT_TRUE(waitForMoreFrames(40)) << log();
    const double rate = static_cast<double>(frames() - before) / (orvtest::monotonicSeconds() - start);
    std::cout << "[ figures  ] rolling: " << rate << " frames per second at 20" << std::endl;
    ASSERT_EQ(xdotool({"key", "h"}).exitCode, 0);
    // The frames drawn before the key was taken, then none.
    EXPECT_TRUE(becomesQuiet(60.0)) << "frames after the roll stopped";
}

// The corner the cover took is drawn again at once: right after the cover has gone, the screen
// shows there what it showed before (not the cover's white, which the X server leaves where it
// keeps nothing). The screen is read, not the window: what the volunteer sees.
TEST_F(Redraw, AnUncoveredCornerIsDrawnAgain) {
    ASSERT_NO_FATAL_FAILURE(startQuiet());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const unsigned long root = DefaultRootWindow(display);
    XCloseDisplay(display);
    // The window's upper left corner on the screen, with the logo in it.
    int x = 0, y = 0;
    ASSERT_TRUE(screenPosition(m_window, x, y));
    const int w = 200, h = 150;
    const Image before = capture(root);
    ASSERT_EQ(before.width, orvtest::kScreenWidth) << log();
    ASSERT_GT(before.count(x, y, x + w, y + h, orvtest::isLit), 500) << "the logo";
    const unsigned long long framesBefore = frames();
    {
        Cover cover(x, y, w, h);
        ASSERT_TRUE(cover.made());
        const Image covered = capture(root);
        EXPECT_GT(covered.count(x, y, x + w, y + h, isWhite), w * h * 9 / 10) << "the cover shows";
    }
    ASSERT_TRUE(orvtest::waitUntil([&] { return frames() > framesBefore; }, 60.0)) << "no frame for the expose";
    const Image after = capture(root);
    ASSERT_EQ(after.width, orvtest::kScreenWidth);
    // The logo's lettering is white too.
    EXPECT_LT(after.count(x, y, x + w, y + h, isWhite), before.count(x, y, x + w, y + h, isWhite) + 100)
        << "the corner stayed white";
    int same = 0;
    for(int row = y; row < y + h; ++row)
        for(int column = x; column < x + w; ++column)
            same += std::equal(before.at(column, row), before.at(column, row) + 3, after.at(column, row));
    EXPECT_GT(same, w * h * 95 / 100) << "the corner as before";
}

} // namespace
