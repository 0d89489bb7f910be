// The program's window in another program's window, as BOINC's screensaver holds it: it takes the
// parent's whole area when it is reparented and whenever the parent's size changes, it ends when
// the parent goes (within the launcher's grace time too), and a second window of the program
// opens beside the first, not on it.
#include "ErrorHandler.h"
#include "PrivateDisplayEnvironment.h"
#include "RunningProgram.h"
#include "TestSupport.h"

#include <X11/Xlib.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <string>
#include <vector>

using orvtest::readFile;
using orvtest::RunningProgram;
using orvtest::ScratchDir;
using orvtest::waitUntil;

namespace {

void simulateOnce(const ScratchDir& slot) {
    const orvtest::ProcessResult run = orvtest::runProcess(
        {ORV_SIMULATOR_PATH, "--slot-dir", slot.path(), "--once", "--quiet"}, slot.path(), {}, 30.0);
    ASSERT_EQ(run.exitCode, 0) << run.err;
}

struct XConnection {
    Display* display = XOpenDisplay(nullptr);
    ~XConnection() {
        if(display != nullptr) XCloseDisplay(display);
    }
    Window host(int width, int height) {
        const Window made = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
        XMapWindow(display, made);
        XSync(display, False);
        return made;
    }
    // The window's place in its parent and its size.
    bool geometry(Window window, int& x, int& y, int& width, int& height) {
        XWindowAttributes attributes;
        if(XGetWindowAttributes(display, window, &attributes) == 0) return false;
        x = attributes.x;
        y = attributes.y;
        width = attributes.width;
        height = attributes.height;
        return true;
    }
    bool fills(Window window, int width, int height) {
        int x = -1, y = -1, w = 0, h = 0;
        return geometry(window, x, y, w, h) && x == 0 && y == 0 && w == width && h == height;
    }
    bool onScreenAt(Window window, int& x, int& y) {
        Window child = 0;
        return XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0;
    }
};

struct Size {
    int width;
    int height;
};

// Reparented somewhere inside the host and left at its own size, the window takes the host's
// whole area; then it follows every size the host is given, a quick run of them included (the
// last one wins).
TEST(Embedded, TakesTheParentsWholeAreaAndFollowsItsSize) {
    ScratchDir slot;
    simulateOnce(slot);
    RunningProgram program(slot.path());
    const unsigned long window = program.window(60.0);
    ASSERT_NE(window, 0ul) << program.err();
    ASSERT_TRUE(program.waitForFrames(1, 60.0)) << program.err();
    XConnection x;
    ASSERT_NE(x.display, nullptr);
    const Window host = x.host(900, 700);
    XReparentWindow(x.display, window, host, 37, 21);
    XSync(x.display, False);
    ASSERT_TRUE(waitUntil([&] { return x.fills(window, 900, 700); }, 60.0)) << program.log();
    EXPECT_TRUE(waitUntil([&] { return program.log().find("m_aspect = 900/700") != std::string::npos; }, 60.0))
        << program.log();
    const Size steps[] = {{640, 480}, {1280, 1024}, {300, 900}};
    for(const Size& size : steps) {
        XResizeWindow(x.display, host, size.width, size.height);
        XSync(x.display, False);
        EXPECT_TRUE(waitUntil([&] { return x.fills(window, size.width, size.height); }, 60.0))
            << size.width << " x " << size.height;
    }
    for(int width = 500; width <= 1200; width += 50) XResizeWindow(x.display, host, width, 600);
    XSync(x.display, False);
    EXPECT_TRUE(waitUntil([&] { return x.fills(window, 1200, 600); }, 60.0));
    EXPECT_TRUE(waitUntil([&] { return program.log().find("m_aspect = 1200/600") != std::string::npos; }, 60.0));
    ASSERT_TRUE(program.waitForMoreFrames(2, 60.0)) << program.log();
    XDestroyWindow(x.display, host);
    XSync(x.display, False);
    ASSERT_TRUE(program.waitForExit(30.0)) << program.log();
    EXPECT_EQ(program.exitCode(), 0) << program.err();
    EXPECT_NE(program.log().find("normal exit: the window"), std::string::npos) << program.log();
}

// A launcher that ends at once (a screensaver's helper), and a screensaver whose window goes
// within the program's first seconds: the window's end still ends the program, cleanly.
TEST(Embedded, EndedWithinTheLaunchersGraceTimeStillEndsTheProgram) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    ScratchDir slot;
    simulateOnce(slot);
    const std::string pidFile = slot.file("program.pid");
    orvtest::BackgroundProcess launcher(
        {"/bin/sh", "-c", "\"$1\" & echo $! > \"$2\"", "launcher", ORV_PROGRAM_PATH, pidFile}, slot.path(),
        {"LIBGL_ALWAYS_SOFTWARE=1"}, slot.file("launcher.out"), slot.file("launcher.err"));
    ASSERT_TRUE(launcher.waitForExit(30.0));
    const pid_t pid = static_cast<pid_t>(std::stol(readFile(pidFile)));
    const unsigned long window = orvtest::waitForWindow("orvanta_graphics", 60.0);
    ASSERT_NE(window, 0ul);
    XConnection x;
    ASSERT_NE(x.display, nullptr);
    const Window host = x.host(800, 600);
    XReparentWindow(x.display, window, host, 0, 0);
    XSync(x.display, False);
    XDestroyWindow(x.display, host);
    XSync(x.display, False);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string log = readFile(slot.file(ErrorHandler::LOG_FILE_NAME));
    EXPECT_NE(log.find("normal exit: the window"), std::string::npos) << log;
}

// The shown window of the process `pid` (SDL names it in _NET_WM_PID); 0 until there is one.
unsigned long windowOf(pid_t pid) {
    const orvtest::ToolResult found =
        orvtest::xtool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
    return found.exitCode == 0 ? std::stoul(found.out) : 0;
}

// Two tasks' windows: the second opens down and right of the first, not on it.
TEST(SecondWindow, OpensBesideTheFirst) {
    ScratchDir first, second;
    simulateOnce(first);
    simulateOnce(second);
    RunningProgram one(first.path());
    unsigned long firstWindow = 0, secondWindow = 0;
    ASSERT_TRUE(waitUntil([&] { return (firstWindow = windowOf(one.pid())) != 0; }, 60.0)) << one.err();
    RunningProgram two(second.path());
    ASSERT_TRUE(waitUntil([&] { return (secondWindow = windowOf(two.pid())) != 0; }, 60.0)) << two.err();
    XConnection x;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(x.onScreenAt(firstWindow, x1, y1));
    ASSERT_TRUE(x.onScreenAt(secondWindow, x2, y2));
    EXPECT_EQ(x2 - x1, 32) << x1 << "," << y1 << " and " << x2 << "," << y2;
    EXPECT_EQ(y2 - y1, 32) << x1 << "," << y1 << " and " << x2 << "," << y2;
}

} // namespace
