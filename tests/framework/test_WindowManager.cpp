// The window manager in-process: window and context set-up with BOINC's preferences, caption and
// icon, the screen modes, and the event loop's dispatch rules, driven by events pushed into SDL's
// queue (and real button presses on a private X server where the mouse state matters), with a
// recording engine in place of a scene.
#include "AbstractGraphicsEngine.h"
#include "BoincSlot.h"
#include "ErrorHandler.h"
#include "PrivateDisplay.h"
#include "PrivateDisplayEnvironment.h"
#include "SessionWatch.h"
#include "TestSupport.h"
#include "WindowManager.h"

#include <SDL.h>
#include <util.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using orvtest::BoincInitData;
using orvtest::BoincSlot;
using orvtest::readFile;
using orvtest::splitLines;
using orvtest::xtool;

namespace {

// The real pointer and buttons used here go to this test program's own X server
// (PrivateDisplayEnvironment.h). Every test here creates and destroys its own context. The
// software renderer's worker threads end with it, and LeakSanitizer (GCC 12) then trips over
// their dynamic TLS at exit ("Tracer caught signal 11"): render on the main thread instead.
const bool kRenderOnMainThread = ::setenv("LP_NUM_THREADS", "0", 1) == 0;

// Writes every call it receives as one readable line.
class RecordingEngine : public AbstractGraphicsEngine {
public:
    RecordingEngine() : AbstractGraphicsEngine("") {}

    void initialize(int width, int height, const Resource* font) override {
        calls.push_back("initialize " + std::to_string(width) + " " + std::to_string(height) +
                        (font == nullptr ? " null" : " font"));
    }
    void resize(int width, int height) override {
        calls.push_back("resize " + std::to_string(width) + " " + std::to_string(height));
    }
    void render(double timeOfDay) override {
        calls.push_back("render");
        renderTimes.push_back(timeOfDay);
        if(renderMilliseconds > 0) SDL_Delay(renderMilliseconds);
        if(quitAfterRenders > 0 && static_cast<int>(renderTimes.size()) == quitAfterRenders) pushQuit();
    }
    void mouseButtonEvent(int x, int y, MouseButton button) override {
        calls.push_back("button " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(button));
    }
    void mouseMoveEvent(int deltaX, int deltaY, MouseButton button) override {
        calls.push_back("move " + std::to_string(deltaX) + " " + std::to_string(deltaY) +
                        (button == MouseButtonLeft ? " left" : " right"));
    }
    void mouseWheelEvent(int pos) override { calls.push_back("wheel " + std::to_string(pos)); }
    // Kept apart from the calls: every motion brings one.
    void pointerEvent(int x, int y, bool inside) override {
        pointer.push_back(std::to_string(x) + " " + std::to_string(y) + (inside ? " inside" : " gone"));
    }
    void keyboardPressEvent(KeyBoardKey key) override { calls.push_back("key " + std::to_string(key)); }
    // An animating engine's picture changes at every frame (as the sky's roll does); else only
    // what asks for a frame brings one.
    double nextChangeTime(double now) const override { return animating ? now : NO_CHANGE; }
    void refreshBOINCInformation() override {
        calls.push_back("refresh");
        if(quitAfterRefresh) pushQuit();
    }

    // Static, so a test can queue the quit without an engine at hand. The zeroed event needs only
    // its type; the result of the push is not checked here.
    static void pushQuit() {
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    }

    std::vector<std::string> calls;
    std::vector<std::string> pointer;
    std::vector<double> renderTimes;
    int quitAfterRenders = 0;
    bool quitAfterRefresh = false;
    bool animating = false;
    Uint32 renderMilliseconds = 0;
};

// SDL_PushEvent() returns 1 when the event was queued, 0 when a filter dropped it and a negative
// value on error. The assertion leaves only this helper, not the calling test, which runs on with
// the failure recorded.
void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

// SDL keeps the code of a user event as a signed number, hence the cast. The code is the only
// thing that distinguishes one user event from another here.
void pushUser(Uint32 code) {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    event.user.code = static_cast<Sint32>(code);
    push(event);
}

// Only the key symbol and the pressed state are filled in. Scancode and modifiers stay zero, so
// what the tests see depends on the symbol alone.
void pushKey(Uint32 type, SDL_Keycode symbol) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = symbol;
    push(event);
}

// A motion to (x, y) with the buttons of `state` (SDL_BUTTON masks) held while it was made.
void pushMotion(int xrel, int yrel, Uint32 state = 0, int x = 100, int y = 100) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.state = state;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = xrel;
    event.motion.yrel = yrel;
    push(event);
}

// A pushed button event does not alter what SDL_GetMouseState() returns; it only puts a press or
// release in the queue.
void pushButton(Uint32 type, Uint8 button) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    push(event);
}

void pushWheel(int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = y;
    push(event);
}

void pushWindowEvent(Uint32 windowID, Uint8 what, int width = 0, int height = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowID;
    event.window.event = what;
    event.window.data1 = width;
    event.window.data2 = height;
    push(event);
}

void pushResize(Uint32 windowID, int width, int height) {
    pushWindowEvent(windowID, SDL_WINDOWEVENT_RESIZED, width, height);
}

// Gives the last path component of the running program, or an empty string when the link cannot be
// read. Without a slash, rfind() gives npos, and npos + 1 wraps to 0, which keeps the whole text.
std::string executableName() {
    char path[4096];
    // readlink() does not terminate the text, so its length is passed on to the string
    // constructor. A longer path would be cut to 4095 bytes without an error.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if(length <= 0) return "";
    const std::string full(path, static_cast<size_t>(length));
    return full.substr(full.rfind('/') + 1);
}

