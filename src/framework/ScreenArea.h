// Where the program's window goes on the screen: a window within the display's usable area (the
// display less the desktop's panels and bars: _NET_WORKAREA on X11, the work area on Windows),
// and a full-screen window over the whole display even where no window manager is there to
// make it so (a kiosk, a bare X session).
#pragma once

#include <SDL.h>

class ScreenArea {
public:
    // The usable area of the display `window` is on (display 0 for a null window), in screen
    // coordinates; the whole display where the system names no usable area.
    static SDL_Rect usable(SDL_Window* window);
    // Moves the (not yet shown) `window` to the middle of its display's usable area, its top
    // left corner inside it.
    static void centre(SDL_Window* window);
    // True unless `window` is an X11 window on a display where no window manager runs (none
    // has announced itself on the root window).
    static bool windowManagerRuns(SDL_Window* window);
    // For a window just switched to full screen: where no window manager runs, moves and sizes
    // it over its whole display and raises it (SDL's switch asks a window manager to do that).
    // True when it did.
    static bool coverDisplay(SDL_Window* window);
};
