// Light on the volunteer's machine, seen from outside: the real program on a private X server
// draws no frame while nobody can see its window (unmapped, minimized under a window manager,
// fully covered) while its BOINC updates go on, and draws again as soon as it is shown; an
// embedded window (BOINC's screensaver reparents it) keeps drawing; the first frame comes before
// the first timer interval; the peak memory stays under a limit.
#include "FrameClock.h"
#include "ProgramRun.h"
#include "RunningProgram.h"
#include "TestSupport.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace orvtest;

namespace {

const char* const kIncompatible = "Incompatible shared memory data encountered!";
const char* const kStops = "INFO : WindowVisibility::update() : the window cannot be seen, drawing stops";
const char* const kGoesOn = "INFO : WindowVisibility::update() : the window can be seen again, drawing goes on";

bool tool(const std::vector<std::string>& argv) { return xtool(argv).exitCode == 0; }

// An X connection of the test's own, for the windows a case makes.
struct XConnection {
    Display* display = XOpenDisplay(nullptr);
    ~XConnection() {
        if(display != nullptr) XCloseDisplay(display);
    }
    Window window(int width, int height, bool overrideRedirect) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = overrideRedirect ? True : False;
        attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
        const Window made = XCreateWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, CopyFromParent,
                                          InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(display, made);
        XSync(display, False);
        return made;
    }
};

// How a case hides the window and shows it again.
struct Hiding {
    const char* name;
    bool windowManager;
    std::function<bool(unsigned long window, XConnection& x)> hide;
    std::function<bool(unsigned long window, XConnection& x)> show;
};

// gtest prints a case by its name.
void PrintTo(const Hiding& hiding, std::ostream* out) { *out << hiding.name; }

Window g_cover = 0;

const Hiding kHidings[] = {
    {"unmapped", false,
     [](unsigned long w, XConnection&) {
         return tool({"xdotool", "windowunmap", "--sync", std::to_string(w)});
     },
     [](unsigned long w, XConnection&) {
         return tool({"xdotool", "windowmap", "--sync", std::to_string(w)});
     }},
    {"minimized under openbox", true,
     [](unsigned long w, XConnection&) {
         return tool({"xdotool", "windowminimize", "--sync", std::to_string(w)});
     },
     [](unsigned long w, XConnection&) {
         return tool({"xdotool", "windowactivate", "--sync", std::to_string(w)});
     }},
    {"covered by another window", false,
     [](unsigned long, XConnection& x) {
         g_cover = x.window(kScreenWidth, kScreenHeight, true);
         return g_cover != 0;
     },
     [](unsigned long, XConnection& x) {
         XDestroyWindow(x.display, g_cover);
         XSync(x.display, False);
         return true;
     }},
};

class Visibility : public ::testing::TestWithParam<Hiding> {
protected:
    // A window manager on the private server, until the test ends.
    void startWindowManager() {
        m_windowManager = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"}, m_slot.path(), std::vector<std::string>{},
            m_slot.file("openbox.out"), m_slot.file("openbox.err"));
        ASSERT_TRUE(waitUntil(
            [] {
                return xtool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).out.find("window id") != std::string::npos;
            },
            60.0))
            << readFile(m_slot.file("openbox.err"));
    }
    ScratchDir m_slot;
    std::unique_ptr<BackgroundProcess> m_windowManager;
};

std::string name(const ::testing::TestParamInfo<Hiding>& info) {
    std::string text = info.param.name;
    for(char& c : text)
        if(!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return text;
}

} // namespace

TEST_P(Visibility, NoFramesWhileHiddenUpdatesGoOnAndShownDrawsAtOnce) {
    const Hiding& hiding = GetParam();
    if(hiding.windowManager) {
        ASSERT_NO_FATAL_FAILURE(startWindowManager());
    }
    // A status the program rejects at every BOINC update; with the repeat count's interval
    // shorter than an update's, each update leaves a line (the message or its count).
    RunningSimulator status(m_slot.path(), {"--fault", "truncated"});
    ASSERT_TRUE(status.ready()) << status.err();
    RunningProgram program(m_slot.path(), {}, {}, {"ORV_LOG_REPEAT_SECONDS=0.1"});
    const unsigned long window = program.window(60.0);
    ASSERT_NE(window, 0ul) << program.err();
    ASSERT_TRUE(program.waitForFrames(3, 60.0)) << program.err();
    XConnection x;
    ASSERT_NE(x.display, nullptr);

    ASSERT_TRUE(hiding.hide(window, x));
    ASSERT_TRUE(waitUntil([&] { return program.log().find(kStops) != std::string::npos; }, 60.0)) << program.log();
    const unsigned long long hidden = program.frames();
    const size_t updates = countLines(program.diagnostics(), kIncompatible);
    ASSERT_TRUE(waitUntil([&] { return countLines(program.diagnostics(), kIncompatible) >= updates + 3; }, 60.0))
        << "BOINC updates stopped while hidden";
    EXPECT_EQ(program.frames(), hidden) << "frames drawn while nobody could see them";
    ASSERT_TRUE(program.running());

    const FrameClock before = readFrameClock(m_slot.path());
    ASSERT_TRUE(hiding.show(window, x));
    ASSERT_TRUE(waitUntil([&] { return program.log().find(kGoesOn) != std::string::npos; }, 60.0)) << program.log();
    ASSERT_TRUE(program.waitForFrames(hidden + 1, 60.0));
    // The first frame after showing is the redraw of the show itself, not the next tick's.
    EXPECT_GT(readFrameClock(m_slot.path()).unpaced, before.unpaced);
    EXPECT_TRUE(program.waitForFrames(hidden + 3, 60.0)) << "the timer's frames go on";
    EXPECT_TRUE(program.running());
}

