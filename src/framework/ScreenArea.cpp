// Where the program's window goes on the screen; see ScreenArea.h.
#include "ScreenArea.h"

#include "X11Window.h"

#ifdef ORV_WITH_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <algorithm>

namespace {

// SDL reports a failed lookup as a negative index; it falls back to display 0, so callers get an
// index they can pass on.
int displayOf(SDL_Window* window) {
    const int index = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
    return index < 0 ? 0 : index;
}

} // namespace

SDL_Rect ScreenArea::usable(SDL_Window* window) {
    SDL_Rect area{0, 0, 0, 0};
    const int display = displayOf(window);
    // SDL reads _NET_WORKAREA on X11 and the monitor's work area on Windows.
    if(SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0) {
        // Reached when the usable area is refused or comes back empty. If the whole display's
        // bounds fail too, the result is an all-zero rectangle, which centre() takes as a sign to
        // leave the window where it is.
        if(SDL_GetDisplayBounds(display, &area) != 0) area = SDL_Rect{0, 0, 0, 0};
    }
    return area;
}

void ScreenArea::centre(SDL_Window* window) {
    const SDL_Rect area = usable(window);
    if(window == nullptr || area.w <= 0 || area.h <= 0) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    // With an area of 1920 by 1040 at 0, 40 and a window of 1000 by 800, the corner goes to 460,
    // 160. A window 2000 wide would give -40, so max() keeps its left edge at the area's own.
    SDL_SetWindowPosition(window, area.x + std::max(0, (area.w - width) / 2),
                          area.y + std::max(0, (area.h - height) / 2));
}

bool ScreenArea::windowManagerRuns(SDL_Window* window) {
#ifdef ORV_WITH_X11
    Display* display = nullptr;
    unsigned long self = 0;
    // A window without an X11 handle counts as managed, so coverDisplay() leaves it alone.
    if(!X11Window::of(window, display, self)) return true;
    // A window manager after the desktop conventions names its check window on the root.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    // The lookup does not create the atom. None means no client has ever used the name on this
    // server, so no window manager has announced itself.
    if(check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &items, &left, &data);
    // A missing property also returns Success, but with type None and no items, so the status
    // alone would not tell.
    const bool announced = status == Success && type == XA_WINDOW && items == 1;
    if(data != nullptr) XFree(data);
    return announced;
#else
    (void)window;
    return true;
#endif
}

bool ScreenArea::coverDisplay(SDL_Window* window) {
#ifdef ORV_WITH_X11
    Display* display = nullptr;
    unsigned long self = 0;
    // The second test fills display and self, which the calls below need.
    if(windowManagerRuns(window) || !X11Window::of(window, display, self)) return false;
    SDL_Rect bounds{0, 0, 0, 0};
    if(SDL_GetDisplayBounds(displayOf(window), &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) return false;
    // Moves the X window directly, with no window manager there to carry out a request.
    XMoveResizeWindow(display, self, bounds.x, bounds.y, static_cast<unsigned>(bounds.w),
                      static_cast<unsigned>(bounds.h));
    XRaiseWindow(display, self);
    // Xlib buffers requests; the flush sends them now instead of with some later call.
    XFlush(display);
    return true;
#else
    (void)window;
    return false;
#endif
}
