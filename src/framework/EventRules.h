// Which of the event loop's handlers an event goes to. The rules are tried in one fixed order,
// and that order is the loop's behaviour: the two timer events first; then, in screensaver mode,
// any user input, which ends the program before the engine could take it as a key or a drag
// (so that Escape or a letter key ends a screensaver instead of switching a layer), and, where a
// screensaver ends its graphics so, our window minimised or hidden; then the input and window
// events the engine or the window handle. Needs no window and no SDL set-up.
#pragma once

#include <SDL.h>

class EventRules {
public:
    enum Kind {
        RENDER,             // the render timer's event
        BOINC_UPDATE,       // the BOINC update timer's event
        SCREENSAVER_INPUT,  // user input in screensaver mode: ends the program
        SCREENSAVER_CLOSED, // our window minimised or hidden in screensaver mode: ends the program
        MOUSE_MOTION,       // a drag when a button is held
        MOUSE_WHEEL,
        MOUSE_BUTTON,   // a button pressed or let go (a click picks what the pointer is on)
        WINDOW_RESIZED, // our window's new size
        QUIT_REQUEST,   // the window closed
        ESCAPE_KEY,     // Escape pressed: closes what the scene shows over the sky, else ends the program
        KEY_PRESS,
        WINDOW_EXPOSED, // our window's picture lost (uncovered where the X server kept nothing)
        POINTER_LEFT,   // the pointer has left our window
        IGNORED         // everything else, other windows' events among them
    };

    // Whether a screensaver ends its graphics by minimising their window: BOINC's Windows
    // screensaver does (CloseWindow, then TerminateProcess a second later). On X11 a window is
    // unmapped for a moment whenever a screensaver embeds it, so there it ends nothing.
#ifdef _WIN32
    static constexpr bool MINIMISING_ENDS_SCREENSAVER = true;
#else
    static constexpr bool MINIMISING_ENDS_SCREENSAVER = false;
#endif

    // The user event codes of the two timers and the id of the loop's window.
    EventRules(Uint32 renderCode, Uint32 updateCode, Uint32 windowID,
               bool minimisingEndsScreensaver = MINIMISING_ENDS_SCREENSAVER);

    Kind kind(const SDL_Event& event, bool screensaverMode) const;

    // Input that ends the program in screensaver mode.
    static bool isUserInput(const SDL_Event& event);

    // Whether an X event that SDL would hand over as a system event is one that the session
    // watch, the embedding or the visibility read (destroyed, reparented, configured, visibility);
    // the others are dropped before they are queued. Every X event would come twice otherwise,
    // and SDL's own wake-up message, queued as a system event while the loop waits, wakes the
    // loop again with another: while a mouse button is held that ran thousands of times a second.
    static bool keepsSystemEvent(int xEventType);

private:
    Uint32 m_RenderCode;
    Uint32 m_UpdateCode;
    Uint32 m_WindowID;
    bool m_MinimisingEndsScreensaver;
};
