// The whole program from start to end: the real executable under its own X server, in a slot
// written by the science-application simulator, driven by real X input.
#include "ProgramRun.h"
#include "Resource.h"
#include "ResourceFactory.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

using namespace orvtest;

namespace {

const std::string kNormalExit = "INFO : WindowManager::eventLoop() : normal exit on user request";
const std::string kUserInputExit = "INFO : WindowManager::eventLoop() : Exiting on account of user input";
const std::string kFullscreenLine = "INFO : Caelora::main() : Fullscreen & demo mode ...";

// Index of the first line at or after `from` that matches `pattern`; lines.size() when none.
size_t find(const std::vector<std::string>& lines, const std::string& pattern, size_t from = 0) {
    const std::regex re(pattern);
    for(size_t i = from; i < lines.size(); ++i)
        if(std::regex_match(lines[i], re)) return i;
    return lines.size();
}

} // namespace

TEST_F(ProgramTest, SuccessfulStartLogsInOrderAndEscapeEndsIt) {
    prepareSlot();
    start();
    const unsigned long id = window();
    ASSERT_NE(id, 0ul) << log();
    ASSERT_TRUE(waitForLog("Caelora::resize()")) << log();
    // Caption, class (BOINC's screensaver finds the window by it) and the embedded icon.
    const std::string properties =
        xtool({"xprop", "-id", std::to_string(id), "WM_NAME", "WM_CLASS", "_NET_WM_ICON"}).out;
    EXPECT_NE(properties.find("WM_NAME(STRING) = \"Orvanta\""), std::string::npos) << properties.substr(0, 300);
    EXPECT_NE(properties.find("WM_CLASS(STRING) = \"orvanta_graphics\", \"orvanta_graphics\""), std::string::npos)
        << properties.substr(0, 300);
    EXPECT_NE(properties.find("Icon (32 x 32)"), std::string::npos) << properties.substr(0, 300);
    ASSERT_TRUE(waitForMoreFrames(2)) << log();
    ASSERT_TRUE(running());
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0) << log();

    const std::vector<std::string> lines = logLines();
    const std::vector<std::string> start = {
        "INFO : SDL_TTF compiled version : [0-9]+\\.[0-9]+\\.[0-9]+",
        "INFO : SDL_TTF linked version : [0-9]+\\.[0-9]+\\.[0-9]+",
        "INFO : WindowManager::initialize\\(\\) : current desktop width = 1280",
        "INFO : WindowManager::initialize\\(\\) : current desktop height = 1024",
        "INFO : WindowManager::initialize\\(\\) : current desktop bits per pixel = (24|32)",
        "INFO : WindowManager::initialize\\(\\) : BOINC preferred width = 1024",
        "INFO : WindowManager::initialize\\(\\) : BOINC preferred height = 768",
        "INFO : WindowManager::initialize\\(\\) : BOINC preferred frame rate = 20",
        "INFO : WindowManager::initialize\\(\\) : requested width = 1024",
        "INFO : WindowManager::initialize\\(\\) : requested height = 768",
        "INFO : WindowManager::initialize\\(\\) : requested frame rate = 20",
        // The driver asked before the window is made: the software renderer, so the one window
        // has no multisampling.
        "INFO : RasterizerThreads::settle\\(\\) : llvmpipe.* renders in software: LP_NUM_THREADS=[0-9]+ .*",
        "INFO : WindowManager::initialize\\(\\) : software renderer llvmpipe.* : no multisampling, which would cost "
        "most of each frame \\(the scene smooths its own edges\\)",
        "INFO : WindowManager::initialize\\(\\) : Video driver reports GL_VERSION = [0-9]+\\.[0-9]+.*",
    };
    const std::vector<std::string> attributes = {
        "MULTISAMPLEBUFFERS granted = 0 \\( 0 requested \\)",
        "MULTISAMPLESAMPLES granted = 0 \\( 0 requested \\)",
        "RED_SIZE granted = 8 \\( 8 requested \\)",
        "GREEN_SIZE granted = 8 \\( 8 requested \\)",
        "BLUE_SIZE granted = 8 \\( 8 requested \\)",
        "ALPHA_SIZE granted = [0-9]+ \\( 8 requested \\)",
        "DOUBLEBUFFER granted = 1 \\( 1 requested \\)",
        "DEPTH_SIZE granted = [0-9]+ \\( 16 requested \\)",
        "CONTEXT_PROFILE_MASK granted = SDL_GL_CONTEXT_PROFILE_CORE \\( SDL_GL_CONTEXT_PROFILE_CORE requested \\)",
        "CONTEXT_MAJOR_VERSION = [3-9] \\( 3 requested \\)",
        "CONTEXT_MINOR_VERSION = [0-9] \\( 3 requested \\)",
    };
    ASSERT_GT(lines.size(), start.size() + attributes.size() + 1);
    for(size_t i = 0; i < start.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], std::regex(start[i]))) << lines[i];
    // Only the loader's OpenGL error lines may stand between GL_VERSION and the GLEW line.
    const size_t glew =
        find(lines, "INFO : WindowManager::initializeGLEW\\(\\) : Using GLEW version [0-9.]+", start.size());
    ASSERT_LT(glew, lines.size()) << log();
    for(size_t i = start.size(); i < glew; ++i)
        EXPECT_TRUE(lines[i].rfind("WARN : ErrorHandler::check_OpenGL_Error()", 0) == 0 ||
                    lines[i].find("\t LINE = ") != std::string::npos)
            << lines[i];
    ASSERT_LT(glew + attributes.size(), lines.size());
    for(size_t i = 0; i < attributes.size(); ++i) {
        const std::string expected = "INFO : WindowManager::checkContextAttributes\\(\\) : SDL_GL_" + attributes[i];
        EXPECT_TRUE(std::regex_match(lines[glew + 1 + i], std::regex(expected))) << lines[glew + 1 + i];
    }
    // The window and its context were made once: one block of attributes.
    EXPECT_EQ(countLines(log(), "SDL_GL_MULTISAMPLEBUFFERS granted"), 1u) << log();
    // Then the scene builds itself for the window and the run ends on the user's request.
    EXPECT_LT(find(lines, "INFO : Caelora::resize\\(\\) : m_aspect = 1024/768 = 1\\.33333", glew), lines.size());
    EXPECT_EQ(lines.back(), kNormalExit);
    EXPECT_EQ(find(lines, "(WARN|FATAL).*"), lines.size()) << log();
    // Every log line went to standard output as well.
    EXPECT_NE(programOutput().find(kNormalExit), std::string::npos);
}

