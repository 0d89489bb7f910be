/*
 * Reads the X11 display and window id out of SDL's native window information.
 */
#include "X11Window.h"

#include <SDL_syswm.h>

bool X11Window::of(SDL_Window* window, _XDisplay*& display, unsigned long& id) {
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(_WIN32)
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the caller's SDL version filled in beforehand and fails without
    // it.
    SDL_VERSION(&info.version);
    if(window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    id = static_cast<unsigned long>(info.info.x11.window);
    return true;
#else
    (void)window;
    (void)display;
    (void)id;
    return false;
#endif
}
