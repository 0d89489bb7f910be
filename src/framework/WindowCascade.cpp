/*
 * Shifts a window diagonally until it no longer covers another shown window of its own X11 class.
 * place() reads the window's class, has placesOfClass() collect the screen positions of the others
 * that share it, and tests offsets against that list with taken(). Nothing is kept between calls:
 * each one asks the X server anew.
 */
#include "WindowCascade.h"

#include "X11Window.h"

#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef ORV_WITH_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

#ifdef ORV_WITH_X11
struct Place {
    int x;
    int y;
};

bool hasClass(Display* display, Window window, const char* wanted) {
    XClassHint hint{nullptr, nullptr};
    if(XGetClassHint(display, window, &hint) == 0) return false;
    const bool same = hint.res_class != nullptr && std::strcmp(hint.res_class, wanted) == 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return same;
}

// Where `window` is on the screen, when it is shown.
bool shownAt(Display* display, Window window, Place& place) {
    // The x and y in these attributes are relative to the parent, which may be a frame, hence the
    // translation to root coordinates below. IsViewable also demands mapped ancestors, so a window
    // inside an unmapped frame does not count.
    XWindowAttributes attributes;
    if(XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) return false;
    Window child = 0;
    return XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &place.x, &place.y, &child) != 0;
}

// The places of the shown windows of class `wanted` but `self`: top-level ones and those one level
// down (inside a window manager's frame).
std::vector<Place> placesOfClass(Display* display, Window self, const char* wanted) {
    std::vector<Place> places;
    Window root = 0, parent = 0, *top = nullptr;
    unsigned int count = 0;
    if(XQueryTree(display, DefaultRootWindow(display), &root, &parent, &top, &count) == 0) return places;
    for(unsigned int i = 0; i < count; ++i) {
        Window* inner = nullptr;
        unsigned int innerCount = 0;
        // The top-level window is a candidate itself: without a window manager's frame, the
        // program's window hangs directly below the root.
        std::vector<Window> candidates{top[i]};
        if(XQueryTree(display, top[i], &root, &parent, &inner, &innerCount) != 0 && inner != nullptr) {
            candidates.insert(candidates.end(), inner, inner + innerCount);
            XFree(inner);
        }
        Place place{0, 0};
        for(Window candidate : candidates) {
            if(candidate != self && hasClass(display, candidate, wanted) && shownAt(display, candidate, place))
                places.push_back(place);
        }
    }
    if(top != nullptr) XFree(top);
    return places;
}

bool taken(const std::vector<Place>& places, int x, int y) {
    for(const Place& place : places) {
        // Both distances must be under STEP: with a window at (100, 100), (131, 100) is taken and
        // (132, 100) is free.
        if(std::abs(place.x - x) < WindowCascade::STEP && std::abs(place.y - y) < WindowCascade::STEP) return true;
    }
    return false;
}
#endif

} // namespace

void WindowCascade::place(SDL_Window* window) {
#ifdef ORV_WITH_X11
    Display* display = nullptr;
    unsigned long self = 0;
    if(!X11Window::of(window, display, self)) return;
    XClassHint ours{nullptr, nullptr};
    if(XGetClassHint(display, self, &ours) == 0) return;
    if(ours.res_class == nullptr) {
        XFree(ours.res_name);
        return;
    }
    const std::vector<Place> places = placesOfClass(display, self, ours.res_class);
    XFree(ours.res_name);
    XFree(ours.res_class);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    // With others at (400, 300) and (432, 332) and a start at (400, 300), steps ends at 2 and the
    // window goes to (464, 364). If offsets 0 to 15 are all taken, steps reaches MOST_STEPS and
    // nothing moves.
    int steps = 0;
    while(steps < MOST_STEPS && taken(places, x + steps * STEP, y + steps * STEP)) ++steps;
    if(steps > 0 && steps < MOST_STEPS) SDL_SetWindowPosition(window, x + steps * STEP, y + steps * STEP);
#else
    (void)window;
#endif
}
