// The Windows build under Wine: the cross-built program in a slot that the cross-built simulator
// prepares (same Wine prefix, so the named file mapping is shared), on this test program's own X
// server with Mesa's software OpenGL behind Wine's, compared with the Linux program's frame.
// tests/windows/run.sh builds both trees and runs this with the paths in the environment:
// ORV_WINDOWS_PROGRAM, ORV_WINDOWS_SIMULATOR, ORV_WINDOWS_PROBE (tests/windows/probe), ORV_WINE
// (the loader), WINEPREFIX (made already).
#include "GravityStatus.h"
#include "ProgramRun.h"
#include "RunningProgram.h"
#include "StatusText.h"
#include "TextRenderer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <sstream>

using namespace orvtest;

namespace {

const std::string kNormalExit = "INFO : WindowManager::eventLoop() : normal exit on user request";
const std::string kUserInputExit = "INFO : WindowManager::eventLoop() : Exiting on account of user input";
const std::string kFullscreenLine = "INFO : Caelora::main() : Fullscreen & demo mode ...";
const char* const kIncompatible = "Incompatible shared memory data encountered!";
// Wine names the window's class after the executable file.
const char* const kWindowsClass = "orvanta_graphics.exe";

// Text files and standard output of a Windows program end their lines with CR LF.
std::string withoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The simulator's names, as the HUD tests use them (bytes above 127 in both).
const std::vector<std::string> kNames = {"--user",        "Jürgen Müßig", "--team",     "Équipe Ñandú",
                                         "--user-credit", "48211.5",      "--user-rac", "312.75"};

namespace g = orvstatus::gravity;
const std::string kGoodStatus = orvstatus::gravityStatus(1.25, 0.5, 0.3, 100);
// The same fields with the declination first: a layout the decoder rejects.
const std::string kIncompatibleStatus = orvstatus::StatusText(g::SCHEMA)
                                            .number(g::SKYPOS_RAC, 1.25)
                                            .number(g::SKYPOS_DEC, 0.5)
                                            .number(g::FRACTION_DONE, 0.3)
                                            .number(g::CPU_TIME, 100)
                                            .reorder({g::SKYPOS_DEC, g::SKYPOS_RAC, g::FRACTION_DONE, g::CPU_TIME})
                                            .str();

std::vector<std::string> wineEnvironment() {
    return {"WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=", "LIBGL_ALWAYS_SOFTWARE=1"};
}

// One Wine server for the whole run, started before any Wine program and in a process group of
// its own, so that stopping a program under test never takes the server (and the mapping) along.
class WineServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_FALSE(environment("ORV_WINDOWS_PROGRAM").empty()) << "run through tests/windows/run.sh";
        ASSERT_FALSE(environment("WINEPREFIX").empty());
        m_server = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{"/usr/bin/wineserver", "--foreground", "--persistent"}, ".",
            std::vector<std::string>{}, "/dev/null", "/dev/null");
        // The prefix's own services start here, beside the server, not in a tested program's group.
        m_boot = std::make_unique<BackgroundProcess>(std::vector<std::string>{environment("ORV_WINE"), "wineboot"}, ".",
                                                     wineEnvironment(), "/dev/null", "/dev/null");
        ASSERT_TRUE(m_boot->waitForExit(120.0));
    }
    void TearDown() override {
        runProcess({"/usr/bin/wineserver", "--kill"}, ".", {}, 30.0);
        if(m_server) m_server->waitForExit(10.0);
        m_boot.reset();
        m_server.reset();
    }

private:
    std::unique_ptr<BackgroundProcess> m_server;
    std::unique_ptr<BackgroundProcess> m_boot;
};
::testing::Environment* const wineServerEnvironment = ::testing::AddGlobalTestEnvironment(new WineServerEnvironment);

// The simulator under Wine in `dir` (its working directory; Wine maps it), running until stopped.
class WindowsSimulator {
public:
    WindowsSimulator(const std::string& dir, const std::vector<std::string>& options) : m_dir(dir) {
        std::vector<std::string> argv{environment("ORV_WINE"), environment("ORV_WINDOWS_SIMULATOR"), "--rate", "4"};
        argv.insert(argv.end(), options.begin(), options.end());
        m_process = std::make_unique<BackgroundProcess>(argv, dir, wineEnvironment(), dir + "/simulator.out",
                                                        dir + "/simulator.err");
        m_ready = waitUntil([&] { return readFile(dir + "/simulator.out").find("ready") != std::string::npos; }, 120.0);
    }
    ~WindowsSimulator() { stop(); }
    // Ends it as a science application ends: its mapping goes with it.
    void stop() { m_process->stop(); }
    bool ready() const { return m_ready; }
    std::string err() const { return readFile(m_dir + "/simulator.err"); }

private:
    std::string m_dir;
    bool m_ready = false;
    std::unique_ptr<BackgroundProcess> m_process;
};