// BOINC's screensavers look for the graphics window by its name and class: no window but the
// one shown carries them, also not for a moment during the start (the X server polled every
// 20 ms from before the start until the first frame). Before, a first window with multisampling
// was made, the renderer read and a second window made.
class NamedWindows {
public:
    NamedWindows() : m_poller([this] { poll(); }) {}
    ~NamedWindows() { stop(); }
    // The windows seen so far.
    std::set<unsigned long> stop() {
        m_stop = true;
        if(m_poller.joinable()) m_poller.join();
        return m_seen;
    }
    unsigned long polls() const { return m_polls; }

private:
    static int ignoreError(Display*, XErrorEvent*) { return 0; }
    static bool namedLikeTheProgram(Display* display, Window window) {
        bool named = false;
        char* name = nullptr;
        if(XFetchName(display, window, &name) != 0 && name != nullptr) {
            named = std::string(name).rfind("Orvanta", 0) == 0;
            XFree(name);
        }
        XClassHint hint{};
        if(XGetClassHint(display, window, &hint) != 0) {
            named = named || (hint.res_name != nullptr && std::string(hint.res_name) == kProgramClass) ||
                    (hint.res_class != nullptr && std::string(hint.res_class) == kProgramClass);
            if(hint.res_name != nullptr) XFree(hint.res_name);
            if(hint.res_class != nullptr) XFree(hint.res_class);
        }
        return named;
    }
    void visit(Display* display, Window window) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if(XQueryTree(display, window, &root, &parent, &children, &count) == 0) return;
        for(unsigned int i = 0; i < count; ++i) {
            if(namedLikeTheProgram(display, children[i])) m_seen.insert(children[i]);
            visit(display, children[i]);
        }
        if(children != nullptr) XFree(children);
    }
    void poll() {
        Display* display = XOpenDisplay(nullptr);
        if(display == nullptr) return;
        // A window may go between the tree and its properties.
        XSetErrorHandler(ignoreError);
        while(!m_stop) {
            visit(display, DefaultRootWindow(display));
            ++m_polls;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        XCloseDisplay(display);
    }

    std::atomic<bool> m_stop{false};
    std::atomic<unsigned long> m_polls{0};
    std::set<unsigned long> m_seen;
    std::thread m_poller;
};

