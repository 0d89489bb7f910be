#include "SessionWatch.h"

#include "ErrorHandler.h"

#include <SDL_syswm.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#ifdef ORV_WITH_X11
#include <X11/Xlib.h>
#endif

namespace {

// The parent at the program's start, before the scene is built: a launcher that ends during the
// start-up must count as well.
const pid_t g_parentAtStart = ::getppid();

// The last end signal received; 0 for none. Written only by the handler.
volatile std::sig_atomic_t g_endSignal = 0;

extern "C" void onEndSignal(int signalNumber) { g_endSignal = signalNumber; }

// The loop sees the flag at its next event; the timers bring one within a frame or a second.
void installEndSignals() {
    std::signal(SIGTERM, onEndSignal);
#ifdef SIGHUP
    std::signal(SIGHUP, onEndSignal);
#endif
}

#ifdef ORV_WITH_X11
// Xlib calls this when the connection breaks and exits when it returns. exit() would run the
// atexit handlers, and SDL_Quit among them waits for the dead server for ever: log the end and
// leave at once instead.
int onDisplayLost(Display* display) {
    const char* name = display != nullptr ? DisplayString(display) : nullptr;
    ErrorHandler::recordFatalAndLeave(std::string("SessionWatch::onDisplayLost() : lost the connection to the X display ") +
                                      (name != nullptr ? name : "(unknown)") + " !");
    return 0;
}

// Our window, and the handler that was in place before ours.
unsigned long g_ourWindow = 0;
XErrorHandler g_previousErrorHandler = nullptr;

// Once the window has been destroyed from outside, drawing into it and destroying it fail until
// the loop sees the destruction and ends: those errors are expected. Any other goes on to the
// handler before ours (Xlib's own ends the program, as before).
int onXError(Display* display, XErrorEvent* error) {
    if(error != nullptr && error->resourceid == g_ourWindow &&
       (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        return 0;
    }
    return g_previousErrorHandler != nullptr ? g_previousErrorHandler(display, error) : 0;
}
#endif

// The X window id of `window`, 0 when it is not an X11 window.
unsigned long xWindowOf(SDL_Window* window) {
#ifdef ORV_WITH_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if(window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        XSetIOErrorHandler(onDisplayLost);
        g_ourWindow = static_cast<unsigned long>(info.info.x11.window);
        g_previousErrorHandler = XSetErrorHandler(onXError);
        return g_ourWindow;
    }
#else
    (void)window;
#endif
    return 0;
}

} // namespace

SessionWatch::SessionWatch(SDL_Window* window)
    : m_XWindow(xWindowOf(window)), m_Parent(g_parentAtStart), m_WindowDestroyed(false) {
    installEndSignals();
    // The raw X events tell when our window is destroyed, which SDL does not report.
    if(m_XWindow != 0) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// Nothing of SDL's is touched here: the loop shuts SDL down before the watch goes.
SessionWatch::~SessionWatch() {}

const char* SessionWatch::endReason(const SDL_Event& event) {
    switch(g_endSignal) {
    case 0: break;
    case SIGTERM: return "normal exit on SIGTERM (asked to end)";
#ifdef SIGHUP
    case SIGHUP: return "normal exit on SIGHUP (the terminal or session has ended)";
#endif
    default: break;
    }
#ifdef ORV_WITH_X11
    // A screensaver that embeds our window in its own and ends takes our window with it.
    if(event.type == SDL_SYSWMEVENT && event.syswm.msg != nullptr && event.syswm.msg->subsystem == SDL_SYSWM_X11) {
        const XEvent& x = event.syswm.msg->msg.x11.event;
        if(x.type == DestroyNotify && x.xdestroywindow.window == m_XWindow) {
            m_WindowDestroyed = true;
            return "normal exit: the window has been destroyed (the program that embedded it has ended)";
        }
    }
#else
    (void)event;
#endif
    return nullptr;
}

bool SessionWatch::windowDestroyed() const { return m_WindowDestroyed; }

void SessionWatch::leaveWithoutCleanup() {
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(0);
}

const char* SessionWatch::periodicEndReason() const {
    // Whoever started us has ended when we have been handed to another parent. A start by init
    // itself (parent 1) tells nothing.
    if(m_Parent > 1 && ::getppid() != m_Parent) return "normal exit: the process that started the program has ended";
    return nullptr;
}