// The probe's "name=value" lines as a map.
std::map<std::string, std::string> probeValues(const std::string& out) {
    std::map<std::string, std::string> values;
    for(const std::string& line : splitLines(withoutCarriageReturns(out))) {
        const std::size_t equals = line.find('=');
        if(equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// The probe under Wine in `dir` (see tests/windows/probe/ScreensaverProbe.cpp).
ProcessResult runProbe(const std::vector<std::string>& args, const std::string& dir, double seconds = 120.0) {
    std::vector<std::string> argv{environment("ORV_WINE"), environment("ORV_WINDOWS_PROBE")};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv, dir, wineEnvironment(), seconds);
}

// A folder as Wine's programs name it.
std::string windowsPath(const std::string& path) {
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

// Share of the pixels in the rectangle whose largest channel difference exceeds `threshold`.
double differingShare(const Image& a, const Image& b, int x0, int y0, int x1, int y1, int threshold) {
    long differing = 0, total = 0;
    for(int y = y0; y < y1; ++y)
        for(int x = x0; x < x1; ++x) {
            const unsigned char* p = a.at(x, y);
            const unsigned char* q = b.at(x, y);
            int largest = 0;
            for(int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(p[c] - q[c]));
            if(largest > threshold) ++differing;
            ++total;
        }
    return total > 0 ? static_cast<double>(differing) / total : 1.0;
}

class WindowsProgramTest : public ProgramTest {
protected:
    void startWindows(const std::vector<std::string>& args = {}) {
        // Keys go to the window under the pointer, as on a fresh server (a program that ended
        // before may have left the focus on the root window; Wine's windows do not take it back
        // without a window manager).
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
        XCloseDisplay(display);
        ASSERT_EQ(xdotool({"mousemove", std::to_string(kScreenWidth / 2), std::to_string(kScreenHeight / 2)}).exitCode,
                  0);
        std::vector<std::string> argv{environment("ORV_WINE"), environment("ORV_WINDOWS_PROGRAM")};
        argv.insert(argv.end(), args.begin(), args.end());
        m_program = std::make_unique<BackgroundProcess>(argv, m_slot.path(), wineEnvironment(),
                                                        m_slot.file("program.out"), m_slot.file("program.err"));
    }
    // Runs a launcher of the program in the slot until it ends (its output in launcher.out);
    // its exit code. Not through a pipe: the program would inherit it and hold the wait.
    int runLauncher(const std::vector<std::string>& argv) {
        BackgroundProcess launcher(argv, m_slot.path(), wineEnvironment(), m_slot.file("launcher.out"),
                                   m_slot.file("launcher.err"));
        return launcher.waitForExit(240.0) ? launcher.exitCode() : -1;
    }
    unsigned long windowsWindow(double seconds = 120.0) { return waitForWindow(kWindowsClass, seconds); }
    std::string log() const {
        const std::string file = m_slot.file(ErrorHandler::LOG_FILE_NAME);
        return fileExists(file) ? withoutCarriageReturns(readFile(file)) : std::string();
    }
    std::vector<std::string> logLines() const { return splitLines(log()); }
    bool waitForLog(const std::string& text, double seconds) const {
        return waitUntil([&] { return log().find(text) != std::string::npos; }, seconds);
    }
    std::string diagnostics() const {
        const std::string file = m_slot.file("stderrgfx.txt");
        return fileExists(file) ? withoutCarriageReturns(readFile(file)) : std::string();
    }
    // The Linux program's frame with the same names and status, made once for the run in a slot
    // of its own written by the Linux simulator (BOINC's own writer).
    const Image& linuxReferenceFrame() {
        static Image frame;
        if(frame.width != 0) return frame;
        ScratchDir linuxSlot;
        writeFile(linuxSlot.file("status.txt"), kGoodStatus);
        std::vector<std::string> simulator{
            ORV_SIMULATOR_PATH,          "--slot-dir", linuxSlot.path(), "--once", "--quiet", "--status-file",
            linuxSlot.file("status.txt")};
        simulator.insert(simulator.end(), kNames.begin(), kNames.end());
        if(runProcess(simulator, linuxSlot.path(), {}, 30.0).exitCode != 0) return frame;
        xdotool({"mousemove", std::to_string(kScreenWidth / 2), std::to_string(kScreenHeight / 2)});
        BackgroundProcess program({ORV_PROGRAM_PATH}, linuxSlot.path(), {"LIBGL_ALWAYS_SOFTWARE=1"},
                                  linuxSlot.file("program.out"), linuxSlot.file("program.err"));
        const unsigned long id = waitForWindow(kProgramClass, 60.0);
        if(id != 0) frame = sceneFrame(id);
        xdotool({"key", "Escape"});
        program.waitForExit(30.0);
        return frame;
    }

    // The first frame with the Earth in the middle of the 1024 x 768 window.
    Image sceneFrame(unsigned long id) {
        Image image;
        waitUntil(
            [&] {
                image = capture(id);
                return image.width == 1024 && image.height == 768 && image.count(472, 344, 552, 424, isOceanBlue) > 800;
            },
            120.0);
        return image;
    }
};

} // namespace

// The window opens with a 3.3 core context, the scene matches the Linux program's frame (same
// slot contents, same status, seconds apart), the HUD shows the volunteer's names read with
// BOINC's byte meaning of the references, and Escape ends the program with exit code 0.
TEST_F(WindowsProgramTest, OpensCoreContextDrawsTheLinuxFrameAndEscapeEndsIt) {
    const Image& linuxFrame = linuxReferenceFrame();
    ASSERT_EQ(linuxFrame.width, 1024) << "no Linux frame";

    writeFile(m_slot.file("status.txt"), kGoodStatus);
    std::vector<std::string> options = kNames;
    options.insert(options.end(), {"--status-file", "status.txt"});
    WindowsSimulator simulator(m_slot.path(), options);
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    // The init data as BOINC's writer puts it: one reference per byte above 127.
    EXPECT_NE(readFile(m_slot.file("init_data.xml"))
                  .find("<user_name>J&#195;&#188;rgen M&#195;&#188;&#195;&#159;ig</user_name>"),
              std::string::npos);
    startWindows();
    const unsigned long id = windowsWindow();
    ASSERT_NE(id, 0ul) << log() << readFile(m_slot.file("program.out"));
    ASSERT_TRUE(waitForLog("Caelora::resize()", 120.0)) << log();
    const std::string text = log();
    // The version lines give what the context has (3.3 or later), not what was asked for.
    for(const char* line :
        {"SDL_GL_CONTEXT_PROFILE_MASK granted = SDL_GL_CONTEXT_PROFILE_CORE \\( SDL_GL_CONTEXT_PROFILE_CORE requested \\)",
         "SDL_GL_CONTEXT_MAJOR_VERSION = [3-9] \\( 3 requested \\)",
         "SDL_GL_CONTEXT_MINOR_VERSION = [0-9] \\( 3 requested \\)",
         "SDL_GL_DOUBLEBUFFER granted = 1 \\( 1 requested \\)"}) {
        EXPECT_TRUE(std::regex_search(
            text, std::regex(std::string("INFO : WindowManager::checkContextAttributes\\(\\) : ") + line)))
            << line;
    }
    EXPECT_TRUE(
        std::regex_search(text, std::regex("GL_VERSION = [4-9]\\.[0-9]+ \\(Core Profile\\)|GL_VERSION = 3\\.3")))
        << text.substr(0, 2000);

    const Image frame = sceneFrame(id);
    ASSERT_EQ(frame.width, 1024) << "no Earth in the Windows frame";
    // Both frames come from the same Mesa rasterizer; what may differ is the multisampling the
    // two GL front ends grant (edges of lines and points), the Earth's turn in the seconds between
    // the runs, and glyph edges of a FreeType built without the Linux build's extra options. So:
    // a few per cent of the pixels over the whole frame, fewer in the HUD corner with the names.
    const double whole = differingShare(frame, linuxFrame, 0, 0, 1024, 768, 64);
    const double hud = differingShare(frame, linuxFrame, 700, 5, 1024, 58, 64);
    const double earth = differingShare(frame, linuxFrame, 452, 324, 572, 444, 64);
    std::printf(
        "windows frame vs linux frame: %.3f %% of all pixels, %.3f %% of the HUD, %.3f %% of the Earth differ by > 64\n",
        100 * whole, 100 * hud, 100 * earth);
    EXPECT_LT(whole, 0.04);
    EXPECT_LT(hud, 0.02);
    EXPECT_LT(earth, 0.10);
    // The sky layers and the logos are there as on Linux.
    EXPECT_GT(frame.count(200, 100, 824, 300, isLit), 800);
    EXPECT_GT(frame.count(200, 500, 824, 700, isLit), 800);
    EXPECT_GT(frame.count(10, 10, 188, 125, isLit), 1500);

    EXPECT_TRUE(running());
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(60.0), 0) << log();
    EXPECT_EQ(logLines().back(), kNormalExit);
    // Standard error went to BOINC's file once the diagnostics were set up.
    EXPECT_TRUE(fileExists(m_slot.file("stderrgfx.txt")));
    EXPECT_EQ(diagnostics().find(kIncompatible), std::string::npos) << diagnostics();
}

// The init data file as BOINC's own writer makes it (the Linux simulator's) gives the Windows
// program the same names as the Linux one: every byte reference read as one byte.
TEST_F(WindowsProgramTest, ReadsTheInitDataOfBoincsOwnWriter) {
    const Image& linuxFrame = linuxReferenceFrame();
    ASSERT_EQ(linuxFrame.width, 1024) << "no Linux frame";
    std::vector<std::string> writer{ORV_SIMULATOR_PATH, "--slot-dir", m_slot.path(),
                                    "--once",           "--quiet",    "--no-segment"};
    writer.insert(writer.end(), kNames.begin(), kNames.end());
    ASSERT_EQ(runProcess(writer, m_slot.path(), {}, 30.0).exitCode, 0);
    ASSERT_NE(readFile(m_slot.file("init_data.xml")).find("&#195;&#137;quipe &#195;&#145;and&#195;&#186;"),
              std::string::npos);
    writeFile(m_slot.file("status.txt"), kGoodStatus);
    WindowsSimulator simulator(m_slot.path(), {"--no-init-data", "--status-file", "status.txt"});
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    startWindows();
    const unsigned long id = windowsWindow();
    ASSERT_NE(id, 0ul) << log();
    const Image frame = sceneFrame(id);
    ASSERT_EQ(frame.width, 1024);
    const double hud = differingShare(frame, linuxFrame, 700, 5, 1024, 58, 64);
    std::printf("windows HUD vs linux HUD (BOINC's writer): %.3f %% of the pixels differ by > 64\n", 100 * hud);
    EXPECT_LT(hud, 0.02);
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(60.0), 0) << log();
}

