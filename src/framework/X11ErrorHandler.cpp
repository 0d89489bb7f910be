#include "X11ErrorHandler.h"

#include "ErrorHandler.h"
#include "SessionWatch.h"
#include "X11Window.h"

#include <SDL_syswm.h>

#include <cstdio>
#include <string>

#ifdef ORV_WITH_X11
#include <X11/Xlib.h>
#endif

namespace {

#ifdef ORV_WITH_X11
unsigned long g_ourWindow = 0;
// Set once the program ends: SDL takes its windows down, and what fails then is of no concern.
bool g_ending = false;

struct Kind {
    int code;
    int request;
};
Kind g_seen[X11ErrorHandler::REMEMBERED_KINDS];
int g_seenCount = 0;

// True the first time this kind of error is seen (and while there is room to remember it).
bool firstOfItsKind(const XErrorEvent& error) {
    for(int i = 0; i < g_seenCount; ++i) {
        if(g_seen[i].code == error.error_code && g_seen[i].request == error.request_code) return false;
    }
    if(g_seenCount == X11ErrorHandler::REMEMBERED_KINDS) return false;
    g_seen[g_seenCount++] = Kind{error.error_code, error.request_code};
    return true;
}

// "BadWindow (code 3) in request 4.0 on 0x1a00007"
std::string describe(Display* display, const XErrorEvent& error) {
    char text[128] = "";
    XGetErrorText(display, error.error_code, text, sizeof text);
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, " (code %d) in request %d.%d on 0x%lx", error.error_code, error.request_code,
                  error.minor_code, error.resourceid);
    return text + std::string(numbers);
}

// Xlib calls this for every protocol error. An error about our window means it is gone: the
// caller inside Xlib or the GL driver would go on with what the failed request never filled in
// (the software renderer's loader sizes its buffers by a failed geometry query and then writes
// past them), so the program leaves right here, touching neither the window nor its context.
int onXError(Display* display, XErrorEvent* error) {
    if(error == nullptr || g_ending) return 0;
    const bool ourWindowGone =
        error->resourceid == g_ourWindow && (error->error_code == BadWindow || error->error_code == BadDrawable);
    if(ourWindowGone) {
        ErrorHandler::record("X11ErrorHandler::onXError() : normal exit: the window has been destroyed (" +
                                 describe(display, *error) + ")",
                             ErrorHandler::INFORM);
        SessionWatch::leaveWithoutCleanup();
    }
    if(firstOfItsKind(*error)) {
        ErrorHandler::record("X11ErrorHandler::onXError() : X error " + describe(display, *error) +
                                 "; further errors of this kind are not logged",
                             ErrorHandler::WARN);
    }
    return 0;
}
#endif

} // namespace

void X11ErrorHandler::install(SDL_Window* window) {
#ifdef ORV_WITH_X11
    Display* display = nullptr;
    if(!X11Window::of(window, display, g_ourWindow)) return;
    XSetErrorHandler(onXError);
#else
    (void)window;
#endif
}

void X11ErrorHandler::installFirst() {
#ifdef ORV_WITH_X11
    XSetErrorHandler(onXError);
#endif
}

void X11ErrorHandler::ending(bool ending) {
#ifdef ORV_WITH_X11
    g_ending = ending;
#else
    (void)ending;
#endif
}
