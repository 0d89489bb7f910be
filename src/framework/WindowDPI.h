// The DPI of the monitor the program's window is on, where the window's pixels are the screen's
// own (Windows, whose per-monitor aware windows get physical pixels): read from the window
// itself, and followed when Windows says it changed (WM_DPICHANGED: the window moved to another
// monitor, the display's scale changed). The calls newer than Windows 7 are looked up at run
// time; elsewhere the scale is 1.
#pragma once

#include <SDL.h>

class WindowDPI {
public:
    // The DPI at a scale of 1.
    static const int BASE_DPI = 96;

    // Reads the DPI of `window`'s monitor and follows its changes from now on (one line in the
    // log each time). A change comes to the program as a resize of the window, to the size
    // Windows suggests, even where the size stays.
    static void follow(SDL_Window* window);
    // The DPI followed (BASE_DPI before follow() and where the system gives none).
    static int dpi();
    // dpi() over BASE_DPI.
    static float scale();
};