// The status comes from the named mapping at every update: a good status gives no complaint, an
// incompatible one its line, and the complaints stop when the status is good again.
TEST_F(WindowsProgramTest, ReadsTheStatusFromTheSegment) {
    writeFile(m_slot.file("status.txt"), kGoodStatus);
    WindowsSimulator simulator(m_slot.path(), {"--status-file", "status.txt"});
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    startWindows();
    const unsigned long id = windowsWindow();
    ASSERT_NE(id, 0ul) << log();
    ASSERT_EQ(sceneFrame(id).width, 1024);
    EXPECT_EQ(diagnostics().find(kIncompatible), std::string::npos) << diagnostics();

    writeFile(m_slot.file("status.txt"), kIncompatibleStatus);
    ASSERT_TRUE(waitUntil([&] { return countLines(diagnostics(), kIncompatible) >= 1; }, 60.0)) << diagnostics();

    writeFile(m_slot.file("status.txt"), kGoodStatus);
    // The simulator takes the rewrite up within a quarter second, the program at its next
    // one-second refresh: then the count stands still over the program's next refreshes.
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::size_t before = countLines(diagnostics(), kIncompatible);
            sleepSeconds(2.5);
            return countLines(diagnostics(), kIncompatible) == before;
        },
        60.0))
        << diagnostics();
    EXPECT_TRUE(running());
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(60.0), 0) << log();
}

// Init data that are missing or cannot be parsed give BOINC's own line (as on Linux), the
// program goes on with what it had, and good init data are taken up again.
struct InitDataCase {
    const char* name;
    const char* content; // nullptr: no file at all
    const char* message;
};

class BadInitData : public WindowsProgramTest, public ::testing::WithParamInterface<InitDataCase> {};

// Good init data past the size limit (the client's file is a few KB): refused by its size.
const char* initDataOfTwoMegabytes() {
    static const std::string text = "<app_init_data>\n<user_name>Good Name</user_name>\n<filler>" +
                                    std::string(2u << 20, 'x') + "</filler>\n</app_init_data>\n";
    return text.c_str();
}

TEST_P(BadInitData, GivesItsLineAndKeepsRunning) {
    const InitDataCase& c = GetParam();
    writeFile(m_slot.file("status.txt"), kGoodStatus);
    // The segment under slot 0 (the simulator writes no init data), the init data made here.
    WindowsSimulator simulator(m_slot.path(), {"--no-init-data", "--status-file", "status.txt"});
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    if(c.content != nullptr) writeFile(m_slot.file("init_data.xml"), c.content);
    startWindows();
    const unsigned long id = windowsWindow();
    ASSERT_NE(id, 0ul) << log();
    ASSERT_EQ(sceneFrame(id).width, 1024);
    ASSERT_TRUE(waitUntil([&] { return diagnostics().find(c.message) != std::string::npos; }, 60.0)) << diagnostics();

    // Good init data (BOINC's own writer): the complaints stop.
    ASSERT_EQ(runProcess({ORV_SIMULATOR_PATH, "--slot-dir", m_slot.path(), "--once", "--quiet", "--no-segment"},
                         m_slot.path(), {}, 30.0)
                  .exitCode,
              0);
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::size_t before = countLines(diagnostics(), "init data file");
            sleepSeconds(2.5);
            return countLines(diagnostics(), "init data file") == before;
        },
        60.0))
        << diagnostics();
    EXPECT_TRUE(running());
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(60.0), 0) << log();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInitData,
    ::testing::Values(InitDataCase{"Missing", nullptr, "Can't open init data file - running in standalone mode"},
                      InitDataCase{"NotXml", "user=Good Name\x01\x02 credit=12\n",
                                   "Can't parse init data file - running in standalone mode"},
                      InitDataCase{"Truncated", "<app_init_data>\n<user_name>Good Na",
                                   "Can't parse init data file - running in standalone mode"},
                      InitDataCase{"LargerThanOneMegabyte", initDataOfTwoMegabytes(),
                                   "can't read the init data file 'init_data.xml' : larger than 1048576 bytes; the "
                                   "last good values stay"}),
    [](const ::testing::TestParamInfo<InitDataCase>& info) { return std::string(info.param.name); });