// Real buttons held on the private X server over the window, released when the object goes.
class HeldButtons {
public:
    explicit HeldButtons(const std::vector<int>& buttons) : m_buttons(buttons) {
        if(buttons.empty()) return;
        Uint32 mask = 0;
        for(int button : buttons) mask |= SDL_BUTTON(button);
        // The window is centred on the 1280 x 1024 screen. On a loaded machine it may not be
        // mapped yet when the first press comes (the press then goes to the root window), so a
        // press SDL has not seen is released and made again.
        bool held = false;
        for(int attempt = 0; attempt < 5 && !held; ++attempt) {
            if(attempt > 0) release();
            std::vector<std::string> command{"xdotool", "mousemove", "640", "512"};
            for(int button : buttons) {
                command.push_back("mousedown");
                command.push_back(std::to_string(button));
            }
            EXPECT_EQ(xtool(command).exitCode, 0);
            held = orvtest::waitUntil(
                [&] {
                    SDL_PumpEvents();
                    return (SDL_GetMouseState(nullptr, nullptr) & mask) == mask;
                },
                3.0);
        }
        EXPECT_TRUE(held) << "SDL never saw the buttons held";
    }
    ~HeldButtons() { release(); }

private:
    void release() {
        if(m_buttons.empty()) return;
        std::vector<std::string> command{"xdotool"};
        for(int button : m_buttons) {
            command.push_back("mouseup");
            command.push_back(std::to_string(button));
        }
        xtool(command);
    }

    std::vector<int> m_buttons;
};

// Compared as whole log lines, so a change of wording in the window manager breaks these tests.
const std::string kNormalExit = "INFO : WindowManager::eventLoop() : normal exit on user request";
const std::string kUserInputExit = "INFO : WindowManager::eventLoop() : Exiting on account of user input";