class OneNamedWindow : public ProgramTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OneNamedWindow, DuringTheStart) {
    prepareSlot();
    for(int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        NamedWindows named;
        const bool fullscreen = std::string(GetParam()) == "--fullscreen";
        start(fullscreen ? std::vector<std::string>{GetParam()} : std::vector<std::string>{});
        const unsigned long id = window();
        ASSERT_NE(id, 0ul) << log();
        // Until the first frame at the window's final size.
        ASSERT_TRUE(waitForLog(fullscreen ? "m_aspect = 1280/1024" : "m_aspect = 1024/768")) << log();
        ASSERT_TRUE(waitForMoreFrames(1)) << log();
        const std::set<unsigned long> seen = named.stop();
        std::printf("%s: %zu window(s) named like the program in %lu polls\n", GetParam(), seen.size(), named.polls());
        EXPECT_EQ(seen, std::set<unsigned long>{id});
        ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
        EXPECT_EQ(waitForExit(), 0) << log();
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, OneNamedWindow, ::testing::Values("windowed", "--fullscreen"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == '-' ? "Screensaver" : "Window");
                         });

// llvmpipe's threads: where the user set none, the program takes one (one INFO line says so);
// a user's own LP_NUM_THREADS is left as it is. Mesa names its threads "llvmpipe-<n>".
struct ThreadsCase {
    const char* name;
    const char* setting; // the environment's entry: "LP_NUM_THREADS=" removes it
    unsigned threads;
    const char* line;
};

void PrintTo(const ThreadsCase& c, std::ostream* out) { *out << c.name; }

class RasterizerThreadCount : public ProgramTest, public ::testing::WithParamInterface<ThreadsCase> {};

TEST_P(RasterizerThreadCount, FollowsTheUsersSettingOrTakesOne) {
    const ThreadsCase& c = GetParam();
    prepareSlot();
    start({}, {c.setting});
    ASSERT_NE(window(), 0ul) << log();
    ASSERT_TRUE(waitForLog("Caelora::resize()")) << log();
    ASSERT_TRUE(waitForMoreFrames(1)) << log();
    unsigned threads = 0;
    const std::string tasks = "/proc/" + std::to_string(m_program->pid()) + "/task";
    for(const auto& task : std::filesystem::directory_iterator(tasks)) {
        if(readFile(task.path().string() + "/comm").rfind("llvmpipe-", 0) == 0) ++threads;
    }
    EXPECT_EQ(threads, c.threads);
    EXPECT_EQ(countLines(log(), "RasterizerThreads::settle()"), 1u) << log();
    EXPECT_TRUE(std::regex_search(log(), std::regex(std::string("INFO : RasterizerThreads::settle\\(\\) : llvmpipe.* "
                                                                "renders in software: ") +
                                                    c.line)))
        << log();
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0) << log();
}

INSTANTIATE_TEST_SUITE_P(
    Settings, RasterizerThreadCount,
    ::testing::Values(ThreadsCase{"NotSet", "LP_NUM_THREADS=", 1,
                                  "LP_NUM_THREADS=1 \\(not set: one thread per core would wake every core at each "
                                  "frame\\)"},
                      ThreadsCase{"SetToThree", "LP_NUM_THREADS=3", 3, "LP_NUM_THREADS=3 as set in the environment"},
                      // No threads of its own at all: drawn on the calling thread.
                      ThreadsCase{"SetToNone", "LP_NUM_THREADS=0", 0, "LP_NUM_THREADS=0 as set in the environment"}),
    [](const ::testing::TestParamInfo<ThreadsCase>& info) { return std::string(info.param.name); });