// As a screensaver the program goes full screen and ends at the first key.
TEST_F(WindowsProgramTest, FullscreenEndsAtTheFirstKey) {
    WindowsSimulator simulator(m_slot.path(), {});
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    startWindows({"--fullscreen"});
    ASSERT_NE(windowsWindow(), 0ul) << log();
    ASSERT_TRUE(waitForLog(kFullscreenLine + "\n", 120.0)) << log();
    ASSERT_TRUE(waitForLog("m_aspect = 1280/1024", 120.0)) << log();
    EXPECT_TRUE(running());
    EXPECT_EQ(log().find(kUserInputExit), std::string::npos);
    ASSERT_EQ(xdotool({"key", "x"}).exitCode, 0);
    EXPECT_EQ(waitForExit(60.0), 0) << log();
    EXPECT_EQ(logLines().back(), kUserInputExit);
}

// What BOINC's Windows screensaver looks for: the graphics window by its class, BOINC_app. As
// the screensaver's stand-in the program's full-screen window is the foreground and topmost one,
// without a cursor; in demo mode it has no cursor either but stays an ordinary window. A WM_CLOSE
// (a user's close button) ends it with its normal line.
struct PresentationCase {
    const char* name;
    const char* option;
    const char* topmost; // as the probe prints it
};

class Presentation : public WindowsProgramTest, public ::testing::WithParamInterface<PresentationCase> {};

TEST_P(Presentation, TheScreensaversProbeFindsTheWindowAndClosesIt) {
    const PresentationCase& c = GetParam();
    WindowsSimulator simulator(m_slot.path(), {});
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    startWindows({c.option});
    ASSERT_NE(windowsWindow(), 0ul) << log();
    // The engine's resize to the screen follows the switch to full screen and all that goes with it.
    ASSERT_TRUE(waitForLog("m_aspect = 1280/1024", 120.0)) << log();
    const ProcessResult probe = runProbe({"window", "60"}, m_slot.path());
    ASSERT_EQ(probe.exitCode, 0) << probe.out << probe.err;
    const std::map<std::string, std::string> seen = probeValues(probe.out);
    EXPECT_EQ(seen.at("window"), "found");
    EXPECT_EQ(seen.at("foreground"), "1");
    EXPECT_EQ(seen.at("cursor_hidden"), "1");
    EXPECT_EQ(seen.at("topmost"), c.topmost);
    EXPECT_EQ(waitForExit(60.0), 0) << log();
    EXPECT_EQ(logLines().back(), kNormalExit);
}

INSTANTIATE_TEST_SUITE_P(Modes, Presentation,
                         ::testing::Values(PresentationCase{"Screensaver", "--fullscreen", "1"},
                                           PresentationCase{"Demo", "--demo", "0"}),
                         [](const ::testing::TestParamInfo<PresentationCase>& info) {
                             return std::string(info.param.name);
                         });

// BOINC's Windows screensaver ends its graphics with CloseWindow, which minimises the window, and
// kills the process a second later if it is still running. As the screensaver's stand-in the
// program ends within that second, with its line and exit code 0; in demo mode a minimised window
// only stops the drawing (and the probe kills it). Several cycles: the end must not depend on
// where the program is in its loop.
const std::string kMinimisedExit =
    "INFO : WindowManager::eventLoop() : normal exit: the window has been minimised or hidden (the screensaver has "
    "ended)";

struct MinimiseCase {
    const char* name;
    const char* option;
    bool ends; // within the screensaver's second, by itself
    int cycles;
};

class ScreensaversEnd : public WindowsProgramTest, public ::testing::WithParamInterface<MinimiseCase> {};

