// Where the window goes on the screen: full screen covers the whole screen on an X server where
// no window manager runs (a kiosk, a bare X session), and a window is placed and sized within the
// usable area the desktop announces on the root window (_NET_WORKAREA).
#include "ProgramRun.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace orvtest;

namespace {

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// The window's place on the screen and its size, as the X server has them.
bool geometryOf(Display* display, unsigned long id, Geometry& geometry) {
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if(XGetGeometry(display, id, &root, &x, &y, &width, &height, &border, &depth) == 0) return false;
    if(XTranslateCoordinates(display, id, root, 0, 0, &geometry.x, &geometry.y, &child) == 0) return false;
    geometry.width = static_cast<int>(width);
    geometry.height = static_cast<int>(height);
    return true;
}

// The test's own connection to the program's X server, held for the whole test: the server
// keeps the root window's properties while a client is connected.
class ScreenTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr);
    }
    void TearDown() override {
        if(m_display != nullptr) {
            XDeleteProperty(m_display, DefaultRootWindow(m_display), XInternAtom(m_display, "_NET_WORKAREA", False));
            XCloseDisplay(m_display);
        }
        ProgramTest::TearDown();
    }

    Geometry waitForGeometry(unsigned long id, int width, int height) {
        Geometry geometry;
        waitUntil(
            [&] { return geometryOf(m_display, id, geometry) && geometry.width == width && geometry.height == height; },
            30.0);
        return geometry;
    }

    Display* m_display = nullptr;
};

// No window manager on the test's server: SDL's switch to full screen asks for one, and nothing
// answers. The window covers the screen itself, and the frame shows the head-up display laid out
// for the whole screen: the logo at the upper left, the volunteer's lines at the upper right,
// the OpenCL logo at the lower left.
TEST_F(ScreenTest, FullScreenWithoutAWindowManagerCoversTheScreen) {
    prepareSlot();
    start({"--demo"});
    const unsigned long id = window();
    ASSERT_NE(id, 0ul);
    ASSERT_TRUE(
        waitForLog("INFO : WindowManager::toggleFullscreen() : no window manager: the window covers the "
                   "display itself\n"))
        << log();
    const Geometry geometry = waitForGeometry(id, kScreenWidth, kScreenHeight);
    std::printf("full screen: %d x %d at %d, %d\n", geometry.width, geometry.height, geometry.x, geometry.y);
    EXPECT_EQ(geometry.width, kScreenWidth);
    EXPECT_EQ(geometry.height, kScreenHeight);
    EXPECT_EQ(geometry.x, 0);
    EXPECT_EQ(geometry.y, 0);
    ASSERT_TRUE(waitForLog("m_aspect = 1280/1024")) << log();
    // The sky's layers off: only the head-up elements are lit.
    ASSERT_TRUE(hideSky());
    Image image;
    ASSERT_TRUE(captureUntil(id, image,
                             [](const Image& i) {
                                 return i.width == kScreenWidth && i.height == kScreenHeight &&
                                        i.count(kScreenWidth / 4, kScreenHeight / 4, 3 * kScreenWidth / 4,
                                                3 * kScreenHeight / 4, isLit) == 0;
                             }))
        << "no frame of the whole screen without the sky\n"
        << log();
    // The head-up display at 1024 / 768 of its size: the logo within 13..251 x 13..167, the lines
    // right-aligned 13 from the right edge, the OpenCL logo above the bottom.
    EXPECT_GT(image.count(0, 0, 260, 180, isLit), 2000) << "no logo at the upper left";
    EXPECT_GT(image.count(kScreenWidth - 500, 0, kScreenWidth - 8, 160, isLit), 1500) << "no user lines at the right";
    EXPECT_EQ(image.count(kScreenWidth - 12, 0, kScreenWidth, 160, isLit), 0) << "a user line past the right margin";
    EXPECT_GT(image.count(0, kScreenHeight - 160, 320, kScreenHeight, isLit), 1500) << "no logo at the lower left";
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0) << log();
}

struct WorkAreaCase {
    const char* name;
    long area[4];                  // x, y, width, height of the usable area
    std::vector<std::string> size; // simulator options for the preferred size
    int width, height;             // the window's size
    bool clamped;                  // a preferred side larger than the area, with its warning
};

void PrintTo(const WorkAreaCase& c, std::ostream* out) { *out << c.name; }

class WorkArea : public ScreenTest, public ::testing::WithParamInterface<WorkAreaCase> {};

// The desktop's panels (here announced by the test on the root window) are not covered: the
// window opens within the usable area, in its middle, no larger than it.
TEST_P(WorkArea, TheWindowOpensWithinTheUsableArea) {
    const WorkAreaCase& c = GetParam();
    XChangeProperty(m_display, DefaultRootWindow(m_display), XInternAtom(m_display, "_NET_WORKAREA", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(c.area), 4);
    XSync(m_display, False);
    prepareSlot(c.size);
    start();
    const unsigned long id = window();
    ASSERT_NE(id, 0ul);
    ASSERT_TRUE(waitForLog("Caelora::resize()")) << log();
    const Geometry geometry = waitForGeometry(id, c.width, c.height);
    std::printf("%s: %d x %d at %d, %d in %ld x %ld at %ld, %ld\n", c.name, geometry.width, geometry.height, geometry.x,
                geometry.y, c.area[2], c.area[3], c.area[0], c.area[1]);
    EXPECT_EQ(geometry.width, c.width);
    EXPECT_EQ(geometry.height, c.height);
    EXPECT_GE(geometry.x, c.area[0]);
    EXPECT_GE(geometry.y, c.area[1]);
    EXPECT_LE(geometry.x + geometry.width, c.area[0] + c.area[2]);
    EXPECT_LE(geometry.y + geometry.height, c.area[1] + c.area[3]);
    // In the middle of the area.
    EXPECT_NEAR(geometry.x - c.area[0], c.area[0] + c.area[2] - (geometry.x + geometry.width), 1);
    EXPECT_NEAR(geometry.y - c.area[1], c.area[1] + c.area[3] - (geometry.y + geometry.height), 1);
    EXPECT_EQ(log().find("is more than the display allows") != std::string::npos, c.clamped) << log();
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0) << log();
}

INSTANTIATE_TEST_SUITE_P(Areas, WorkArea,
                         ::testing::Values(WorkAreaCase{"panel_at_the_top", {0, 100, 1280, 800}, {}, 1024, 768, false},
                                           WorkAreaCase{"panel_at_the_left_and_a_bar_below",
                                                        {200, 0, 1080, 700},
                                                        {"--width", "1200", "--height", "900"},
                                                        1080,
                                                        700,
                                                        true}),
                         [](const ::testing::TestParamInfo<WorkAreaCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