INSTANTIATE_TEST_SUITE_P(Hidings, Visibility, ::testing::ValuesIn(kHidings), name);

// Covered as soon as it is mapped, while the scene is still being built: no frame is drawn from
// then on, though the BOINC updates go on, and uncovered it draws at once.
TEST(CoveredAtStart, DrawsNothingUntilUncovered) {
    ScratchDir slot;
    RunningSimulator status(slot.path(), {"--fault", "truncated"});
    ASSERT_TRUE(status.ready()) << status.err();
    RunningProgram program(slot.path(), {}, {}, {"ORV_LOG_REPEAT_SECONDS=0.1"});
    ASSERT_NE(program.window(60.0), 0ul) << program.err();
    XConnection x;
    ASSERT_NE(x.display, nullptr);
    const Window cover = x.window(kScreenWidth, kScreenHeight, true);
    ASSERT_TRUE(waitUntil([&] { return program.log().find(kStops) != std::string::npos; }, 60.0)) << program.log();
    const unsigned long long covered = program.frames();
    const size_t updates = countLines(program.diagnostics(), kIncompatible);
    ASSERT_TRUE(waitUntil([&] { return countLines(program.diagnostics(), kIncompatible) >= updates + 3; }, 60.0))
        << "BOINC updates stopped while covered";
    EXPECT_EQ(program.frames(), covered) << "frames drawn while nobody could see them";
    std::printf("[ figure ] frames drawn before the cover took effect: %llu\n", covered);
    XDestroyWindow(x.display, cover);
    XSync(x.display, False);
    EXPECT_TRUE(program.waitForFrames(covered + 2, 60.0)) << program.log();
}

// BOINC's screensaver reparents the window into its own and gives it its size: it keeps drawing.
TEST(EmbeddedWindow, KeepsDrawingInsideAnotherWindow) {
    ScratchDir slot;
    RunningSimulator status(slot.path(), {});
    ASSERT_TRUE(status.ready()) << status.err();
    RunningProgram program(slot.path());
    const unsigned long window = program.window(60.0);
    ASSERT_NE(window, 0ul) << program.err();
    ASSERT_TRUE(program.waitForFrames(3, 60.0)) << program.err();

    XConnection x;
    ASSERT_NE(x.display, nullptr);
    const Window parent = x.window(800, 600, false);
    XReparentWindow(x.display, window, parent, 0, 0);
    XResizeWindow(x.display, window, 800, 600);
    XSync(x.display, False);
    ASSERT_TRUE(waitUntil(
        [&] { return program.log().find("Caelora::resize() : m_aspect = 800/600") != std::string::npos; }, 60.0))
        << program.log();
    const unsigned long long embedded = program.frames();
    EXPECT_TRUE(program.waitForFrames(embedded + 5, 60.0)) << "an embedded window must keep drawing";
    EXPECT_TRUE(program.running());
}

// At 1 frame per second the first frame does not wait for the frame interval: it comes as soon
// as the scene is built, before the loop adds its timer (the order of two moments of the
// program's own process, which no load changes). No timer ticks at the frame rate; the one timer
// is the BOINC update's, first due just after the next whole second of the clock.
TEST(FirstFrame, ComesAsSoonAsTheSceneIsBuiltAtOneFramePerSecond) {
    ScratchDir slot;
    RunningSimulator status(slot.path(), {"--fps", "1"});
    ASSERT_TRUE(status.ready()) << status.err();
    RunningProgram program(slot.path());
    ASSERT_TRUE(waitUntil(
        [&] {
            const FrameClock c = readFrameClock(slot.path());
            return (c.frames >= 1 && c.timerAddedNs != 0) || !program.running();
        },
        120.0))
        << program.err();
    const FrameClock clock = readFrameClock(slot.path());
    ASSERT_GE(clock.frames, 1u);
    // WindowManager::boincUpdateDelay: at most a second and its 5 ms.
    ASSERT_GT(clock.timerIntervalMs, 0u);
    ASSERT_LE(clock.timerIntervalMs, 1005u) << "the BOINC update timer, due at the next whole second";
    const double afterTimer = (static_cast<double>(clock.firstFrameNs) - static_cast<double>(clock.timerAddedNs)) / 1e6;
    std::printf("[ figure ] the first frame %+.1f ms from the moment the loop added its timer\n", afterTimer);
    EXPECT_LT(clock.firstFrameNs, clock.timerAddedNs)
        << "the first frame waited " << afterTimer << " ms for the frame interval after the loop started";
    EXPECT_GE(clock.unpaced, 1u) << "the first frame waited for a render timer event";
}

// The peak resident memory after the scene is built and drawn, under a limit with a margin.
TEST(PeakMemory, StaysUnderTheLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory is no measure";
#endif
    // Mesa's software renderer: 160-163 MiB measured (the floor program drawing the same
    // geometry: 156-159 MiB; the program while it copied its store: 183 MiB).
    const long kLimitKiB = 176 * 1024;
    ScratchDir slot;
    RunningSimulator status(slot.path(), {});
    ASSERT_TRUE(status.ready()) << status.err();
    RunningProgram program(slot.path());
    ASSERT_TRUE(program.waitForFrames(5, 120.0)) << program.err();
    std::ifstream file("/proc/" + std::to_string(program.pid()) + "/status");
    long peakKiB = 0;
    for(std::string line; std::getline(file, line);)
        if(line.rfind("VmHWM:", 0) == 0) peakKiB = std::stol(line.substr(6));
    ASSERT_GT(peakKiB, 0);
    std::printf("peak resident memory: %.1f MiB\n", static_cast<double>(peakKiB) / 1024.0);
    EXPECT_LT(peakKiB, kLimitKiB);
}