TEST_P(ScreensaversEnd, MinimisedWindowEndsTheStandInWithinTheSecond) {
    const MinimiseCase& c = GetParam();
    WindowsSimulator simulator(m_slot.path(), {});
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    for(int cycle = 0; cycle < c.cycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        std::remove(m_slot.file(ErrorHandler::LOG_FILE_NAME).c_str());
        startWindows({c.option});
        ASSERT_NE(windowsWindow(), 0ul) << log();
        ASSERT_TRUE(waitForLog("m_aspect = 1280/1024", 120.0)) << log();
        const ProcessResult probe = runProbe({"end", "60"}, m_slot.path());
        ASSERT_EQ(probe.exitCode, 0) << probe.out << probe.err;
        std::map<std::string, std::string> seen = probeValues(probe.out);
        std::printf("%s: ended within the second %s, after %s ms, killed %s\n", c.name,
                    seen["ended_within_second"].c_str(), seen["ended_after_ms"].c_str(), seen["killed"].c_str());
        if(c.ends) {
            EXPECT_EQ(seen["ended_within_second"], "1") << log();
            EXPECT_EQ(seen["killed"], "0");
            EXPECT_EQ(waitForExit(60.0), 0) << log();
            EXPECT_EQ(logLines().back(), kMinimisedExit) << log();
            EXPECT_EQ(log().find("FATAL"), std::string::npos) << log();
        } else {
            // Killed (under Wine the loader's exit status does not tell: the probe does).
            EXPECT_EQ(seen["ended_within_second"], "0") << log();
            EXPECT_EQ(seen["killed"], "1");
            EXPECT_NE(waitForExit(60.0), -1) << log();
            EXPECT_EQ(log().find(kMinimisedExit), std::string::npos) << log();
            EXPECT_NE(log().find("the window cannot be seen, drawing stops"), std::string::npos) << log();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ScreensaversEnd,
                         ::testing::Values(MinimiseCase{"Screensaver", "--fullscreen", true, 4},
                                           MinimiseCase{"Demo", "--demo", false, 1}),
                         [](const ::testing::TestParamInfo<MinimiseCase>& info) {
                             return std::string(info.param.name);
                         });

// BOINC's screensaver broadcasts "BOINCSetForegroundWindow" for its graphics to come to the
// front: another window (the probe's) in front, the program's window takes the foreground.
TEST_F(WindowsProgramTest, ComesToTheForegroundWhenTheScreensaverAsks) {
    WindowsSimulator simulator(m_slot.path(), {});
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    startWindows();
    ASSERT_NE(windowsWindow(), 0ul) << log();
    ASSERT_TRUE(waitForLog("Caelora::resize()", 120.0)) << log();
    const ProcessResult probe = runProbe({"foreground", "30"}, m_slot.path());
    ASSERT_EQ(probe.exitCode, 0) << probe.out << probe.err;
    const std::map<std::string, std::string> seen = probeValues(probe.out);
    ASSERT_EQ(seen.at("probe_foreground"), "1") << "the probe could not take the foreground first";
    EXPECT_EQ(seen.at("foreground_after"), "1");
    EXPECT_TRUE(running());
    const ProcessResult close = runProbe({"window", "1"}, m_slot.path());
    EXPECT_EQ(close.exitCode, 0) << close.out << close.err;
    EXPECT_EQ(waitForExit(60.0), 0) << log();
    EXPECT_EQ(logLines().back(), kNormalExit);
}

// The screensaver looks for a window of class BOINC_app: none but the one shown ever has it, also
// not for a moment while the drivers are probed (polled every 20 ms from before the start until
// the first frame).
struct ClassCountCase {
    const char* name;
    const char* option; // nullptr: windowed
};

class OneWindowOfTheClass : public WindowsProgramTest, public ::testing::WithParamInterface<ClassCountCase> {};

TEST_P(OneWindowOfTheClass, DuringTheStart) {
    const ClassCountCase& c = GetParam();
    WindowsSimulator simulator(m_slot.path(), {});
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    const std::string stop = m_slot.file("stop-counting");
    BackgroundProcess counter({environment("ORV_WINE"), environment("ORV_WINDOWS_PROBE"), "count", windowsPath(stop)},
                              m_slot.path(), wineEnvironment(), m_slot.file("count.out"), m_slot.file("count.err"));
    ASSERT_TRUE(waitUntil([&] { return readFile(m_slot.file("count.out")).find("ready") != std::string::npos; }, 120.0))
        << readFile(m_slot.file("count.err"));
    startWindows(c.option != nullptr ? std::vector<std::string>{c.option} : std::vector<std::string>{});
    const unsigned long id = windowsWindow();
    ASSERT_NE(id, 0ul) << log();
    if(c.option == nullptr) {
        ASSERT_EQ(sceneFrame(id).width, 1024) << log();
    } else {
        // The Earth drawn in the full screen.
        ASSERT_TRUE(waitForLog("m_aspect = 1280/1024", 120.0)) << log();
        ASSERT_TRUE(waitUntil(
            [&] {
                const Image image = capture(id);
                return image.width == 1280 && image.count(0, 0, 1280, 1024, isOceanBlue) > 800;
            },
            120.0))
            << log();
    }
    writeFile(stop, "");
    ASSERT_TRUE(counter.waitForExit(60.0));
    const std::map<std::string, std::string> seen = probeValues(readFile(m_slot.file("count.out")));
    std::printf("%s: %s window(s) of class BOINC_app, %s shown, in %s polls\n", c.name, seen.at("windows").c_str(),
                seen.at("visible_windows").c_str(), seen.at("polls").c_str());
    EXPECT_EQ(seen.at("windows"), "1");
    EXPECT_EQ(seen.at("visible_windows"), "1");
    EXPECT_TRUE(running());
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(60.0), 0) << log();
}

INSTANTIATE_TEST_SUITE_P(Modes, OneWindowOfTheClass,
                         ::testing::Values(ClassCountCase{"Window", nullptr},
                                           ClassCountCase{"Screensaver", "--fullscreen"}),
                         [](const ::testing::TestParamInfo<ClassCountCase>& info) {
                             return std::string(info.param.name);
                         });

// OpenGL below 3.3 (virtual machines, remote sessions, Windows' own 1.1 renderer): one FATAL
// line that names what is needed and what the driver has, exit code 1, the logs small. As the
// screensaver's stand-in the program ends by itself; where a user is looking (a window) the
// message box shows the same text first, and the program ends once it is dismissed.
struct OldOpenGLCase {
    const char* name;
    const char* version; // MESA_GL_VERSION_OVERRIDE
    bool window;         // started without an option (a user is looking)
};

class OldOpenGL : public WindowsProgramTest, public ::testing::WithParamInterface<OldOpenGLCase> {};

TEST_P(OldOpenGL, EndsWithOneFatalLineNamingBothVersions) {
    const OldOpenGLCase& c = GetParam();
    WindowsSimulator simulator(m_slot.path(), {});
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    std::vector<std::string> argv{environment("ORV_WINE"), environment("ORV_WINDOWS_PROGRAM")};
    if(!c.window) argv.push_back("--fullscreen");
    std::vector<std::string> env = wineEnvironment();
    env.push_back(std::string("MESA_GL_VERSION_OVERRIDE=") + c.version);
    m_program = std::make_unique<BackgroundProcess>(argv, m_slot.path(), env, m_slot.file("program.out"),
                                                    m_slot.file("program.err"));
    if(c.window) {
        const ProcessResult probe = runProbe({"dialog", "120"}, m_slot.path());
        ASSERT_EQ(probe.exitCode, 0) << probe.out << probe.err << log();
        const std::string text = probeValues(probe.out)["text"];
        EXPECT_NE(text.find("3.3"), std::string::npos) << text;
        EXPECT_NE(text.find(c.version), std::string::npos) << text;
    }
    ASSERT_TRUE(waitUntil([&] { return log().find("FATAL EXIT: ") != std::string::npos; }, 120.0)) << log();
    const double fatalAt = monotonicSeconds();
    EXPECT_EQ(waitForExit(60.0), 1) << log();
    std::printf("%s: ended %.2f s after its FATAL line was seen\n", c.name, monotonicSeconds() - fatalAt);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(countLines(log(), "FATAL EXIT: "), 1u) << log();
    const std::string fatal = *std::find_if(lines.begin(), lines.end(),
                                            [](const std::string& line) { return line.rfind("FATAL EXIT: ", 0) == 0; });
    EXPECT_NE(fatal.find("3.3"), std::string::npos) << fatal;
    EXPECT_NE(fatal.find(c.version), std::string::npos) << fatal;
    const std::size_t logs = log().size() + diagnostics().size();
    std::printf("%s: the two logs hold %zu bytes\n", c.name, logs);
    EXPECT_LT(logs, 10u * 1024) << diagnostics().substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(Versions, OldOpenGL,
                         ::testing::Values(OldOpenGLCase{"Screensaver21", "2.1", false},
                                           OldOpenGLCase{"Screensaver30", "3.0", false},
                                           OldOpenGLCase{"Window21", "2.1", true}),
                         [](const ::testing::TestParamInfo<OldOpenGLCase>& info) {
                             return std::string(info.param.name);
                         });

// A science application that ends and starts again in the same slot (a task resumed) makes a new
// mapping of the same name: the program follows it within seconds. The new status here is one of
// the wrong layout, so that its complaint shows that it is read. The second simulator also
// replaces the init data file the first one left.
TEST_F(WindowsProgramTest, FollowsAScienceApplicationStartedAgainInTheSlot) {
    writeFile(m_slot.file("good.txt"), kGoodStatus);
    writeFile(m_slot.file("incompatible.txt"), kIncompatibleStatus);
    auto first =
        std::make_unique<WindowsSimulator>(m_slot.path(), std::vector<std::string>{"--status-file", "good.txt"});
    ASSERT_TRUE(first->ready()) << first->err();
    startWindows();
    const unsigned long id = windowsWindow();
    ASSERT_NE(id, 0ul) << log();
    ASSERT_EQ(sceneFrame(id).width, 1024);
    EXPECT_EQ(diagnostics().find(kIncompatible), std::string::npos) << diagnostics();
    first.reset();

    WindowsSimulator second(m_slot.path(), {"--status-file", "incompatible.txt", "--user", "Second Run"});
    ASSERT_TRUE(second.ready()) << second.err();
    EXPECT_EQ(second.err().find("cannot write"), std::string::npos) << second.err();
    const double startedAt = monotonicSeconds();
    ASSERT_TRUE(waitUntil([&] { return diagnostics().find(kIncompatible) != std::string::npos; }, 15.0))
        << log() << diagnostics();
    std::printf("the new status was read %.2f s after the second science application was ready\n",
                monotonicSeconds() - startedAt);
    // Opening the unchanged name again found the same mapping until the first one ended.
    EXPECT_EQ(countLines(log(), "has been replaced, reading the new one"), 1u) << log();
    EXPECT_TRUE(running());
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(60.0), 0) << log();
}

// The simulator rewrites its init data at every update with --credit-step: each rewrite replaces
// the file (Windows renames nothing over an existing file).
TEST_F(WindowsProgramTest, SimulatorReplacesItsInitData) {
    WindowsSimulator simulator(m_slot.path(), {"--credit-step", "1", "--user-credit", "100"});
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    ASSERT_TRUE(
        waitUntil([&] { return readFile(m_slot.file("init_data.xml")).find(">103.") != std::string::npos; }, 60.0))
        << readFile(m_slot.file("init_data.xml")) << simulator.err();
    EXPECT_EQ(simulator.err().find("cannot rewrite"), std::string::npos) << simulator.err();
}

// Windows gives an orphan no new parent: the program holds its launcher's process at start and
// ends, with its line, once that has ended, except for a launcher that ends within the program's
// first seconds (a batch file's or a shortcut's `start`), which is no sign of anything.
const std::string kLauncherGone =
    "INFO : WindowManager::eventLoop() : normal exit: the process that started the program has ended";

// A long name in Arabic script written by BOINC's own writer (1,189 bytes of references for its
// 199) and read by the Windows module as BOINC's reader reads it (the field's first 255 bytes as
// written): shown decoded with an ellipsis, a short line at the right as on Linux, not the
// references filling the column.
TEST_F(WindowsProgramTest, ANameWhoseReferencesOutgrewItsFieldIsShownDecoded) {
    std::string name = "a";
    for(int i = 0; i < 99; ++i) name += "\xd8\xa8";
    const std::vector<std::string> writer{ORV_SIMULATOR_PATH, "--slot-dir",   m_slot.path(), "--once",
                                          "--quiet",          "--no-segment", "--user",      name};
    ASSERT_EQ(runProcess(writer, m_slot.path(), {}, 30.0).exitCode, 0);
    writeFile(m_slot.file("status.txt"), kGoodStatus);
    WindowsSimulator simulator(m_slot.path(), {"--no-init-data", "--status-file", "status.txt"});
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    startWindows();
    const unsigned long id = windowsWindow();
    ASSERT_NE(id, 0ul) << log();
    ASSERT_EQ(sceneFrame(id).width, 1024) << log();
    // The sky's layers off, its names too: only the head-up elements are lit.
    ASSERT_TRUE(hideSky());
    Image image;
    ASSERT_TRUE(waitUntil(
        [&] {
            image = capture(id);
            return image.width == 1024 && image.count(200, 200, 800, 600, isLit) == 0;
        },
        60.0))
        << "the sky layers did not go\n"
        << log();
    std::string shown = "User: a";
    for(int i = 0; i < 21; ++i) shown += "\xd8\xa8";
    int expected = 0, height = 0;
    {
        ASSERT_EQ(TTF_Init(), 0);
        ResourceFactory factory;
        std::unique_ptr<const Resource> font(factory.createInstance("FontSansSerif"));
        ASSERT_TRUE(font);
        SDL_RWops* stream = SDL_RWFromConstMem(font->data()->data(), static_cast<int>(font->data()->size()));
        TTF_Font* face = TTF_OpenFontRW(stream, 1, 11);
        ASSERT_NE(face, nullptr);
        TextRenderer renderer;
        renderer.open(face, 11);
        expected = 2 * renderer.measure(shown + "\xe2\x80\xa6");
        height = TTF_FontHeight(face);
        renderer.close();
        TTF_CloseFont(face);
        TTF_Quit();
    }
    int left = 1014;
    for(int y = 10; y < 10 + 2 * height; ++y)
        for(int x = 200; x < 1014; ++x)
            if(isLit(image.at(x, y)[0], image.at(x, y)[1], image.at(x, y)[2])) left = std::min(left, x);
    std::printf("the decoded line under Wine: ink from x = %d, expected from %d\n", left, 1014 - expected);
    EXPECT_NEAR(left, 1014 - expected, 6) << "not the decoded name";
    EXPECT_GT(left, 600) << "the references are shown";
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(60.0), 0) << log();
}

