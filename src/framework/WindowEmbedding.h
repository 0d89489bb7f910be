// The window inside another program's window: BOINC's screensaver reparents it into its own
// full-screen window. Embedded, it takes the parent's whole client area when it is reparented and
// whenever the parent's size changes, and it tells when the parent has been destroyed. A window
// manager's frame is no embedding: the window manager sizes its clients itself.
#pragma once

#include <SDL.h>

struct _XDisplay;

class WindowEmbedding {
public:
    // Asks the X server (when SDL runs on X11) for the reparenting events and looks at the parent
    // the window has now.
    explicit WindowEmbedding(SDL_Window* window);
    WindowEmbedding(const WindowEmbedding&) = delete;
    WindowEmbedding& operator=(const WindowEmbedding&) = delete;

    // Takes every event of the loop; true once the parent has been destroyed (ours with it).
    bool update(const SDL_Event& event);
    // Looks at the parent and its size again: SDL passes on neither the reparenting nor the size
    // changes of its own window, so a slow timer brings what the events do not.
    void check();
    // The window it is embedded in; 0 when it is not embedded.
    unsigned long parent() const;

private:
    void follow(unsigned long parent);
    void fill(int width, int height);

    _XDisplay* m_Display;
    unsigned long m_XWindow;
    // The parent last looked at, embedder or not.
    unsigned long m_Seen;
    unsigned long m_Parent;
};