class WindowManagerTest : public ::testing::Test {
protected:
    // In this style a death test starts the test program afresh and repeats the test up to the
    // death statement, instead of carrying on in a fork of a process that may already have
    // threads. SetUp() and open() therefore run in the child too.
    static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    void SetUp() override {
        m_slot = std::make_unique<BoincSlot>(true);
        ASSERT_EQ(SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        // The window reads BOINC's preferences through the engine's adapter, as in the program.
        m_window = std::make_unique<WindowManager>(m_engine.boincAdapter());
    }

    // Takes things down in the reverse order of SetUp(): the window manager goes while SDL and the
    // slot still exist. SDL_Quit() accepts that the event loop may have closed the video part
    // already.
    void TearDown() override {
        m_window.reset();
        SDL_Quit();
        m_slot.reset();
    }

    // Opens the window with the arguments the program uses; the queue starts empty.
    void open(int width = 1024, int height = 768, int frameRate = 20) {
        // A failed assertion returns from open() only, so the calling test continues with the
        // failure recorded.
        ASSERT_TRUE(m_window->initialize(width, height, frameRate));
        // Creating a window queues events of its own. They are dropped here so that what a test
        // pushes next is first in line.
        m_window->flushEvents();
    }

    // Has to be called before open(), since initialize() takes the preferences from the slot's
    // data and a later change would not affect a window that is already set up.
    void withPreferences(const std::string& fps, const std::string& width, const std::string& height) {
        BoincInitData data;
        data.projectPreferences = BoincSlot::graphicsPreferences(fps, "", width, height);
        m_slot->writeInitData(data);
    }

    // Runs the loop in windowed-program mode with the recording engine.
    // Runs the loop until it ends. Its first frame, drawn before any event is taken, is checked
    // and taken off the engine's record: what remains is what the events did.
    void runLoop(bool screensaver = false) {
        // The mode and the engine must be set before eventLoop(), which blocks until an event ends
        // it. A test has to arrange that ending beforehand, by pushing an event or through the
        // engine's quit settings; otherwise this call does not return.
        m_window->setScreensaverMode(screensaver);
        m_window->registerEventObserver(&m_engine);
        m_window->eventLoop();
        // Must stop here when nothing was recorded, because front() and erase() below need at
        // least one entry.
        ASSERT_FALSE(m_engine.calls.empty()) << "no first frame";
        EXPECT_EQ(m_engine.calls.front(), "render") << "the first frame comes before any event";
        m_engine.calls.erase(m_engine.calls.begin());
        m_engine.renderTimes.erase(m_engine.renderTimes.begin());
    }

    // Read from disk on each call, so a test can keep an earlier copy and compare it with a later
    // one to see what a step added.
    std::string log() const { return readFile(m_slot->file(ErrorHandler::LOG_FILE_NAME)); }
    std::vector<std::string> logLines() const { return splitLines(log()); }
    // Compares complete lines; a line that merely contains the text does not count.
    bool logHas(const std::string& line) const {
        for(const auto& l : logLines())
            if(l == line) return true;
        return false;
    }

    // Finds the window through the OpenGL context current on this thread, so it is of use only
    // between open() and the end of the event loop.
    static SDL_Window* sdlWindow() { return SDL_GL_GetCurrentWindow(); }

    std::unique_ptr<BoincSlot> m_slot;
    std::unique_ptr<WindowManager> m_window;
    RecordingEngine m_engine;
};

// ---- set-up -------------------------------------------------------------------------------

struct SizeCase {
    // Becomes part of the test's name, so it has to consist of letters and digits.
    const char* name;
    std::string fps, prefWidth, prefHeight; // BOINC's graphics preferences ("" leaves it out)
    int argWidth, argHeight, argFrameRate;
    int width, height;
    // Milliseconds between render events, which is 1000 divided by the frame rate in effect.
    float interval;
};

// GoogleTest finds this by its name and prints the case's label instead of the raw bytes of the
// struct.
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class WindowSizeTest : public WindowManagerTest, public ::testing::WithParamInterface<SizeCase> {};

// Each value is decided on its own. In WidthOnly the preferred 900 replaces the argument 1024,
// while the zero height and rate leave 768 and 20 in force, giving 900 x 768 and 1000 / 20 = 50
// ms.
TEST_P(WindowSizeTest, BoincPreferencesWinWhereTheyArePositive) {
    const SizeCase& c = GetParam();
    withPreferences(c.fps, c.prefWidth, c.prefHeight);
    open(c.argWidth, c.argHeight, c.argFrameRate);
    EXPECT_EQ(m_window->windowWidth(), c.width);
    EXPECT_EQ(m_window->windowHeight(), c.height);
    EXPECT_FLOAT_EQ(m_window->renderEventInterval(), c.interval);
    // SDL is asked as well, so that the manager's own numbers are checked against the window that
    // was really created.
    int w = 0, h = 0;
    SDL_GetWindowSize(sdlWindow(), &w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    // The requested lines show the arguments, whatever BOINC prefers.
    EXPECT_TRUE(logHas("INFO : WindowManager::initialize() : requested width = " + std::to_string(c.argWidth)));
    EXPECT_TRUE(logHas("INFO : WindowManager::initialize() : requested height = " + std::to_string(c.argHeight)));
    EXPECT_TRUE(
        logHas("INFO : WindowManager::initialize() : requested frame rate = " + std::to_string(c.argFrameRate)));
}

// A missing preference differs from a zero one. With all three zero, the arguments 640 x 400 at 40
// frames apply, so the interval is 25 ms. With all three left out, the positive defaults win over
// the same arguments and give 1024 x 768 at 50 ms.
INSTANTIATE_TEST_SUITE_P(
    Preferences, WindowSizeTest,
    ::testing::Values(SizeCase{"AllZero", "0", "0", "0", 640, 400, 40, 640, 400, 25.0f},
                      SizeCase{"Boinc800x600At30", "30", "800", "600", 1024, 768, 20, 800, 600, 1000.0f / 30.0f},
                      SizeCase{"WidthOnly", "0", "900", "0", 1024, 768, 20, 900, 768, 50.0f},
                      SizeCase{"NoPreferencesGiveTheAdapterDefaults", "", "", "", 640, 400, 40, 1024, 768, 50.0f},
                      SizeCase{"NegativeValuesAreNoPreference", "-5", "-1", "600", 1024, 768, 20, 1024, 600, 50.0f}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST_F(WindowManagerTest, SuccessfulStartLogsItsLinesInOrder) {
    withPreferences("30", "800", "600");
    open();
    std::vector<std::string> lines = logLines();
    const std::vector<std::string> head = {
        "INFO : WindowManager::initialize\\(\\) : current desktop width = 1280",
        "INFO : WindowManager::initialize\\(\\) : current desktop height = 1024",
        "INFO : WindowManager::initialize\\(\\) : current desktop bits per pixel = (24|32)",
        "INFO : WindowManager::initialize\\(\\) : BOINC preferred width = 800",
        "INFO : WindowManager::initialize\\(\\) : BOINC preferred height = 600",
        "INFO : WindowManager::initialize\\(\\) : BOINC preferred frame rate = 30",
        "INFO : WindowManager::initialize\\(\\) : requested width = 1024",
        "INFO : WindowManager::initialize\\(\\) : requested height = 768",
        "INFO : WindowManager::initialize\\(\\) : requested frame rate = 20",
        // The driver asked before the window is made (this test program renders on the main
        // thread, its own setting): llvmpipe, so the one window is made without multisampling.
        "INFO : RasterizerThreads::settle\\(\\) : llvmpipe.* renders in software: LP_NUM_THREADS=0 as set in the "
        "environment",
        "INFO : WindowManager::initialize\\(\\) : software renderer llvmpipe.* : no multisampling, which would cost "
        "most of each frame \\(the scene smooths its own edges\\)",
        "INFO : WindowManager::initialize\\(\\) : Video driver reports GL_VERSION = [0-9]+\\.[0-9]+.*",
    };
    const std::vector<std::string> tail = {
        "INFO : WindowManager::initializeGLEW\\(\\) : Using GLEW version [0-9.]+",
        "INFO : WindowManager::checkContextAttributes\\(\\) : SDL_GL_MULTISAMPLEBUFFERS granted = 0 \\( 0 requested \\)",
        "INFO : WindowManager::checkContextAttributes\\(\\) : SDL_GL_MULTISAMPLESAMPLES granted = 0 \\( 0 requested \\)",
        "INFO : WindowManager::checkContextAttributes\\(\\) : SDL_GL_RED_SIZE granted = 8 \\( 8 requested \\)",
        "INFO : WindowManager::checkContextAttributes\\(\\) : SDL_GL_GREEN_SIZE granted = 8 \\( 8 requested \\)",
        "INFO : WindowManager::checkContextAttributes\\(\\) : SDL_GL_BLUE_SIZE granted = 8 \\( 8 requested \\)",
        "INFO : WindowManager::checkContextAttributes\\(\\) : SDL_GL_ALPHA_SIZE granted = [0-9]+ \\( 8 requested \\)",
        "INFO : WindowManager::checkContextAttributes\\(\\) : SDL_GL_DOUBLEBUFFER granted = 1 \\( 1 requested \\)",
        "INFO : WindowManager::checkContextAttributes\\(\\) : SDL_GL_DEPTH_SIZE granted = [0-9]+ \\( 16 requested \\)",
        "INFO : WindowManager::checkContextAttributes\\(\\) : SDL_GL_CONTEXT_PROFILE_MASK granted = "
        "SDL_GL_CONTEXT_PROFILE_CORE \\( SDL_GL_CONTEXT_PROFILE_CORE requested \\)",
        "INFO : WindowManager::checkContextAttributes\\(\\) : SDL_GL_CONTEXT_MAJOR_VERSION = [3-9] \\( 3 requested \\)",
        "INFO : WindowManager::checkContextAttributes\\(\\) : SDL_GL_CONTEXT_MINOR_VERSION = [0-9] \\( 3 requested \\)",
    };
    ASSERT_GE(lines.size(), head.size() + tail.size()) << log();
    for(size_t i = 0; i < head.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], std::regex(head[i]))) << lines[i];
    // Between them only the loader's OpenGL error lines may appear.
    const size_t tailStart = lines.size() - tail.size();
    for(size_t i = head.size(); i < tailStart; ++i) {
        EXPECT_TRUE(lines[i].rfind("WARN : ErrorHandler::check_OpenGL_Error()", 0) == 0 ||
                    lines[i].find("\t LINE = ") != std::string::npos)
            << lines[i];
    }
    // One block of attributes: the window and its context were made once.
    for(size_t i = 0; i < tail.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[tailStart + i], std::regex(tail[i]))) << lines[tailStart + i];
    EXPECT_EQ(SDL_GL_GetCurrentContext() != nullptr, true);
}

TEST_F(WindowManagerTest, CaptionAndWindowClass) {
    open();
    EXPECT_STREQ(SDL_GetWindowTitle(sdlWindow()), "Orvanta");
    m_window->setWindowCaption("Orvanta test caption");
    EXPECT_STREQ(SDL_GetWindowTitle(sdlWindow()), "Orvanta test caption");
    // BOINC's screensaver finds the window by its class: the executable's name.
    EXPECT_NE(orvtest::waitForWindow(executableName(), 10.0), 0ul);
}

TEST_F(WindowManagerTest, DesktopScreensaverIsAllowedOnlyInAWindow) {
    open();
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    EXPECT_EQ(m_window->currentScreenMode(), WindowManager::WINDOWED);
    m_window->toggleFullscreen();
    EXPECT_EQ(m_window->currentScreenMode(), WindowManager::FULLSCREEN);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    // The desktop's full screen: the screen's mode stays as it is.
    EXPECT_EQ(SDL_GetWindowFlags(sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
    m_window->toggleFullscreen();
    EXPECT_EQ(m_window->currentScreenMode(), WindowManager::WINDOWED);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    EXPECT_FALSE(SDL_GetWindowFlags(sdlWindow()) & SDL_WINDOW_FULLSCREEN);
}

// ---- icon ---------------------------------------------------------------------------------

std::vector<unsigned char> bmpBytes(int size) {
    // Builds a plain square picture and returns it as the bytes of a BMP file, so the icon tests
    // need no image on disk.
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, size, size, 24, SDL_PIXELFORMAT_BGR24);
    SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 200, 40, 10));
    // Room to spare for headers and pixels. A 32 x 32 picture gets 4096 + 1024 = 5120 bytes, while
    // its 24-bit pixels take 32 * 32 * 3 = 3072.
    std::vector<unsigned char> buffer(static_cast<size_t>(size * size * 4 + 1024));
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    // The 0 tells SDL to leave the stream open. Its position is still needed to find out how many
    // bytes were written.
    SDL_SaveBMP_RW(image, out, 0);
    // After saving, the stream stands at the end of the BMP data, so its position is the file's
    // length and the unused rest is cut off. This must come before the stream is closed.
    buffer.resize(static_cast<size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(image);
    return buffer;
}

// The icon property as the X server holds it: width, height, then the pixels.
std::string iconProperty() {
    // The window is looked up anew on each call, which may wait up to ten seconds when it has not
    // appeared yet.
    const unsigned long window = orvtest::waitForWindow(executableName(), 10.0);
    return xtool({"xprop", "-id", std::to_string(window), "_NET_WM_ICON"}).out;
}

TEST_F(WindowManagerTest, IconBytesThatAreNotABmpLeaveTheDefaultIcon) {
    open();
    // Setting up has already written lines, so the test keeps the log as it was and looks only at
    // what the call under test appends.
    const std::string before = log();
    const std::string garbage = "this is not a bitmap at all";
    m_window->setWindowIcon(reinterpret_cast<const unsigned char*>(garbage.data()), static_cast<int>(garbage.size()));
    const std::string added = log().substr(before.size());
    // One failure gives two entries, and the two groups capture the error text from each. They
    // must be equal, which shows that the warning repeats the error just reported.
    const std::regex expected(
        "INFO : [^\n]*WindowManager\\.cpp\t LINE = [0-9]+\t ERROR = ([^\n]+)\n"
        "WARN : WindowManager::setWindowIcon\\(\\) : Could not create window icon surface : "
        "([^\n]+)\n\n");
    std::smatch match;
    // The groups below can be used only after a successful match, so the test stops here
    // otherwise.
    ASSERT_TRUE(std::regex_match(added, match, expected)) << added;
    EXPECT_EQ(match[1], match[2]);
    EXPECT_EQ(iconProperty().find("Icon ("), std::string::npos);
}

TEST_F(WindowManagerTest, BmpBytesBecomeTheWindowIcon) {
    open();
    const std::string before = log();
    const std::vector<unsigned char> bmp = bmpBytes(32);
    m_window->setWindowIcon(bmp.data(), static_cast<int>(bmp.size()));
    // A good icon adds nothing to the log, so any new line would mean trouble.
    EXPECT_EQ(log(), before);
    // The property reaches the X server separately from this program's own progress, so it is
    // polled for up to ten seconds instead of being read once.
    EXPECT_TRUE(orvtest::waitUntil([] { return iconProperty().find("Icon (32 x 32)") != std::string::npos; }, 10.0))
        << iconProperty();
}

TEST_F(WindowManagerTest, IconFromAFile) {
    open();
    const std::string before = log();
    m_window->setWindowIcon(std::string());
    EXPECT_EQ(log(), before);

    m_window->setWindowIcon(m_slot->file("missing.bmp"));
    const std::string added = log().substr(before.size());
    EXPECT_NE(added.find("WARN : WindowManager::setWindowIcon() : Could not create window icon surface : "),
              std::string::npos)
        << added;
    EXPECT_EQ(iconProperty().find("Icon ("), std::string::npos);

    const std::vector<unsigned char> bmp = bmpBytes(16);
    // Built from a pair of iterators, so the string keeps the zero bytes that a BMP contains.
    orvtest::writeFile(m_slot->file("icon.bmp"), std::string(bmp.begin(), bmp.end()));
    // The failed load above has added to the log, so the comparison for the good file needs a
    // fresh starting point.
    const std::string beforeGood = log();
    m_window->setWindowIcon(m_slot->file("icon.bmp"));
    EXPECT_EQ(log(), beforeGood);
    EXPECT_TRUE(orvtest::waitUntil([] { return iconProperty().find("Icon (16 x 16)") != std::string::npos; }, 10.0));
}

// ---- event loop ---------------------------------------------------------------------------

// The BOINC update (which sets the head-up clock) comes just after each whole second of the wall
// clock, wherever in a second the timer runs: the clock shows a second as it begins.
TEST(BoincUpdateDelay, LandsJustAfterTheNextWholeSecond) {
    const double second = 1798956000.0; // a whole second of 2027
    const struct {
        double into;     // seconds into the current second
        Uint32 expected; // milliseconds to the update
    } cases[] = {{0.0, 1005}, {0.005, 1000}, {0.0051, 1000}, {0.25, 755}, {0.5, 505}, {0.9, 105}, {0.9995, 6}};
    for(const auto& c : cases) {
        const Uint32 delay = WindowManager::boincUpdateDelay(second + c.into);
        EXPECT_EQ(delay, c.expected) << "at " << c.into << " s into a second";
        // The update falls in the next second, within UPDATE_AFTER_SECOND (and a millisecond's
        // rounding) of its start.
        const double at = second + c.into + delay / 1000.0;
        EXPECT_EQ(std::floor(at), second + 1.0) << "at " << c.into;
        EXPECT_LE(at - (second + 1.0), (WindowManager::UPDATE_AFTER_SECOND + 1) / 1000.0) << "at " << c.into;
    }
}

TEST_F(WindowManagerTest, RenderAndUpdateEventsAreToldApartByTheirCode) {
    open();
    // The one update is the one pushed here: the timer's, aligned to the clock's seconds, would
    // add a second one whenever the loop crossed a whole second.
    m_window->setBOINCUpdateTimer(false);
    m_engine.quitAfterRenders = 2;
    const double before = dtime();
    pushUser(WindowManager::RenderEvent);
    pushUser(WindowManager::BOINCUpdateEvent);
    pushUser(WindowManager::RenderEvent);
    pushUser(WindowManager::BOINCUpdateEvent + 1000); // a user event of nobody's
    runLoop();
    const double after = dtime();
    // The render events ask for one frame, drawn once the events before it are served.
    EXPECT_EQ(m_engine.calls, (std::vector<std::string>{"refresh", "render"}));
    ASSERT_EQ(m_engine.renderTimes.size(), 1u);
    EXPECT_GE(m_engine.renderTimes[0], before);
    EXPECT_LE(m_engine.renderTimes[0], after);
    EXPECT_EQ(logLines().back(), kNormalExit);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// No timer ticks at the frame rate: while nothing changes, the second before the BOINC timer's
// first update brings no frame, and the update that changes nothing brings none either.
TEST_F(WindowManagerTest, NothingIsDrawnWhileNothingChanges) {
    open();
    m_engine.quitAfterRefresh = true;
    runLoop();
    EXPECT_EQ(m_engine.calls, std::vector<std::string>{"refresh"});
    EXPECT_EQ(logLines().back(), kNormalExit);
}

struct FrameAskCase {
    const char* name;
    void (*push)(Uint32 windowID);
    std::string call; // what the engine hears before its frame ("" for nothing)
};

void PrintTo(const FrameAskCase& c, std::ostream* out) { *out << c.name; }

class FrameAskTest : public WindowManagerTest, public ::testing::WithParamInterface<FrameAskCase> {};

// Input and the window's own events each bring one frame, at the next frame time.
TEST_P(FrameAskTest, BringsOneFrame) {
    open();
    m_engine.quitAfterRenders = 2;
    GetParam().push(SDL_GetWindowID(sdlWindow()));
    runLoop();
    // The once-a-second BOINC update may fall between the event and its frame: it is not what
    // is asked about here.
    std::vector<std::string> heard;
    std::copy_if(m_engine.calls.begin(), m_engine.calls.end(), std::back_inserter(heard),
                 [](const std::string& call) { return call != "refresh"; });
    std::vector<std::string> expected;
    if(!GetParam().call.empty()) expected.push_back(GetParam().call);
    expected.push_back("render");
    EXPECT_EQ(heard, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Events, FrameAskTest,
    ::testing::Values(FrameAskCase{"KeyPress", [](Uint32) { pushKey(SDL_KEYDOWN, SDLK_c); },
                                   "key " + std::to_string(AbstractGraphicsEngine::KeyC)},
                      FrameAskCase{"Wheel", [](Uint32) { pushWheel(2); }, "wheel 2"},
                      FrameAskCase{"Exposed", [](Uint32 id) { pushWindowEvent(id, SDL_WINDOWEVENT_EXPOSED); }, ""},
                      FrameAskCase{"RenderEvent", [](Uint32) { pushUser(WindowManager::RenderEvent); }, ""}),
    [](const ::testing::TestParamInfo<FrameAskCase>& info) { return std::string(info.param.name); });

// An animating engine (the sky rolling) gets a frame at every frame time, never sooner.
TEST_F(WindowManagerTest, AnAnimatingEngineGetsFramesAtTheFrameRate) {
    open();
    m_engine.animating = true;
    m_engine.quitAfterRenders = 6;
    runLoop();
    ASSERT_EQ(m_engine.renderTimes.size(), 5u);
    const double interval = m_window->renderEventInterval() / 1000.0;
    for(size_t i = 1; i < m_engine.renderTimes.size(); ++i)
        EXPECT_GE(m_engine.renderTimes[i] - m_engine.renderTimes[i - 1], interval - 0.002) << "frame " << i;
}

TEST_F(WindowManagerTest, FramesSlowerThanTheIntervalFollowEachOtherWithoutABacklog) {
    // 120 ms frames of an animating engine at a 50 ms frame interval: the next frame follows at
    // once, and the quit pushed at the end of the fifth frame ends the loop before another one.
    open();
    m_engine.animating = true;
    m_engine.renderMilliseconds = 120;
    m_engine.quitAfterRenders = 5;
    runLoop();
    EXPECT_EQ(m_engine.renderTimes.size(), 4u);
    EXPECT_EQ(logLines().back(), kNormalExit);
}

TEST_F(WindowManagerTest, WheelAndMotionWithoutButtons) {
    open();
    pushMotion(5, 7); // no button held: nothing
    // Both directions are used to show that the sign reaches the engine unchanged.
    pushWheel(3);
    pushWheel(-2);
    RecordingEngine::pushQuit();
    runLoop();
    EXPECT_EQ(m_engine.calls, (std::vector<std::string>{"wheel 3", "wheel -2"}));
}

// The pointer's place reaches the scene after every motion, a button held or not, and its
// leaving the window (ours only) too; neither asks for a frame by itself.
TEST_F(WindowManagerTest, PointerPlaceWithAndWithoutButtons) {
    open();
    pushMotion(5, 7, 0, 30, 40);
    pushMotion(-2, 1, SDL_BUTTON(1), 28, 41);
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    leave.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow()) + 1;
    push(leave);
    leave.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    push(leave);
    RecordingEngine::pushQuit();
    runLoop();
    EXPECT_EQ(m_engine.pointer, (std::vector<std::string>{"30 40 inside", "28 41 inside", "-1 -1 gone"}));
    EXPECT_EQ(m_engine.calls, (std::vector<std::string>{"move -2 1 left"}));
}

struct DragCase {
    const char* name;
    std::vector<int> held;    // X buttons held on the server when the motion is taken
    std::vector<int> inEvent; // buttons the motion event says were held when it was made
    std::string expected;     // the engine's drag, empty for none
};

void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

class DragTest : public WindowManagerTest, public ::testing::WithParamInterface<DragCase> {};

// A drag is the buttons held when the motion was made, as its event says: a fast drag whose
// release SDL has already taken in by the time the motion is handled still turns the view, and
// a motion made before a press does not.
TEST_P(DragTest, TheButtonsHeldDuringTheMotionMakeTheDrag) {
    open();
    Uint32 state = 0;
    for(int button : GetParam().inEvent) state |= SDL_BUTTON(button);
    {
        HeldButtons held(GetParam().held);
        m_window->flushEvents();
        pushMotion(4, -3, state);
        pushMotion(-1, 2, state);
        RecordingEngine::pushQuit();
        runLoop();
    }
    const std::vector<std::string> expected =
        GetParam().expected.empty()
            ? std::vector<std::string>{}
            : std::vector<std::string>{"move 4 -3 " + GetParam().expected, "move -1 2 " + GetParam().expected};
    EXPECT_EQ(m_engine.calls, expected);
}

INSTANTIATE_TEST_SUITE_P(Buttons, DragTest,
                         ::testing::Values(DragCase{"Left", {}, {1}, "left"}, DragCase{"Right", {}, {3}, "right"},
                                           DragCase{"BothCountAsLeft", {}, {1, 3}, "left"},
                                           DragCase{"MiddleIsIgnored", {}, {2}, ""},
                                           DragCase{"HeldOnlyAfterTheMotion", {1}, {}, ""},
                                           DragCase{"LeftHeldThroughout", {1}, {1}, "left"}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(WindowManagerTest, KeyTable) {
    using E = AbstractGraphicsEngine;
    struct KeyCase {
        SDL_Keycode symbol;
        int code; // 0: the engine hears nothing
    };
    std::vector<KeyCase> cases;
    for(int i = 0; i < 26; ++i) cases.push_back({SDLK_a + i, 1 << i});
    for(int i = 0; i < 12; ++i) cases.push_back({SDLK_F1 + i, E::KeyF1 + i});
    const std::vector<KeyCase> others = {
        {SDLK_COMMA, E::KeyComma},
        {SDLK_LESS, E::KeyComma},
        {SDLK_PERIOD, E::KeyPeriod},
        {SDLK_GREATER, E::KeyPeriod},
        {SDLK_SLASH, E::KeyForwardSlash},
        {SDLK_QUESTION, E::KeyForwardSlash},
        {SDLK_SEMICOLON, E::KeySemiColon},
        {SDLK_COLON, E::KeySemiColon},
        {SDLK_SPACE, E::KeySpace},
        {SDLK_KP_1, E::KeyKP1},
        {SDLK_KP_2, E::KeyKP2},
        {SDLK_KP_3, E::KeyKP3},
        {SDLK_KP_4, E::KeyKP4},
        {SDLK_KP_5, E::KeyKP5},
        {SDLK_KP_6, E::KeyKP6},
        {SDLK_KP_8, E::KeyKP8},
        {SDLK_KP_0, E::KeyKP0},
        {SDLK_KP_PERIOD, E::KeyKPPeriod},
        {SDLK_PLUS, E::KeyPlus},
        {SDLK_EQUALS, E::KeyPlus},
        {SDLK_KP_PLUS, E::KeyPlus},
        {SDLK_MINUS, E::KeyMinus},
        {SDLK_KP_MINUS, E::KeyMinus},
        {SDLK_LEFT, E::KeyLeft},
        {SDLK_RIGHT, E::KeyRight},
        {SDLK_UP, E::KeyUp},
        {SDLK_DOWN, E::KeyDown},
        {SDLK_PAGEUP, E::KeyPageUp},
        {SDLK_PAGEDOWN, E::KeyPageDown},
        {SDLK_HOME, E::KeyHome},
        {SDLK_0, E::Key0},
        {SDLK_RETURN, 0},
        {SDLK_KP_ENTER, 0},
        {SDLK_KP_7, 0},
        {SDLK_KP_9, 0},
        {SDLK_1, 0},
        {SDLK_9, 0},
        {SDLK_END, 0},
        {SDLK_LSHIFT, 0},
        {SDLK_F13, 0},
        {SDLK_TAB, 0},
    };
    cases.insert(cases.end(), others.begin(), others.end());

    open();
    // Each case is followed by a wheel event carrying its index, so the calls can be told apart;
    // a key release before it must not be heard.
    for(size_t i = 0; i < cases.size(); ++i) {
        pushKey(SDL_KEYDOWN, cases[i].symbol);
        pushKey(SDL_KEYUP, cases[i].symbol);
        pushWheel(static_cast<int>(i));
    }
    RecordingEngine::pushQuit();
    runLoop();

    std::vector<std::vector<std::string>> heard(cases.size());
    size_t index = 0;
    std::vector<std::string> pending;
    for(const auto& call : m_engine.calls) {
        if(call.rfind("wheel ", 0) == 0) {
            index = static_cast<size_t>(std::stoul(call.substr(6)));
            ASSERT_LT(index, cases.size());
            heard[index] = pending;
            pending.clear();
        } else {
            pending.push_back(call);
        }
    }
    EXPECT_TRUE(pending.empty());
    for(size_t i = 0; i < cases.size(); ++i) {
        const auto expected = cases[i].code == 0 ? std::vector<std::string>{}
                                                 : std::vector<std::string>{"key " + std::to_string(cases[i].code)};
        EXPECT_EQ(heard[i], expected) << "symbol " << cases[i].symbol << " (" << SDL_GetKeyName(cases[i].symbol) << ")";
    }
}

struct EndCase {
    const char* name;
    bool screensaver;
    // A plain function pointer, which works because the lambdas in the table capture nothing.
    void (*push)();
    const std::string* line; // the log line that ends the loop
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class LoopEndTest : public WindowManagerTest, public ::testing::WithParamInterface<EndCase> {};

// Releases and a render event come first and do not end the loop; the case's event does, so the
// BOINC update after it is never served, nor the frame the render event asked for.
TEST_P(LoopEndTest, EndsTheLoopWithItsLine) {
    open();
    pushKey(SDL_KEYUP, SDLK_a);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    pushUser(WindowManager::RenderEvent);
    GetParam().push();
    pushUser(WindowManager::BOINCUpdateEvent);
    RecordingEngine::pushQuit();
    runLoop(GetParam().screensaver);
    // The render event asked for a frame; the case's event came before it was due.
    EXPECT_EQ(m_engine.calls, std::vector<std::string>{});
    EXPECT_EQ(logLines().back(), *GetParam().line);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// The same Escape press ends both modes, but with different log lines: as user input in
// screensaver mode and as a normal exit in a window. A quit event gives the normal line in either
// mode.
INSTANTIATE_TEST_SUITE_P(
    Events, LoopEndTest,
    ::testing::Values(EndCase{"ScreensaverKeyPress", true, [] { pushKey(SDL_KEYDOWN, SDLK_a); }, &kUserInputExit},
                      EndCase{"ScreensaverUnmappedKeyPress", true, [] { pushKey(SDL_KEYDOWN, SDLK_RETURN); },
                              &kUserInputExit},
                      EndCase{"ScreensaverEscape", true, [] { pushKey(SDL_KEYDOWN, SDLK_ESCAPE); }, &kUserInputExit},
                      EndCase{"ScreensaverButtonPress", true, [] { pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT); },
                              &kUserInputExit},
                      EndCase{"ScreensaverMotion", true, [] { pushMotion(1, 0); }, &kUserInputExit},
                      EndCase{"ScreensaverWheel", true, [] { pushWheel(-1); }, &kUserInputExit},
                      EndCase{"Escape", false, [] { pushKey(SDL_KEYDOWN, SDLK_ESCAPE); }, &kNormalExit},
                      EndCase{"Quit", false, [] { RecordingEngine::pushQuit(); }, &kNormalExit},
                      EndCase{"ScreensaverQuit", true, [] { RecordingEngine::pushQuit(); }, &kNormalExit}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// SDL centres the pointer on the window when it switches to full screen and reports that as a
// motion without movement: a screensaver must not end by it.
TEST_F(WindowManagerTest, ScreensaverIgnoresAMotionWithoutMovement) {
    open();
    // Traced through the queue: the zero motion is passed over, the first update is served, and
    // the motion of -1 ends the loop before the second update. One "refresh" is therefore
    // expected.
    pushMotion(0, 0);
    pushUser(WindowManager::BOINCUpdateEvent);
    // Moves along y only, so a check of the horizontal distance alone would not pass.
    pushMotion(0, -1);
    pushUser(WindowManager::BOINCUpdateEvent);
    runLoop(true);
    EXPECT_EQ(m_engine.calls, std::vector<std::string>{"refresh"});
    EXPECT_EQ(logLines().back(), kUserInputExit);
}

TEST_F(WindowManagerTest, ANewWindowManagerIsInScreensaverMode) {
    open();
    // Calls the loop directly, because runLoop() would set the mode and hide the default that is
    // tested here.
    m_window->registerEventObserver(&m_engine);
    pushWheel(1);
    m_window->eventLoop();
    // The first frame only: the wheel ends the loop.
    EXPECT_EQ(m_engine.calls, std::vector<std::string>{"render"});
    EXPECT_EQ(logLines().back(), kUserInputExit);
}

TEST_F(WindowManagerTest, ResizeHandsTheSceneTheWindowsActualSize) {
    open();
    const unsigned long xid = orvtest::waitForWindow(executableName(), 10.0);
    ASSERT_NE(xid, 0ul);
    ASSERT_EQ(xtool({"xdotool", "windowsize", "--sync", std::to_string(xid), "640", "480"}).exitCode, 0);
    // Wait until SDL has queued the resize; then it comes before the quit.
    const bool queued = orvtest::waitUntil(
        [] {
            SDL_PumpEvents();
            SDL_Event events[64];
            const int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
            for(int i = 0; i < n; ++i)
                if(events[i].window.event == SDL_WINDOWEVENT_RESIZED) return true;
            return false;
        },
        10.0);
    ASSERT_TRUE(queued);
    const Uint32 id = SDL_GetWindowID(sdlWindow());
    pushResize(id + 1, 300, 200); // another window's: ignored
    pushResize(id, 700, 500);     // announced, but the window is still 640 x 480
    RecordingEngine::pushQuit();
    runLoop();
    // The scene keeps what it has and takes the new size; it is not built again.
    EXPECT_EQ(m_engine.calls, (std::vector<std::string>{"resize 640 480", "resize 640 480"}));
    EXPECT_EQ(m_window->windowWidth(), 640);
    EXPECT_EQ(m_window->windowHeight(), 480);
}

// Input and the timers' events go; a request to end stays (a window closed, an end signal's
// wake-up), for the loop to see.
TEST_F(WindowManagerTest, FlushEventsEmptiesTheQueueButTheRequestsToEnd) {
    open();
    pushUser(WindowManager::RenderEvent);
    pushKey(SDL_KEYDOWN, SDLK_a);
    RecordingEngine::pushQuit();
    pushUser(static_cast<Uint32>(SessionWatch::END_SIGNAL_CODE));
    pushWheel(1);
    m_window->flushEvents();
    SDL_Event kept[4];
    ASSERT_EQ(SDL_PeepEvents(kept, 4, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 2);
    EXPECT_EQ(kept[0].type, static_cast<Uint32>(SDL_QUIT));
    EXPECT_EQ(kept[1].type, static_cast<Uint32>(SDL_USEREVENT));
    EXPECT_EQ(kept[1].user.code, SessionWatch::END_SIGNAL_CODE);
}

TEST_F(WindowManagerTest, RegisteringReplacesTheObserver) {
    open();
    RecordingEngine first;
    m_window->registerEventObserver(&first);
    m_window->registerEventObserver(&m_engine);
    m_window->setScreensaverMode(false);
    pushWheel(4);
    RecordingEngine::pushQuit();
    // The loop is called directly here, so the first frame is still on the record and appears as
    // the leading "render".
    m_window->eventLoop();
    // Not even the first frame may reach the engine that was replaced.
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(m_engine.calls, (std::vector<std::string>{"render", "wheel 4"}));
}

TEST_F(WindowManagerTest, EventLoopWithoutAnEngineIsFatal) {
    open();
    // The loop runs only in the child process; this one merely checks the child's exit code and
    // standard error.
    EXPECT_EXIT(m_window->eventLoop(), ::testing::ExitedWithCode(1),
                "WindowManager::eventLoop\\(\\) : no event observer present");
    // The child wrote this entry, yet it is read here, so the check relies on both processes using
    // the same slot folder.
    EXPECT_TRUE(logHas("FATAL EXIT: WindowManager::eventLoop() : no event observer present"));
}

TEST_F(WindowManagerTest, UnregisteringLeavesNoEngine) {
    open();
    m_window->registerEventObserver(&m_engine);
    // Registering first makes sure that the missing engine is the result of this call and not just
    // the initial state.
    m_window->unregisterEventObserver(&m_engine);
    EXPECT_EXIT(m_window->eventLoop(), ::testing::ExitedWithCode(1), "no event observer present");
}

} // namespace