// A Thai name: Wine's prefix has none of the fonts Windows ships for Thai, so the bundled fonts
// are the floor (no system font opened); with a Thai font under the name Windows 10 gives its
// Thai font (Debian's Noto Sans Thai as Leelawadee UI in the prefix's Fonts folder) the name
// is drawn with that file.
TEST_F(WindowsProgramTest, ANameInThaiTakesTheFontWindowsShipsForThai) {
    const std::string font = environment("WINEPREFIX") + "/drive_c/windows/Fonts/LeelawUI.ttf";
    const std::string thai = "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf";
    ASSERT_TRUE(fileExists(thai)) << "scripts/bootstrap.sh installs fonts-noto-core";
    std::remove(font.c_str());
    const char* const opened = "INFO : TextRenderer::chooseFonts() : the system's font ";
    for(bool present : {false, true}) {
        SCOPED_TRACE(present ? "with the font" : "without it");
        if(present) writeFile(font, readFile(thai));
        std::remove(m_slot.file(ErrorHandler::LOG_FILE_NAME).c_str());
        WindowsSimulator simulator(m_slot.path(), {"--user", "\u0e2a\u0e21\u0e0a\u0e32\u0e22"});
        ASSERT_TRUE(simulator.ready()) << simulator.err();
        startWindows();
        ASSERT_NE(windowsWindow(), 0ul) << log();
        // The Earth is built after the user lines.
        ASSERT_TRUE(waitForLog("RenderTask::RenderTask(): MINUMUM + VERTICES + INDICES + TEXTURE", 120.0)) << log();
        const std::string text = log();
        if(present) {
            EXPECT_NE(text.find(std::string(opened) + "C:\\windows\\Fonts\\LeelawUI.ttf draws U+0E2A and its script"),
                      std::string::npos)
                << text;
        } else {
            EXPECT_EQ(text.find(opened), std::string::npos) << text;
        }
        ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
        EXPECT_EQ(waitForExit(60.0), 0) << log();
        simulator.stop();
    }
    std::remove(font.c_str());
}

