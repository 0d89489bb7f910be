/*
 * Keeps an X11 window fitted to the window of another program that embeds it. The constructor,
 * check() and update() find out the current parent, by query or from raw X events, and hand a new
 * one to follow(), which decides whether it is an embedder; fill() then matches its size. m_Seen
 * holds the last parent looked at, m_Parent only an embedder, or 0 when there is none.
 */
#include "WindowEmbedding.h"

#include "ErrorHandler.h"
#include "X11Window.h"

#include <SDL_syswm.h>

#include <cstdio>
#include <string>

#ifdef ORV_WITH_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

#ifdef ORV_WITH_X11
// Returns 0 when the query fails, which follow() treats as not embedded. Xlib allocates the list
// of children even though only the parent is wanted, so it is freed here.
Window parentOf(Display* display, Window window) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if(XQueryTree(display, window, &root, &parent, &children, &count) == 0) return 0;
    if(children != nullptr) XFree(children);
    return parent;
}

// A window manager's frame: a top-level window without a class of its own while a window manager
// runs (ICCCM: it owns the WM_Sn selection). An application's window (BOINC's screensaver) has one.
bool isFrame(Display* display, Window window) {
    char selection[16];
    std::snprintf(selection, sizeof selection, "WM_S%d", DefaultScreen(display));
    // Without a window manager there are no frames, so a parent other than the root then counts as
    // an embedder.
    if(XGetSelectionOwner(display, XInternAtom(display, selection, False)) == None) return false;
    if(parentOf(display, window) != DefaultRootWindow(display)) return false;
    XClassHint hint{nullptr, nullptr};
    if(XGetClassHint(display, window, &hint) == 0) return true;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return false;
}
#endif

} // namespace

WindowEmbedding::WindowEmbedding(SDL_Window* window) : m_Display(nullptr), m_XWindow(0), m_Seen(0), m_Parent(0) {
#ifdef ORV_WITH_X11
    if(!X11Window::of(window, m_Display, m_XWindow)) return;
    // SDL selects the structure events of its window (ReparentNotify among them); it passes the
    // raw events on only when asked.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // The window may already have been reparented by now, and no ReparentNotify would come for
    // that.
    follow(parentOf(m_Display, m_XWindow));
#else
    (void)window;
#endif
}

unsigned long WindowEmbedding::parent() const { return m_Parent; }

void WindowEmbedding::check() {
#ifdef ORV_WITH_X11
    if(m_Display == nullptr) return;
    const Window now = parentOf(m_Display, m_XWindow);
    // Compared with m_Seen, not m_Parent: below the root or a frame m_Parent is 0, and follow()
    // would run again at every check.
    if(now != m_Seen) {
        follow(now);
        return;
    }
    XWindowAttributes attributes;
    if(m_Parent != 0 && XGetWindowAttributes(m_Display, m_Parent, &attributes) != 0)
        fill(attributes.width, attributes.height);
#endif
}

bool WindowEmbedding::update(const SDL_Event& event) {
#ifdef ORV_WITH_X11
    if(m_Display == nullptr || event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
       event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    // Done before the test of m_Parent, so that the rest of the call already works with the new
    // parent.
    if(x.type == ReparentNotify && x.xreparent.window == m_XWindow) follow(x.xreparent.parent);
    if(m_Parent == 0) return false;
    if(x.type == ConfigureNotify && x.xconfigure.window == m_Parent) fill(x.xconfigure.width, x.xconfigure.height);
    return x.type == DestroyNotify && x.xdestroywindow.window == m_Parent;
#else
    (void)event;
    return false;
#endif
}

void WindowEmbedding::follow(unsigned long parent) {
#ifdef ORV_WITH_X11
    m_Seen = parent;
    const bool embedded = parent != 0 && parent != DefaultRootWindow(m_Display) && !isFrame(m_Display, parent);
    m_Parent = embedded ? parent : 0;
    if(!embedded) return;
    // Selected before the size is read: a change in between is reported, not lost.
    XSelectInput(m_Display, parent, StructureNotifyMask);
    XWindowAttributes attributes;
    // m_Parent stays set when the size can't be read, so a later check() tries again.
    if(XGetWindowAttributes(m_Display, parent, &attributes) == 0) return;
    char text[96];
    std::snprintf(text, sizeof text, "embedded in window 0x%lx, taking its %d x %d", parent, attributes.width,
                  attributes.height);
    ErrorHandler::record(std::string("WindowEmbedding::follow() : ") + text, ErrorHandler::INFORM);
    fill(attributes.width, attributes.height);
#else
    (void)parent;
#endif
}

void WindowEmbedding::fill(int width, int height) {
#ifdef ORV_WITH_X11
    XWindowAttributes ours;
    if(XGetWindowAttributes(m_Display, m_XWindow, &ours) == 0) return;
    // Position is relative to the parent, so 0, 0 is its upper left corner. A window that already
    // fits causes no request, however often check() runs.
    if(ours.x == 0 && ours.y == 0 && ours.width == width && ours.height == height) return;
    XMoveResizeWindow(m_Display, m_XWindow, 0, 0, static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    // Xlib buffers requests; without the flush the resize could wait there until some later call
    // sends it.
    XFlush(m_Display);
#else
    (void)width;
    (void)height;
#endif
}
