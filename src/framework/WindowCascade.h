// Where a new window opens while other windows of the program are open: SDL centres every window,
// so two tasks' windows would open at exactly the same spot, the second hiding the first. The new
// one steps down and right past the others (on X11; elsewhere the system places it).
#pragma once

#include <SDL.h>

class WindowCascade {
public:
    // Pixels right and down from one window to the next.
    static const int STEP = 32;
    // At most this many steps; past them the window stays where it is.
    static const int MOST_STEPS = 16;

    // Moves the (not yet shown) `window` off the places of the program's other windows.
    static void place(SDL_Window* window);
};