// Windows tells a window of a new DPI with WM_DPICHANGED (moved to another monitor, the scale
// changed), with the rectangle it suggests: here the probe sends 120 DPI (a scale of 1.25) and
// the client area scaled from 96 DPI. The window takes the suggested size, the log names the new
// DPI, and the scene is laid out again for the new size and scale, on the path of a resize.
TEST_F(WindowsProgramTest, FollowsADpiChangeToTheSuggestedSize) {
    WindowsSimulator simulator(m_slot.path(), {});
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    startWindows();
    ASSERT_NE(windowsWindow(), 0ul) << log();
    ASSERT_TRUE(waitForLog("m_aspect = 1024/768", 120.0)) << log();
    // Wine's display: the system's 96 DPI, through whichever call this Windows has.
    EXPECT_NE(log().find("INFO : WindowDPI::follow() : the window's monitor: 96 DPI, scale 1\n"), std::string::npos)
        << log();
    const ProcessResult probe = runProbe({"dpi", "60", "120"}, m_slot.path());
    ASSERT_EQ(probe.exitCode, 0) << probe.out << probe.err << log();
    std::map<std::string, std::string> seen = probeValues(probe.out);
    EXPECT_EQ(seen["client_before"], "1024x768");
    EXPECT_EQ(seen["suggested"], "1280x960");
    EXPECT_EQ(seen["client_after"], "1280x960") << log();
    ASSERT_TRUE(waitForLog(kNormalExit, 60.0)) << log();
    EXPECT_EQ(waitForExit(60.0), 0) << log();
    const std::string text = log();
    const std::size_t changed =
        text.find("INFO : WindowDPI::follow() : WM_DPICHANGED: 120 DPI, scale 1.25, suggested ");
    ASSERT_NE(changed, std::string::npos) << text;
    // The scene laid out again after the change, for the suggested size.
    EXPECT_NE(text.find("m_aspect = 1280/960", changed), std::string::npos) << text;
}

TEST_F(WindowsProgramTest, OutlivesALauncherThatEndsAtOnce) {
    WindowsSimulator simulator(m_slot.path(), {});
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    ASSERT_EQ(xdotool({"mousemove", std::to_string(kScreenWidth / 2), std::to_string(kScreenHeight / 2)}).exitCode, 0);
    const double launchedAt = monotonicSeconds();
    ASSERT_EQ(runLauncher({environment("ORV_WINE"), "cmd", "/c", "start", "", "/d", windowsPath(m_slot.path()),
                           windowsPath(environment("ORV_WINDOWS_PROGRAM"))}),
              0)
        << readFile(m_slot.file("launcher.out"));
    ASSERT_TRUE(waitForLog("Caelora::resize()", 120.0)) << log();
    // Ten seconds after the launch: well past the grace of the program's first seconds.
    waitUntil([&] { return monotonicSeconds() - launchedAt >= 10.0 || log().find(kLauncherGone) != std::string::npos; },
              60.0);
    EXPECT_EQ(log().find(kLauncherGone), std::string::npos) << log();
    EXPECT_EQ(xdotool({"search", "--class", kWindowsClass}).exitCode, 0) << "the program's window is gone";
    const ProcessResult probe = runProbe({"window", "10"}, m_slot.path());
    EXPECT_EQ(probe.exitCode, 0) << probe.out << probe.err;
    ASSERT_TRUE(waitForLog(kNormalExit, 60.0)) << log();
}

TEST_F(WindowsProgramTest, EndsWithALauncherThatEndsLater) {
    WindowsSimulator simulator(m_slot.path(), {});
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    ASSERT_EQ(xdotool({"mousemove", std::to_string(kScreenWidth / 2), std::to_string(kScreenHeight / 2)}).exitCode, 0);
    // The probe starts the program and ends ten seconds after its window appeared.
    const int launcher = runLauncher({environment("ORV_WINE"), environment("ORV_WINDOWS_PROBE"), "launch", "10",
                                      windowsPath(environment("ORV_WINDOWS_PROGRAM"))});
    const double launcherEndedAt = monotonicSeconds();
    const std::string said = readFile(m_slot.file("launcher.out"));
    ASSERT_EQ(launcher, 0) << said << log();
    EXPECT_EQ(probeValues(said)["window_at_end"], "1") << "ended before its launcher: " << log();
    ASSERT_TRUE(waitForLog(kLauncherGone, 60.0)) << log();
    std::printf("the program's end line was there %.2f s after its launcher ended\n",
                monotonicSeconds() - launcherEndedAt);
    EXPECT_EQ(logLines().back(), kLauncherGone);
    EXPECT_TRUE(waitUntil(
        [&] {
            return xdotool({"search", "--class", kWindowsClass}).exitCode != 0;
        },
        60.0))
        << "the program's window is still there";
}

// The logs stay bounded as on Linux: the program's log past 1 MB and BOINC's redirected standard
// error past its library's limit each replace their one older file (which exists already here:
// Windows renames nothing over a file) and start afresh.
TEST_F(WindowsProgramTest, LogsPastTheirLimitsAreMovedAside) {
    WindowsSimulator simulator(m_slot.path(), {});
    ASSERT_TRUE(simulator.ready()) << simulator.err();
    std::string earlierLog;
    while(earlierLog.size() <= (1u << 20)) earlierLog += "line of an earlier run\n";
    writeFile(m_slot.file(ErrorHandler::LOG_FILE_NAME), earlierLog);
    writeFile(m_slot.file(ErrorHandler::OLD_LOG_FILE_NAME), "a still older run\n");
    const std::string earlierDiagnostics = std::string(3u << 20, 'e') + "\n";
    writeFile(m_slot.file("stderrgfx.txt"), earlierDiagnostics);
    writeFile(m_slot.file("stderrgfx.old"), "a still older run\n");
    startWindows();
    const unsigned long id = windowsWindow();
    ASSERT_NE(id, 0ul) << log();
    ASSERT_EQ(sceneFrame(id).width, 1024);
    ASSERT_TRUE(waitUntil([&] { return diagnostics().size() < (1u << 20); }, 60.0)) << diagnostics().size() << " bytes";
    EXPECT_EQ(readFile(m_slot.file("stderrgfx.old")).compare(0, earlierDiagnostics.size(), earlierDiagnostics), 0)
        << "the earlier standard error is not the older file";
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(60.0), 0) << log();
    const std::string old = withoutCarriageReturns(readFile(m_slot.file(ErrorHandler::OLD_LOG_FILE_NAME)));
    EXPECT_EQ(old.compare(0, earlierLog.size(), earlierLog), 0) << "the earlier log is not the older file";
    EXPECT_LT(log().size(), 64u * 1024) << "the log was not started afresh";
    EXPECT_EQ(logLines().back(), kNormalExit);
}

