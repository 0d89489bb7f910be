// Whether anybody can see the program's window: SDL's hidden and minimized states and, where the
// video driver is X11, the X server's word that the window is fully covered. While nobody can
// see it, drawing is wasted work on the volunteer's machine.
#pragma once

#include <SDL.h>

class WindowVisibility {
public:
    // Asks the X server (when SDL runs on X11) to report the window's visibility changes: made
    // before the window is first shown, it misses none of them.
    explicit WindowVisibility(SDL_Window* window);
    WindowVisibility(const WindowVisibility&) = delete;
    WindowVisibility& operator=(const WindowVisibility&) = delete;

    // Takes every event of the loop; true when the window has just become visible again, so
    // that it is redrawn at once.
    bool update(const SDL_Event& event);
    // False while the window is hidden (unmapped), minimized or fully covered.
    bool visible() const;
    // Takes SDL's window state again without a log line: for the window's first showing.
    void refresh();
    // Takes an event that is still queued (before the first frame); update() skips it later.
    void preview(const SDL_Event& event);

private:
    bool computeVisible() const;
    // The X visibility report in `event`; false when it holds none for this window.
    bool visibilityReport(const SDL_Event& event, bool& obscured) const;
    bool apply(const SDL_Event& event);

    SDL_Window* m_Window;
    Uint32 m_WindowID;
    unsigned long m_XWindow;
    bool m_Obscured;
    bool m_Visible;
    // X visibility reports taken by preview() that update() has still to pass over.
    int m_Previewed;
};
