// The program's X error handler on the shared GL window: an error of a kind is logged once and
// the program goes on; an error about the window itself (destroyed from outside) ends the program
// at once, with exit code 0 and a line that says so; at the program's end, an error still on its
// way when SDL closes its X connection neither ends the program a second time nor is logged.
#include "ErrorHandler.h"
#include "RunningProgram.h"
#include "TestSupport.h"
#include "X11ErrorHandler.h"

#include <SDL_syswm.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

using orvtest::countLines;

namespace {

class X11ErrorHandlerTest : public orvtest::GLTest {
protected:
    void SetUp() override {
        orvtest::GLTest::SetUp();
        SDL_VERSION(&m_info.version);
        ASSERT_EQ(SDL_GetWindowWMInfo(orvtest::GLContext::window(), &m_info), SDL_TRUE);
        ASSERT_EQ(m_info.subsystem, SDL_SYSWM_X11);
        X11ErrorHandler::install(orvtest::GLContext::window());
    }
    Display* display() const { return m_info.info.x11.display; }
    Window window() const { return m_info.info.x11.window; }
    std::string log() const { return orvtest::readFile(m_dir.file(ErrorHandler::LOG_FILE_NAME)); }

    orvtest::ScratchDir m_dir{true};
    orvtest::WorkingDirectory m_here{m_dir.path()};
    SDL_SysWMinfo m_info;
};

TEST_F(X11ErrorHandlerTest, EachKindIsLoggedOnceAndNoneEndsTheProgram) {
    // A window id nobody has, asked about three times, and a request of another kind about it once.
    const Window nobody = window() + 0x7fff;
    XWindowAttributes attributes;
    for(int i = 0; i < 3; ++i) EXPECT_EQ(XGetWindowAttributes(display(), nobody, &attributes), 0);
    XMapWindow(display(), nobody);
    XSync(display(), False);
    const std::string text = log();
    EXPECT_EQ(countLines(text, "WARN : X11ErrorHandler::onXError() : X error BadWindow"), 2u) << text;
    EXPECT_EQ(countLines(text, "further errors of this kind are not logged"), 2u) << text;
    EXPECT_EQ(countLines(text, "(code 3) in request 3.0 on 0x"), 1u) << text;
    EXPECT_EQ(countLines(text, "(code 3) in request 8.0 on 0x"), 1u) << text;
}

// Destroyed by another client, as a screensaver's end takes it with its own window, then asked
// about: the handler ends the program inside the request.
void destroyThenAsk(Display* display, Window window) {
    Display* other = XOpenDisplay(nullptr);
    XDestroyWindow(other, window);
    XSync(other, False);
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth);
    std::abort();
}

TEST_F(X11ErrorHandlerTest, AnErrorAboutOurWindowEndsTheProgramAtOnceWithoutTouchingIt) {
    EXPECT_EXIT(destroyThenAsk(display(), window()), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(countLines(log(),
                         "INFO : X11ErrorHandler::onXError() : normal exit: the window has been destroyed "
                         "(BadDrawable"),
              1u)
        << log();
}

// As the program starts and ends: the handler installed before SDL's video, a window, then a
// request about a window nobody has, not yet answered, when the program ends and SDL quits (SDL
// puts back the handler it found before it closes its connection, where the answer comes).
void endWithAnErrorOnItsWay() {
    X11ErrorHandler::installFirst();
    if(SDL_Init(SDL_INIT_VIDEO) != 0) std::_Exit(3);
    SDL_Window* window = SDL_CreateWindow("end", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    if(window == nullptr) std::_Exit(4);
    X11ErrorHandler::install(window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if(SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) std::_Exit(5);
    XWindowAttributes attributes;
    // One answered (and logged) before the end, one still on its way.
    XGetWindowAttributes(info.info.x11.display, info.info.x11.window + 0x7fff, &attributes);
    XMapWindow(info.info.x11.display, info.info.x11.window + 0x7fff);
    X11ErrorHandler::ending();
    SDL_Quit();
    std::exit(0);
}

TEST(X11ErrorHandlerAtTheEnd, AnErrorStillOnItsWayWhenSdlQuitsNeitherEndsTheProgramNorIsLogged) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    orvtest::ScratchDir dir(true);
    orvtest::WorkingDirectory here(dir.path());
    EXPECT_EXIT(endWithAnErrorOnItsWay(), ::testing::ExitedWithCode(0), "");
    const std::string text = orvtest::readFile(dir.file(ErrorHandler::LOG_FILE_NAME));
    EXPECT_EQ(countLines(text, "(code 3) in request 3.0 on 0x"), 1u) << text;
    EXPECT_EQ(countLines(text, "(code 3) in request 8.0 on 0x"), 0u) << text;
}

} // namespace