// The version report reaches the caller's standard output and the program ends with 0.
TEST_F(WindowsProgramTest, VersionPrintsTheReport) {
    const ProcessResult run = runProcess({environment("ORV_WINE"), environment("ORV_WINDOWS_PROGRAM"), "--version"},
                                         m_slot.path(), wineEnvironment(), 120.0);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string out = withoutCarriageReturns(run.out);
    EXPECT_NE(out.find("Version information:\nGraphics Application Revision: "), std::string::npos) << out;
    EXPECT_NE(out.find("BOINC Revision: none linked"), std::string::npos) << out;
}

// The executable's PE import table names Windows' own DLLs only; it is a GUI program with the
// icon among its resources.
TEST(WindowsExecutable, ImportsOnlyWindowsSystemDlls) {
    const ProcessResult dump =
        runProcess({"/usr/bin/x86_64-w64-mingw32-objdump", "-p", environment("ORV_WINDOWS_PROGRAM")}, ".", {}, 60.0);
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const std::set<std::string> system = {"advapi32.dll", "gdi32.dll",   "imm32.dll",    "kernel32.dll",
                                          "msvcrt.dll",   "ole32.dll",   "oleaut32.dll", "opengl32.dll",
                                          "setupapi.dll", "shell32.dll", "user32.dll",   "version.dll",
                                          "winmm.dll",    "uuid.dll",    "dinput8.dll"};
    std::set<std::string> imported;
    std::istringstream lines(dump.out);
    std::string line;
    const std::regex dllName("\\s*DLL Name: (\\S+)\\s*");
    std::smatch match;
    while(std::getline(lines, line)) {
        if(!std::regex_match(line, match, dllName)) continue;
        std::string name = match[1];
        for(char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        imported.insert(name);
    }
    std::string list;
    for(const std::string& name : imported) list += name + " ";
    std::printf("imports: %s\n", list.c_str());
    EXPECT_TRUE(imported.count("kernel32.dll") && imported.count("opengl32.dll")) << list;
    for(const std::string& name : imported) EXPECT_TRUE(system.count(name)) << name << " is not a Windows system DLL";
    EXPECT_TRUE(std::regex_search(dump.out, std::regex("Subsystem\\s+00000002\\s+\\(Windows GUI\\)")));
    // The icon as a resource: an icon (type 3) and its group (type 14).
    const std::size_t resources = dump.out.find("The .rsrc Resource Directory section:");
    ASSERT_NE(resources, std::string::npos);
    const std::string table = dump.out.substr(resources, 2000);
    EXPECT_NE(table.find("Entry: ID: 0x000003,"), std::string::npos) << table;
    EXPECT_NE(table.find("Entry: ID: 0x00000e,"), std::string::npos) << table;
}

// The executable's resources as windres reads them back: the application manifest (DPI
// awareness, supported systems), the version record with the project's version, and the icon
// group with its five sizes.
TEST(WindowsExecutable, CarriesManifestVersionRecordAndIcons) {
    const ProcessResult rc = runProcess(
        {"/usr/bin/x86_64-w64-mingw32-windres", "-J", "coff", "-O", "rc", "-i", environment("ORV_WINDOWS_PROGRAM")},
        ".", {}, 60.0);
    ASSERT_EQ(rc.exitCode, 0) << rc.err;
    const std::string& text = rc.out;
    ASSERT_NE(text.find("1 24 /* RT_MANIFEST */"), std::string::npos) << text.substr(0, 3000);
    for(const char* expected : {
            "<dpiAwareness xmlns=\"\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\"\">PerMonitorV2</dpiAwareness>",
            "<dpiAware xmlns=\"\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\"\">true</dpiAware>",
            "<requestedExecutionLevel level=\"\"asInvoker\"\"",
            "<supportedOS Id=\"\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"\"/>", // Windows 7
            "<supportedOS Id=\"\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"\"/>", // Windows 8.1
            "<supportedOS Id=\"\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"\"/>", // Windows 10 and 11
        }) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    const std::string version = ORV_PROJECT_VERSION;
    std::string commas = version;
    for(std::size_t dot; (dot = commas.find('.')) != std::string::npos;) commas.replace(dot, 1, ", ");
    EXPECT_NE(text.find(" FILEVERSION " + commas + ", 0\n"), std::string::npos) << commas;
    EXPECT_NE(text.find(" PRODUCTVERSION " + commas + ", 0\n"), std::string::npos) << commas;
    for(const std::string& value : {"\"FileVersion\", \"" + version + "\"", "\"ProductVersion\", \"" + version + "\"",
                                    std::string("\"ProductName\", \"Orvanta Graphics\""),
                                    std::string("\"FileDescription\", \"Orvanta Graphics: ")}) {
        EXPECT_NE(text.find("VALUE " + value), std::string::npos) << value;
    }
    // The group's entries: "width height colors pad" in octal escapes, a width of 0 meaning 256.
    std::set<int> sides;
    const std::regex entry("\"\\\\([0-7]{3})\\\\([0-7]{3})\\\\000\\\\000\", 1, 32,");
    for(std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) {
        const int width = std::stoi((*it)[1], nullptr, 8);
        EXPECT_EQ(width, std::stoi((*it)[2], nullptr, 8)) << "not square";
        sides.insert(width == 0 ? 256 : width);
    }
    EXPECT_EQ(sides, (std::set<int>{16, 24, 32, 48, 256}));
}

// The minimum Windows is 7 SP1: the PE header says 6.1, and nothing that Windows 7 lacks is
// imported (the precise system time, Windows 8's, is looked up at run time).
TEST(WindowsExecutable, AsksForWindows7) {
    for(const char* variable : {"ORV_WINDOWS_PROGRAM", "ORV_WINDOWS_SIMULATOR"}) {
        const ProcessResult dump =
            runProcess({"/usr/bin/x86_64-w64-mingw32-objdump", "-p", environment(variable)}, ".", {}, 60.0);
        ASSERT_EQ(dump.exitCode, 0) << dump.err;
        for(const char* field : {"MajorOSystemVersion\t6\n", "MinorOSystemVersion\t1\n", "MajorSubsystemVersion\t6\n",
                                 "MinorSubsystemVersion\t1\n"}) {
            EXPECT_NE(dump.out.find(field), std::string::npos) << variable << ": " << field;
        }
        EXPECT_EQ(dump.out.find("GetSystemTimePreciseAsFileTime"), std::string::npos) << variable;
    }
}