TEST_F(ProgramTest, BoincPreferencesSizeTheWindow) {
    prepareSlot({"--fps", "30", "--width", "800", "--height", "600"});
    start();
    const unsigned long id = window();
    ASSERT_NE(id, 0ul) << log();
    int width = 0, height = 0;
    ASSERT_TRUE(windowSize(id, width, height));
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    ASSERT_TRUE(waitForLog("Caelora::resize()"));
    const std::string text = log();
    for(const char* line : {"INFO : WindowManager::initialize() : BOINC preferred width = 800\n",
                            "INFO : WindowManager::initialize() : BOINC preferred height = 600\n",
                            "INFO : WindowManager::initialize() : BOINC preferred frame rate = 30\n",
                            "INFO : WindowManager::initialize() : requested width = 1024\n",
                            "INFO : WindowManager::initialize() : requested height = 768\n",
                            "INFO : WindowManager::initialize() : requested frame rate = 20\n",
                            "INFO : Caelora::resize() : m_aspect = 800/600 = 1.33333\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0);
}

TEST_F(ProgramTest, ClosingTheWindowEndsNormally) {
    prepareSlot();
    start();
    const unsigned long id = window();
    ASSERT_NE(id, 0ul);
    ASSERT_TRUE(waitForLog("Caelora::resize()"));
    closeWindow(id);
    EXPECT_EQ(waitForExit(), 0) << log();
    EXPECT_EQ(logLines().back(), kNormalExit);
}

TEST_F(ProgramTest, ResizingTheWindowRebuildsTheScene) {
    prepareSlot();
    start();
    const unsigned long id = window();
    ASSERT_NE(id, 0ul);
    ASSERT_TRUE(waitForLog("INFO : Caelora::resize() : m_aspect = 1024/768 = 1.33333\n"));
    ASSERT_EQ(xdotool({"windowsize", std::to_string(id), "640", "480"}).exitCode, 0);
    ASSERT_TRUE(waitForLog("INFO : Caelora::resize() : m_aspect = 640/480 = 1.33333\n", 30.0)) << log();
    const std::string text = log();
    EXPECT_LT(text.find("m_aspect = 1024/768 = 1.33333"), text.find("m_aspect = 640/480 = 1.33333"));
    ASSERT_TRUE(running());
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0);
}

// BOINC's screensaver embeds the window in its own and gives it that window's size.
TEST_F(ProgramTest, KeepsWorkingWhenEmbeddedAndResized) {
    prepareSlot();
    start();
    const unsigned long id = window();
    ASSERT_NE(id, 0ul);
    ASSERT_TRUE(waitForLog("Caelora::resize()"));

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 50, 900, 700, 0, 0, 0);
    XMapWindow(display, host);
    XSync(display, False);
    XReparentWindow(display, id, host, 0, 0);
    XResizeWindow(display, id, 900, 700);
    // The embedding host decides the keyboard focus: here it follows the pointer.
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display, False);

    EXPECT_TRUE(waitForLog("INFO : Caelora::resize() : m_aspect = 900/700 = 1.28571\n", 30.0)) << log();
    // It still draws: the Earth shows in the middle of its new size.
    EXPECT_TRUE(waitUntil(
        [&] {
            const Image image = capture(id);
            return image.width == 900 && image.count(400, 300, 500, 400, isOceanBlue) > 300;
        },
        30.0));
    ASSERT_TRUE(running());
    // The pointer (screen centre) lies over the embedded window: keys reach it.
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0) << log();
    XDestroyWindow(display, host);
    XCloseDisplay(display);
}

struct InputCase {
    const char* name;
    std::vector<std::string> xdotool;
};

void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

class ScreensaverInput : public ProgramTest, public ::testing::WithParamInterface<InputCase> {};

// The switch to full screen makes SDL move the pointer itself; only real input ends the screensaver.
TEST_P(ScreensaverInput, FirstRealInputEndsIt) {
    prepareSlot();
    start({"--fullscreen"});
    ASSERT_NE(window(), 0ul);
    ASSERT_TRUE(waitForLog(kFullscreenLine + "\n"));
    ASSERT_TRUE(waitForLog("m_aspect = 1280/1024")) << log();
    // Time for the pointer moves of the switch to arrive and be passed over: the loop goes on.
    ASSERT_TRUE(waitForMoreFrames(3)) << log();
    ASSERT_TRUE(running()) << log();
    EXPECT_EQ(log().find(kUserInputExit), std::string::npos);

    ASSERT_EQ(xdotool(GetParam().xdotool).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0) << log();
    EXPECT_EQ(logLines().back(), kUserInputExit);
}

