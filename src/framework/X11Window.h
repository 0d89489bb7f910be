// The X11 side of an SDL window: its display connection and window id, where SDL runs on X11.
#pragma once

#include <SDL.h>

struct _XDisplay;

class X11Window {
public:
    // Fills in `display` and `id`; false (nothing filled in) when `window` is null or not an X11
    // window (another video driver, another system).
    static bool of(SDL_Window* window, _XDisplay*& display, unsigned long& id);
};
