/*
 * Keeps one flag, whether the window can be seen, current from SDL's window flags and the last X
 * visibility report. Events reach apply() through update() or, while still queued, through
 * preview(), which counts the X reports it takes so that update() passes over as many later.
 * Window events are not counted: they only make the flags be read afresh, so meeting one twice
 * does no harm.
 */
#include "WindowVisibility.h"

#include "ErrorHandler.h"
#include "X11Window.h"

#include <SDL_syswm.h>

namespace {

void record(const char* text) {
    ErrorHandler::record(std::string("WindowVisibility::update() : ") + text, ErrorHandler::INFORM);
}

} // namespace

WindowVisibility::WindowVisibility(SDL_Window* window)
    : m_Window(window), m_WindowID(window != nullptr ? SDL_GetWindowID(window) : 0), m_XWindow(0), m_Obscured(false),
      m_Visible(true), m_Previewed(0) {
    m_Visible = computeVisible();
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(_WIN32)
    Display* display = nullptr;
    unsigned long id = 0;
    // Without an X11 window m_XWindow stays 0, visibilityReport() then refuses every event, and
    // SDL's flags alone decide.
    if(!X11Window::of(window, display, id)) return;
    // SDL does not select visibility events: add them to the mask SDL chose, and have SDL pass
    // the X events on. A compositing manager reports every window as unobscured, so there the
    // window simply keeps drawing.
    XWindowAttributes attributes;
    if(XGetWindowAttributes(display, id, &attributes) == 0) return;
    // XSelectInput replaces this client's whole mask, so without your_event_mask SDL would stop
    // getting its own events.
    XSelectInput(display, id, attributes.your_event_mask | VisibilityChangeMask);
    m_XWindow = id;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
}

bool WindowVisibility::computeVisible() const {
    if(m_Window == nullptr) return true;
    const Uint32 flags = SDL_GetWindowFlags(m_Window);
    return (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0 && !m_Obscured;
}

bool WindowVisibility::visibilityReport(const SDL_Event& event, bool& obscured) const {
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(_WIN32)
    if(event.type != SDL_SYSWMEVENT || m_XWindow == 0) return false;
    const SDL_SysWMmsg* message = event.syswm.msg;
    if(message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = message->msg.x11.event;
    if(x.type != VisibilityNotify || x.xvisibility.window != m_XWindow) return false;
    // A partly covered window still counts as seen.
    obscured = x.xvisibility.state == VisibilityFullyObscured;
    return true;
#else
    (void)event;
    (void)obscured;
    return false;
#endif
}

void WindowVisibility::preview(const SDL_Event& event) {
    bool obscured = false;
    if(visibilityReport(event, obscured)) ++m_Previewed;
    apply(event);
}

bool WindowVisibility::update(const SDL_Event& event) {
    bool obscured = false;
    // Taken already, in order: applied again it would replay a state that has passed.
    if(m_Previewed > 0 && visibilityReport(event, obscured)) {
        // After previewing "covered" then "uncovered" the count is 2: both are dropped here and
        // the third report is applied.
        --m_Previewed;
        return false;
    }
    return apply(event);
}

bool WindowVisibility::apply(const SDL_Event& event) {
    bool obscured = false;
    if(event.type == SDL_WINDOWEVENT) {
        if(event.window.windowID != m_WindowID) return false;
    } else if(visibilityReport(event, obscured)) {
        m_Obscured = obscured;
    } else {
        return false;
    }

    const bool wasVisible = m_Visible;
    m_Visible = computeVisible();
    if(wasVisible && !m_Visible) record("the window cannot be seen, drawing stops");
    if(!wasVisible && m_Visible) record("the window can be seen again, drawing goes on");
    // True only on the change from unseen to seen, so repeated events ask for no extra redraw.
    return !wasVisible && m_Visible;
}

bool WindowVisibility::visible() const { return m_Visible; }

void WindowVisibility::refresh() { m_Visible = computeVisible(); }
