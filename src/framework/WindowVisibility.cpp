#include "WindowVisibility.h"

#include "ErrorHandler.h"

#include <SDL_syswm.h>

namespace {

void record(const char* text) {
    ErrorHandler::record(std::string("WindowVisibility::update() : ") + text, ErrorHandler::INFORM);
}

} // namespace

WindowVisibility::WindowVisibility(SDL_Window* window)
    : m_Window(window), m_WindowID(window != nullptr ? SDL_GetWindowID(window) : 0), m_XWindow(0), m_Obscured(false),
      m_Visible(true) {
    m_Visible = computeVisible();
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(_WIN32)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if(window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    // SDL does not select visibility events: add them to the mask SDL chose, and have SDL pass
    // the X events on. A compositing manager reports every window as unobscured, so there the
    // window simply keeps drawing.
    XWindowAttributes attributes;
    if(XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return;
    XSelectInput(info.info.x11.display, info.info.x11.window, attributes.your_event_mask | VisibilityChangeMask);
    m_XWindow = info.info.x11.window;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
}

bool WindowVisibility::computeVisible() const {
    if(m_Window == nullptr) return true;
    const Uint32 flags = SDL_GetWindowFlags(m_Window);
    return (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0 && !m_Obscured;
}

bool WindowVisibility::update(const SDL_Event& event) {
    if(event.type == SDL_WINDOWEVENT) {
        if(event.window.windowID != m_WindowID) return false;
    }
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(_WIN32)
    else if(event.type == SDL_SYSWMEVENT && m_XWindow != 0) {
        const SDL_SysWMmsg* message = event.syswm.msg;
        if(message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
        const XEvent& x = message->msg.x11.event;
        if(x.type != VisibilityNotify || x.xvisibility.window != m_XWindow) return false;
        m_Obscured = x.xvisibility.state == VisibilityFullyObscured;
    }
#endif
    else {
        return false;
    }

    const bool wasVisible = m_Visible;
    m_Visible = computeVisible();
    if(wasVisible && !m_Visible) record("the window cannot be seen, drawing stops");
    if(!wasVisible && m_Visible) record("the window can be seen again, drawing goes on");
    return !wasVisible && m_Visible;
}

bool WindowVisibility::visible() const { return m_Visible; }

void WindowVisibility::refresh() { m_Visible = computeVisible(); }