INSTANTIATE_TEST_SUITE_P(Input, ScreensaverInput,
                         ::testing::Values(InputCase{"KeyPress", {"key", "x"}},
                                           InputCase{"Motion", {"mousemove_relative", "--", "9", "-4"}},
                                           InputCase{"ButtonPress", {"click", "1"}},
                                           InputCase{"Wheel", {"click", "5"}}),
                         [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// Input that reaches the window before the switch to full screen is dropped with the queue.
TEST_F(ProgramTest, ScreensaverIgnoresInputQueuedBeforeTheSwitch) {
    prepareSlot();
    bool queuedInTime = false;
    // The scene takes a while to build after the window appears; in the rare run where the
    // switch comes before the input is sent, try again.
    for(int attempt = 0; attempt < 3 && !queuedInTime; ++attempt) {
        if(attempt > 0) {
            m_program->stop();
            std::remove(slot().file(ErrorHandler::LOG_FILE_NAME).c_str());
        }
        start({"--fullscreen"});
        ASSERT_NE(window(), 0ul);
        xdotool({"key", "x", "key", "Return"});
        xdotool({"mousemove_relative", "--", "5", "5"});
        xdotool({"mousemove_relative", "--", "-5", "-5"});
        queuedInTime = log().find(kFullscreenLine) == std::string::npos;
    }
    ASSERT_TRUE(queuedInTime);
    ASSERT_TRUE(waitForLog(kFullscreenLine + "\n"));
    // The queued input would end it within the first frames after the switch.
    EXPECT_TRUE(waitForMoreFrames(3)) << log();
    EXPECT_TRUE(running()) << log();
    EXPECT_EQ(log().find(kUserInputExit), std::string::npos) << log();
}

// The Earth's blue in the middle half of the frame, clear of the head-up logos (the OpenCL logo's
// bar is blue too, and full screen draws it bigger).
namespace {
int centreOcean(const Image& image) {
    return image.count(image.width / 4, image.height / 4, 3 * image.width / 4, 3 * image.height / 4, isOceanBlue);
}
} // namespace

// In demo mode input acts on the scene as in a window: 'e' takes the Earth away, motion does not end it.
TEST_F(ProgramTest, DemoModeKeepsKeysWorking) {
    prepareSlot();
    start({"--demo"});
    const unsigned long id = window();
    ASSERT_NE(id, 0ul);
    ASSERT_TRUE(waitForLog(kFullscreenLine + "\n"));
    int before = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            const Image image = capture(id);
            before = centreOcean(image);
            return before > 1500;
        },
        30.0));
    ASSERT_EQ(xdotool({"mousemove_relative", "--", "3", "3"}).exitCode, 0);
    ASSERT_EQ(xdotool({"key", "e"}).exitCode, 0);
    int after = before;
    EXPECT_TRUE(waitUntil(
        [&] {
            const Image image = capture(id);
            after = centreOcean(image);
            return image.width > 0 && after < before / 4;
        },
        20.0))
        << before << " blue pixels before, " << after << " after";
    ASSERT_TRUE(running()) << log();
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0);
    EXPECT_EQ(logLines().back(), kNormalExit);
}

// The first frames show the sky, the Earth, both logos and the volunteer's four lines.
TEST_F(ProgramTest, TheFrameShowsTheWholeScene) {
    const std::vector<std::string> texts = {"User: Mira Castell-Ybarra", "Team: Lunar Owls of Orvanta",
                                            "Project Credit: 48211.50", "Project RAC: 312.75"};
    prepareSlot({"--user", "Mira Castell-Ybarra", "--team", "Lunar Owls of Orvanta", "--user-credit", "48211.5",
                 "--user-rac", "312.75"});
    start();
    const unsigned long id = window();
    ASSERT_NE(id, 0ul);
    Image image;
    ASSERT_TRUE(captureUntil(id, image, [](const Image& i) {
        return i.width == 1024 && i.height == 768 && i.count(472, 344, 552, 424, isOceanBlue) > 800;
    })) << "no Earth in the middle of the window";

    const auto bright = [](int r, int g, int b) { return std::min(r, std::min(g, b)) > 150; };
    // The sky around the Earth: stars, constellation lines, pulsars.
    EXPECT_GT(image.count(200, 100, 824, 300, isLit), 800);
    EXPECT_GT(image.count(200, 500, 824, 700, isLit), 800);
    // The project logo (10..188, 10..125) and the OpenCL logo (10..230, 658..758).
    EXPECT_GT(image.count(10, 10, 188, 125, isLit), 1500);
    EXPECT_GT(image.count(10, 658, 230, 758, bright), 1500);
    // Four white lines, right-aligned 10 pixels from the right edge, each twice its rendered
    // size: each line starts where its own text, in the scene's font, puts its left end, and
    // left of that only a star may shine (the sky reaches under the lines).
    double top = 10;
    for(const std::string& text : texts) {
        int w = 0, h = 0;
        ASSERT_TRUE(userLineSize(text, w, h));
        const int expectedLeft = 1014 - 2 * w;
        const int y0 = static_cast<int>(top + 0.5 * h), y1 = static_cast<int>(top + 1.5 * h);
        int right = -1;
        for(int y = y0; y < y1; ++y)
            for(int x = expectedLeft; x < image.width; ++x)
                if(bright(image.at(x, y)[0], image.at(x, y)[1], image.at(x, y)[2])) right = std::max(right, x);
        EXPECT_NEAR(right, 1014, 8) << text;
        EXPECT_GT(image.count(expectedLeft - 8, y0, expectedLeft + 14, y1, bright), 10) << text;
        EXPECT_LE(image.count(expectedLeft - 40, y0, expectedLeft - 8, y1, bright), 6) << text;
        top += 1.8 * h;
    }
    ASSERT_EQ(xdotool({"key", "Escape"}).exitCode, 0);
    EXPECT_EQ(waitForExit(), 0);
}
